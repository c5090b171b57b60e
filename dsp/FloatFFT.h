#pragma once

#include <cstddef>
#include <vector>

#include "dsp/AudioFFT.h"

namespace kestrin::details
{
/** The real FFT in single precision, four values per instruction where the processor allows.

    The N real samples, taken in pairs, form a complex signal of N/2 points; its transform is a
    self-sorting (Stockham) radix-4 FFT on separate real and imaginary arrays, so every pass
    reads and writes whole vectors and no bit reversal is needed. A split pass then turns the
    spectrum of the pairs into the N/2 + 1 bins of the real signal. Twiddles are computed in
    double precision and rounded once.

    Against the double-precision transform each bin is off by at most a few float steps of the
    signal's energy: |error| <= 2^-21 * log2 (N) * sqrt (N * sum of x^2), which the tests hold. */
class FloatFFT final : public AudioFFTImpl
{
public:
    void init (size_t n) override;
    void fft (const float* input, float* re, float* im) override;
    void ifft (float* output, const float* re, const float* im) override;

    size_t getSize() const noexcept { return size; }

private:
    struct Stage
    {
        size_t length;        // points of each sub-transform of this pass
        size_t stride;        // distance between the sub-transforms' points
        size_t twiddleOffset; // start of this pass's twiddles in `twiddles`
    };

    template <bool inverse>
    float* complexTransform (float* re, float* im, float* otherRe, float* otherIm) const noexcept;

    template <bool inverse>
    void radix4Pass (const Stage& stage, const float* sourceRe, const float* sourceIm,
                     float* destinationRe, float* destinationIm) const noexcept;

    size_t size = 0;   // N, real samples
    size_t points = 0; // N/2, complex points
    std::vector<Stage> stages;
    bool finalRadix2 = false;

    // Per pass: for each of the length/4 butterflies, w, w^2 and w^3 as six arrays
    // (re1, im1, re2, im2, re3, im3) of length/4 values each, w = e^(-2 pi i p / length).
    std::vector<float> twiddles;
    // The split pass's e^(-2 pi i k / N) for k = 0 .. N/2.
    std::vector<float> splitCos, splitSin;

    std::vector<float> workRe, workIm, otherRe, otherIm;
};
} // namespace kestrin::details
