#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/AudioFFT.h"
#include "dsp/ConvolverBuffers.h"

namespace kestrin
{
/** Uniformly partitioned FFT convolution of one channel with a fixed response, without
    latency: every call transforms the partly filled input block at once, so its output is
    ready in the same call. The products of the older blocks with the later partitions are
    summed once per block. */
class SingleConvolver
{
public:
    SingleConvolver();
    virtual ~SingleConvolver() = default;

    SingleConvolver (const SingleConvolver&) = delete;
    SingleConvolver& operator= (const SingleConvolver&) = delete;

    /** blockSize: the partition length B (a power of two); ir: irLength samples of the
        response. Allocates everything process() needs. Call once on a new object. */
    bool init (int blockSize, const float* ir, int irLength);

    /** Writes numSamples convolved samples to output, replacing what was there. Does nothing
        before init or for an empty response. */
    void process (const float* input, float* output, int numSamples) noexcept;

    bool isInitialised() const noexcept { return initialised; }
    int getBlockSize() const noexcept { return blockSize; }
    int getSegmentCount() const noexcept { return segmentCount; }

private:
    bool initialised = false;
    int32_t blockSize = 0;
    int32_t segmentSize = 0;
    int32_t segmentCount = 0;
    size_t complexSize = 0;
    int32_t current = 0;
    int32_t inputFill = 0;

    std::vector<std::unique_ptr<SplitSpectrum>> inputSpectra;
    std::vector<std::unique_ptr<SplitSpectrum>> irSpectra;
    SplitSpectrum accumulated;
    SplitSpectrum product;
    Buffer<float> fftBuffer;
    Buffer<float> overlap;
    Buffer<float> inputBlock;

    std::unique_ptr<details::AudioFFTImpl> fft;
};
} // namespace kestrin
