#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace kestrin::details
{
/** A real discrete Fourier transform of a power-of-two length N.

    The spectrum of N real samples is kept as N/2 + 1 bins in two separate arrays, real parts
    and imaginary parts. The forward transform is unscaled and uses the e^(-i) convention; the
    inverse carries the whole 1/N, so ifft (fft (x)) gives x back. */
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Prepares the tables for length n (a power of two, 2 or more). The same n again does nothing. */
    virtual void init (size_t n) = 0;

    /** input: n samples; re, im: n/2 + 1 bins each. im[0] and im[n/2] come out as 0. */
    virtual void fft (const float* input, float* re, float* im) = 0;

    /** output: n samples; re, im: n/2 + 1 bins each. im[0] and im[n/2] are not read. */
    virtual void ifft (float* output, const float* re, const float* im) = 0;
};

/** Ooura's real FFT in double precision: a complex transform of N/2 points on the samples taken
    in pairs, split into the real spectrum afterwards. Its tables follow Ooura's layout: w holds
    the quarter-circle twiddles of the complex transform in bit-reversed order (N/4 values)
    followed by the half-cosine table of the real split (N/4 values); ip[0] and ip[1] hold the
    sizes of the two tables and the rest of ip the bit-reversal table. */
class OouraFFT final : public AudioFFTImpl
{
public:
    void init (size_t n) override;
    void fft (const float* input, float* re, float* im) override;
    void ifft (float* output, const float* re, const float* im) override;

    size_t getSize() const noexcept { return size; }

private:
    void makeTwiddleTable (int nw);
    void makeCosineTable (int nc);
    void makeBitReversalTable();

    void complexForward (const float* input, double* a) const noexcept;
    void complexInverse (double* a, float* output, double scale) const noexcept;
    size_t reversed (size_t index) const noexcept;

    size_t size = 0;
    std::vector<int> ip;
    std::vector<double> w;
    std::vector<double> buffer;

    // log2 of the complex length and how the bit reversal splits it into two table look-ups.
    int complexBits = 0;
    int highBits = 0;
    int lowBits = 0;
};

/** A new transform for a user that owns it through the interface: the single-precision one,
    or the double one under reference precision. */
std::unique_ptr<AudioFFTImpl> createFFT();

/** Bins of the spectrum of n real samples. */
constexpr size_t complexSizeOf (size_t n) noexcept { return n / 2 + 1; }
} // namespace kestrin::details
