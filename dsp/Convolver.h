#pragma once

#include <memory>

#include <juce_core/juce_core.h>

#include "dsp/DoubleConvolver.h"

namespace kestrin
{
class Convolver;

/** The worker of one Convolver: sleeps until a tail job is handed over, runs it, reports. */
class ConvolverBackgroundThread : public juce::Thread
{
public:
    explicit ConvolverBackgroundThread (Convolver& owner);
    ~ConvolverBackgroundThread() override;

    void run() override;

private:
    Convolver& convolver;
};

/** A DoubleConvolver whose long tail part runs on a worker thread of its own,
    "ConvolutionBackground". A job has one tail block of audio time to finish; the audio thread
    waits for it only when it is still running at the end of the next tail block. The worker is
    started by init() only for a response that has a long tail part; the short responses of
    this product never need one, so their convolvers run no thread at all.

    The hand-over is the worker's own thread event (audio thread to worker) and tailDone
    (worker to audio thread); both are a mutex and a condition variable underneath. The job's
    buffers are touched by the audio thread only between a finished wait and the next start. */
class Convolver : public DoubleConvolver
{
public:
    Convolver();
    ~Convolver() override;

    /** As DoubleConvolver::init, and starts the worker when the long tail part is in use. */
    bool init (int headSize, int tailSize, const float* ir, int length);

    /** The worker, or null when the response needs none; for tests that check it is gone with
        its convolver. */
    const juce::Thread* getWorker() const noexcept { return worker.get(); }

protected:
    void startTailProcessing() override;
    void waitForTailProcessing() override;

private:
    friend class ConvolverBackgroundThread;

    void runTailJob() noexcept;

    juce::WaitableEvent tailDone { true };
    std::unique_ptr<ConvolverBackgroundThread> worker;
    bool workerRunning = false;
};
} // namespace kestrin
