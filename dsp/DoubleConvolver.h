#pragma once

#include <cstdint>

#include "dsp/ConvolverBuffers.h"
#include "dsp/SingleConvolver.h"

namespace kestrin
{
/** Zero-latency convolution in two stages. With head partitions of H and tail partitions of
    T samples, the response is split in three:
    - [0, T): the head, on partitions of H, output in the same call;
    - [T, 2T): the first tail part, also on partitions of H, fed block by block and read one
      tail block (T samples) later, which is exactly the delay its place in the response needs;
    - [2T, end): the long part, on partitions of T, computed from one full tail block during
      the next one and read in the block after that.
    This class runs the long part on the calling thread; Convolver moves it to a worker.

    Input and output of process() must be different arrays: the head writes the whole output
    before the tail stages read the input. */
class DoubleConvolver
{
public:
    DoubleConvolver() = default;
    virtual ~DoubleConvolver() = default;

    DoubleConvolver (const DoubleConvolver&) = delete;
    DoubleConvolver& operator= (const DoubleConvolver&) = delete;

    /** Trailing samples below 0.000001 in magnitude are dropped first; a response with nothing
        left leaves the convolver uninitialised. headSize and tailSize are rounded up to powers
        of two; a tail shorter than the head is raised to the head. Call once on a new object. */
    bool init (int headSize, int tailSize, const float* ir, int irLength);

    /** Replaces numSamples samples of output by the convolution of input. Leaves output
        untouched while the convolver is not initialised. */
    void process (const float* input, float* output, int numSamples);

    bool isInitialised() const noexcept { return initialised; }
    /** True when the response reaches past twice the tail partition, into the long part. */
    bool hasLongTail() const noexcept { return tailReady.hasData(); }
    int getIrLength() const noexcept { return irLength; }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }

protected:
    /** Starts the long-part job on tailJobInput into tailOutput; here it runs at once. */
    virtual void startTailProcessing();

    /** Returns when the job started last has finished; here there is nothing to wait for. */
    virtual void waitForTailProcessing();

    /** The long-part job itself: T samples of tailJobInput into tailOutput. */
    void processTailJob() noexcept;

private:
    bool initialised = false;
    int32_t irLength = 0;
    int32_t headBlockSize = 0;
    int32_t tailBlockSize = 0;
    int32_t tailInputFill = 0;
    int32_t tailReadPos = 0;

    SingleConvolver headConvolver;
    SingleConvolver firstTailConvolver;
    SingleConvolver tailConvolver;

    Buffer<float> firstTailOutput;
    Buffer<float> firstTailReady;
    Buffer<float> tailOutput;
    Buffer<float> tailReady;
    Buffer<float> tailInput;
    Buffer<float> tailJobInput;
};
} // namespace kestrin
