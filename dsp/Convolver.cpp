#include "dsp/Convolver.h"

namespace kestrin
{
ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& owner)
    : juce::Thread ("ConvolutionBackground"), convolver (owner)
{
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    // A worker finishes the tail job it is on and then sees the flag. A bounded stop would kill
    // it by force when that job outlasts the bound, and a killed thread takes the process down.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void ConvolverBackgroundThread::run()
{
    while (! threadShouldExit())
    {
        wait (-1);

        if (threadShouldExit())
            break;

        convolver.runTailJob();
    }
}

Convolver::Convolver()
{
    // So that the first wait returns at once.
    tailDone.signal();
}

bool Convolver::init (int headSize, int tailSize, const float* ir, int length)
{
    const auto result = DoubleConvolver::init (headSize, tailSize, ir, length);

    if (hasLongTail() && worker == nullptr)
    {
        worker = std::make_unique<ConvolverBackgroundThread> (*this);
        workerRunning = worker->startThread (juce::Thread::Priority::highest);
    }

    return result;
}

Convolver::~Convolver()
{
    // The worker goes first: it may still be reading the buffers of the DoubleConvolver part.
    worker.reset();
}

void Convolver::startTailProcessing()
{
    if (! workerRunning)
    {
        // Without a worker the job runs here rather than leaving the next wait hanging.
        processTailJob();
        return;
    }

    tailDone.reset();
    worker->notify();
}

void Convolver::waitForTailProcessing()
{
    tailDone.wait (-1);
}

void Convolver::runTailJob() noexcept
{
    processTailJob();
    tailDone.signal();
}
} // namespace kestrin
