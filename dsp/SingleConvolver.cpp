/*
 * Implements the zero-latency partitioned convolver. init splits the response into blocks of B
 * samples, zero-pads each to 2B and stores its spectrum. process transforms the growing input
 * block on every call and adds its product with the first partition to the once-per-block sum of
 * older input spectra times the later partitions. It then overlap-adds the inverse transform.
 * Input spectra sit in a ring indexed by current, which steps back one slot per completed block.
 */
#include "dsp/SingleConvolver.h"

#include <algorithm>

#include <juce_audio_basics/juce_audio_basics.h>

namespace kestrin
{
namespace
{
// sum += a x b, bin by bin, on split real and imaginary parts so that the loop vectorises.
void multiplyAccumulate (SplitSpectrum& sum, const SplitSpectrum& a, const SplitSpectrum& b) noexcept
{
    float* __restrict sumRe = sum.re.get();
    float* __restrict sumIm = sum.im.get();
    const float* __restrict aRe = a.re.get();
    const float* __restrict aIm = a.im.get();
    const float* __restrict bRe = b.re.get();
    const float* __restrict bIm = b.im.get();

    for (size_t i = 0; i < sum.size; ++i)
    {
        sumRe[i] += aRe[i] * bRe[i] - aIm[i] * bIm[i];
        sumIm[i] += aRe[i] * bIm[i] + aIm[i] * bRe[i];
    }
}

void copySpectrum (SplitSpectrum& destination, const SplitSpectrum& source) noexcept
{
    std::copy (source.re.get(), source.re.get() + source.size, destination.re.get());
    std::copy (source.im.get(), source.im.get() + source.size, destination.im.get());
}
} // namespace

SingleConvolver::SingleConvolver() : fft (details::createFFT()) {}

bool SingleConvolver::init (int newBlockSize, const float* ir, int irLength)
{
    jassert (newBlockSize >= 1 && (newBlockSize & (newBlockSize - 1)) == 0);
    blockSize = juce::nextPowerOfTwo (std::max (1, newBlockSize));
    // Twice the block length holds the full linear convolution of two B-sample blocks (2B - 1
    // samples) without circular wrap-around.
    segmentSize = 2 * blockSize;
    irLength = ir != nullptr ? std::max (0, irLength) : 0;
    // Example: irLength 300 and B 128 give 3 partitions, the last holding 44 samples zero-padded.
    // A null or empty response gives none.
    segmentCount = (irLength + blockSize - 1) / blockSize;
    complexSize = details::complexSizeOf ((size_t) segmentSize);

    fft->init ((size_t) segmentSize);
    fftBuffer.resize ((size_t) segmentSize);

    for (int i = 0; i < segmentCount; ++i)
        inputSpectra.push_back (std::make_unique<SplitSpectrum> (complexSize));

    for (int i = 0; i < segmentCount; ++i)
    {
        const int start = i * blockSize;
        const int count = std::min (irLength, start + blockSize) - start;
        fftBuffer.clear();
        std::copy (ir + start, ir + start + count, fftBuffer.get());

        auto spectrum = std::make_unique<SplitSpectrum> (complexSize);
        fft->fft (fftBuffer.get(), spectrum->re.get(), spectrum->im.get());
        irSpectra.push_back (std::move (spectrum));
    }

    accumulated.resize (complexSize);
    product.resize (complexSize);
    overlap.resize ((size_t) blockSize);
    inputBlock.resize ((size_t) blockSize);
    fftBuffer.clear();
    current = 0;
    inputFill = 0;
    initialised = true;
    return true;
}

void SingleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (segmentCount == 0 || ! initialised || numSamples <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    float* block = inputBlock.get();
    float* work = fftBuffer.get();
    int processed = 0;

    while (processed < numSamples)
    {
        const int count = std::min (numSamples - processed, blockSize - inputFill);
        std::copy (input + processed, input + processed + count, block + inputFill);

        // The partly filled block is transformed on every call: that is what makes the output
        // of this call available at once.
        std::copy (block, block + blockSize, work);
        // Zeroing the upper half pads the transform; the unfilled part of block is already zero,
        // since inputBlock is cleared after each completed block.
        std::fill (work + blockSize, work + segmentSize, 0.0f);
        auto& newest = *inputSpectra[(size_t) current];
        fft->fft (work, newest.re.get(), newest.im.get());

        // At a block start, ring slot current + i holds the input from i blocks ago, because
        // current steps back once per block. For example, with 3 segments and current 1, i = 1
        // reads slot 2 and i = 2 reads slot 0.
        if (inputFill == 0)
        {
            accumulated.clear();
            for (int i = 1; i < segmentCount; ++i)
            {
                int older = current + i;
                if (older >= segmentCount)
                    older -= segmentCount;
                multiplyAccumulate (accumulated, *irSpectra[(size_t) i], *inputSpectra[(size_t) older]);
            }
        }

        copySpectrum (product, accumulated);
        multiplyAccumulate (product, newest, *irSpectra[0]);
        fft->ifft (work, product.re.get(), product.im.get());

        const float* tail = overlap.get();
        // The new block's samples so far are added to the tail saved from the previous block's
        // second half.
        for (int j = 0; j < count; ++j)
            output[processed + j] = work[inputFill + j] + tail[inputFill + j];

        inputFill += count;

        if (inputFill == blockSize)
        {
            inputBlock.clear();
            inputFill = 0;
            // Once the block is complete, its second half becomes the next tail, and current steps
            // back so the finished spectrum keeps its slot as an older input.
            std::copy (work + blockSize, work + segmentSize, overlap.get());
            current = current > 0 ? current - 1 : segmentCount - 1;
        }

        processed += count;
    }
}
} // namespace kestrin
