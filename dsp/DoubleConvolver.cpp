/*
 * Splits an impulse response by offset into three parts: the first tail samples go to a head
 * convolver run on every call, the next tail samples to a first-tail convolver run once per head
 * block, and the rest to a tail convolver run once per tail block as a job that subclasses may
 * move to another thread. Each later part's output is read one or two tail blocks late, which
 * matches its offset in the response. Here the job runs at once when started, and waiting does
 * nothing.
 */
#include "dsp/DoubleConvolver.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

namespace kestrin
{
namespace
{
// Trailing samples below this magnitude are inaudible and cost partitions for nothing.
constexpr float silenceThreshold = 0.000001f;

int powerOfTwoAtLeast (int size)
{
    return size <= 1 ? 1 : juce::nextPowerOfTwo (size);
}
} // namespace

bool DoubleConvolver::init (int headSize, int tailSize, const float* ir, int length)
{
    initialised = false;

    if (ir == nullptr)
        length = 0;

    // Trims trailing near-silence, e.g. a 1000-sample response whose last 200 samples are below
    // the threshold keeps length 800.
    while (length > 0 && std::abs (ir[length - 1]) < silenceThreshold)
        --length;

    // A silent or empty response leaves initialised false, so process() returns at once without
    // writing output.
    if (length <= 0)
        return true;

    irLength = length;
    const int head = powerOfTwoAtLeast (headSize);
    // Example: headSize 100 and tailSize 8192 give head 128 and tail 8192; both are powers of two
    // with head at most tail, so whole head blocks fill a tail block.
    const int tail = std::max (head, powerOfTwoAtLeast (tailSize));
    headBlockSize = head;
    tailBlockSize = tail;

    headConvolver.init (head, ir, std::min (length, tail));

    if (length > tail)
    {
        // Covers samples from tail to 2*tail; its output is swapped in at the end of a tail block
        // and read during the next one, a delay of tail samples.
        firstTailConvolver.init (head, ir + tail, std::min (length - tail, tail));
        firstTailOutput.resize ((size_t) tail);
        firstTailReady.resize ((size_t) tail);
    }

    if (length > 2 * tail)
    {
        // A job started at the end of block k is waited for at the end of block k+1 and read
        // during k+2, a delay of 2*tail.
        tailConvolver.init (tail, ir + 2 * tail, length - 2 * tail);
        tailOutput.resize ((size_t) tail);
        tailReady.resize ((size_t) tail);
        tailJobInput.resize ((size_t) tail);
    }

    if (firstTailReady.hasData() || tailReady.hasData())
        tailInput.resize ((size_t) tail);

    initialised = true;
    tailInputFill = 0;
    tailReadPos = 0;
    return true;
}

void DoubleConvolver::process (const float* input, float* output, int numSamples)
{
    if (! initialised || numSamples <= 0)
        return;

    jassert (input != output);
    headConvolver.process (input, output, numSamples);

    if (! tailInput.hasData())
        return;

    const int head = headBlockSize;
    const int tail = tailBlockSize;
    int processed = 0;

    while (processed < numSamples)
    {
        // Chunks stop at head boundaries: with a fill of 100, head 128 and 500 samples left, count
        // is 28.
        const int count = std::min (numSamples - processed, head - tailInputFill % head);

        if (firstTailReady.hasData())
        {
            const float* ready = firstTailReady.get() + tailReadPos;
            for (int j = 0; j < count; ++j)
                output[processed + j] += ready[j];
        }

        if (tailReady.hasData())
        {
            const float* ready = tailReady.get() + tailReadPos;
            for (int j = 0; j < count; ++j)
                output[processed + j] += ready[j];
        }

        tailReadPos += count;

        std::copy (input + processed, input + processed + count, tailInput.get() + tailInputFill);
        tailInputFill += count;

        if (firstTailReady.hasData() && tailInputFill % head == 0)
        {
            firstTailConvolver.process (tailInput.get() + tailInputFill - head,
                                        firstTailOutput.get() + tailInputFill - head,
                                        head);

            if (tailInputFill == tail)
                firstTailOutput.swapWith (firstTailReady);
        }

        if (tailReady.hasData() && tailInputFill == tail
            && tailJobInput.getSize() == (size_t) tail && tailOutput.getSize() == (size_t) tail)
        {
            // The wait must come first because the job still writes tailOutput and reads
            // tailJobInput.
            waitForTailProcessing();
            tailOutput.swapWith (tailReady);
            std::copy (tailInput.get(), tailInput.get() + tail, tailJobInput.get());
            startTailProcessing();
        }

        if (tailInputFill == tail)
        {
            tailInputFill = 0;
            tailReadPos = 0;
        }

        processed += count;
    }
}

void DoubleConvolver::startTailProcessing()
{
    processTailJob();
}

void DoubleConvolver::waitForTailProcessing() {}

void DoubleConvolver::processTailJob() noexcept
{
    tailConvolver.process (tailJobInput.get(), tailOutput.get(), tailBlockSize);
}
} // namespace kestrin
