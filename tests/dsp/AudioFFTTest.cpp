/*
 * Checks the two real-input FFTs, OouraFFT and FloatFFT, in one typed suite. Impulses are compared
 * with their known spectra, random signals with a direct double-precision DFT, and round trips
 * through the inverse with the input. Each test calls init(n) before fft or ifft, and fft fills
 * n/2+1 real and imaginary bins. The allowed error comes from binTolerance, which treats OouraFFT
 * as rounding only its output and FloatFFT as adding rounding on each pass. A last test holds the
 * single-precision transform to that bound against the double one, forward and inverse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "dsp/AudioFFT.h"
#include "dsp/FloatFFT.h"

namespace
{
using kestrin::details::AudioFFTImpl;
using kestrin::details::FloatFFT;
using kestrin::details::OouraFFT;

constexpr double twoPi = 6.283185307179586476925286766559;

// Powers of two from 2 to 16384: 14 sizes.
std::vector<size_t> allSizes()
{
    std::vector<size_t> sizes;
    for (size_t n = 2; n <= 16384; n *= 2)
        sizes.push_back (n);
    return sizes;
}

struct Spectrum
{
    // A real signal's spectrum from DC to Nyquist has n/2+1 bins, for example 5 for n = 8.
    explicit Spectrum (size_t n) : re (n / 2 + 1), im (n / 2 + 1) {}
    std::vector<float> re, im;
};

// sum over j of x[j] e^(-2 pi i j k / n), in double precision with exact table angles.
void naiveBin (const std::vector<float>& x, size_t k, const std::vector<double>& cosines,
               const std::vector<double>& sines, double& re, double& im)
{
    const size_t n = x.size();
    re = im = 0.0;
    size_t phase = 0;
    for (size_t j = 0; j < n; ++j)
    {
        re += x[j] * cosines[phase];
        im -= x[j] * sines[phase];
        // phase tracks j*k mod n without multiplying, so the table index stays in range and every
        // angle is exact; for n = 8 and k = 3 it runs 0, 3, 6, 1, 4, 7, 2, 5.
        phase += k;
        if (phase >= n)
            phase -= n;
    }
}
/** How far a transform's bins may be from the exact ones, relative to the signal: the double
    transform only rounds its output to float; the single-precision one gathers a rounding per
    pass, within 2^-22 x log2 (n) of the signal's norm. */
template <typename Transform>
double binTolerance (size_t n, double signalNorm, double largestBin)
{
    // OouraFFT's error scales with the largest bin at 2^-23, half a float step; FloatFFT's scales
    // with the signal norm times log2 n, so n = 1024 allows 10 x 2^-22 x norm.
    if constexpr (std::is_same_v<Transform, OouraFFT>)
        return largestBin * std::ldexp (1.0, -23);
    else
        return std::ldexp (1.0, -22) * std::log2 (double (n)) * signalNorm;
}

// Empty fixture whose only role is to let TYPED_TEST run each test once per transform type.
template <typename Transform>
class AudioFFT : public ::testing::Test
{
};

using Transforms = ::testing::Types<OouraFFT, FloatFFT>;
TYPED_TEST_SUITE (AudioFFT, Transforms);
} // namespace

TYPED_TEST (AudioFFT, ImpulsesGiveTheirExactSpectra)
{
    // One object through every size also shows that a new length rebuilds all its tables.
    TypeParam fft;

    for (const size_t n : allSizes())
    {
        fft.init (n);
        Spectrum spectrum (n);

        std::vector<float> atZero (n, 0.0f);
        // A unit impulse at sample 0 gives every bin 1 + 0i.
        atZero[0] = 1.0f;
        fft.fft (atZero.data(), spectrum.re.data(), spectrum.im.data());
        for (size_t k = 0; k <= n / 2; ++k)
        {
            ASSERT_NEAR (spectrum.re[k], 1.0f, 1.0e-7f) << "n " << n << " bin " << k;
            ASSERT_NEAR (spectrum.im[k], 0.0f, 1.0e-7f) << "n " << n << " bin " << k;
        }

        std::vector<float> atOne (n, 0.0f);
        // An impulse at sample 1 gives bin k = e^(-2 pi i k / n), that is cos(angle) and
        // -sin(angle).
        atOne[1] = 1.0f;
        fft.fft (atOne.data(), spectrum.re.data(), spectrum.im.data());
        for (size_t k = 0; k <= n / 2; ++k)
        {
            const double angle = twoPi * double (k) / double (n);
            ASSERT_NEAR (spectrum.re[k], std::cos (angle), 1.0e-7) << "n " << n << " bin " << k;
            ASSERT_NEAR (spectrum.im[k], -std::sin (angle), 1.0e-7) << "n " << n << " bin " << k;
        }
        // The DC and Nyquist bins of a real signal have no imaginary part, and an exact zero is
        // required.
        EXPECT_EQ (spectrum.im[0], 0.0f);
        EXPECT_EQ (spectrum.im[n / 2], 0.0f);
    }
}

TYPED_TEST (AudioFFT, RandomSignalsMatchADoublePrecisionDft)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (const size_t n : allSizes())
    {
        TypeParam fft;
        fft.init (n);

        std::vector<float> x (n);
        double energy = 0.0;
        for (auto& v : x)
        {
            v = sample (random);
            energy += double (v) * v;
        }

        Spectrum spectrum (n);
        fft.fft (x.data(), spectrum.re.data(), spectrum.im.data());

        std::vector<double> cosines (n), sines (n);
        for (size_t j = 0; j < n; ++j)
        {
            cosines[j] = std::cos (twoPi * double (j) / double (n));
            sines[j] = std::sin (twoPi * double (j) / double (n));
        }

        // Every bin up to 4096 points; beyond, the edges, the quarter and a spread of bins.
        std::vector<size_t> bins;
        if (n <= 4096)
            for (size_t k = 0; k <= n / 2; ++k)
                bins.push_back (k);
        else
            for (size_t k : { size_t { 0 }, size_t { 1 }, n / 4, n / 2 - 1, n / 2 })
                bins.push_back (k);
        if (n > 4096)
            for (size_t k = 3; k < n / 2; k += 61)
                bins.push_back (k);

        std::vector<double> exactRe, exactIm;
        double largest = 0.0;
        for (const size_t k : bins)
        {
            double re, im;
            naiveBin (x, k, cosines, sines, re, im);
            exactRe.push_back (re);
            exactIm.push_back (im);
            largest = std::max (largest, std::hypot (re, im));
        }

        const double tolerance = binTolerance<TypeParam> (n, std::sqrt (energy), largest);
        for (size_t b = 0; b < bins.size(); ++b)
        {
            ASSERT_NEAR (spectrum.re[bins[b]], exactRe[b], tolerance) << "n " << n << " bin " << bins[b];
            ASSERT_NEAR (spectrum.im[bins[b]], exactIm[b], tolerance) << "n " << n << " bin " << bins[b];
        }
    }
}

TYPED_TEST (AudioFFT, InverseRestoresTheSignalAndIgnoresTheEdgeImaginaryParts)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (const size_t n : allSizes())
    {
        TypeParam fft;
        fft.init (n);
        // init is called twice with the same size, so a repeated init must leave the object
        // usable.
        fft.init (n);

        std::vector<float> x (n), y (n), z (n);
        for (auto& v : x)
            v = sample (random);

        Spectrum spectrum (n);
        fft.fft (x.data(), spectrum.re.data(), spectrum.im.data());
        fft.ifft (y.data(), spectrum.re.data(), spectrum.im.data());

        for (size_t j = 0; j < n; ++j)
            ASSERT_NEAR (y[j], x[j], 1.0e-6f) << "n " << n << " sample " << j;

        // The DC and Nyquist imaginary parts are given arbitrary values; ifft must ignore them and
        // reproduce y bit for bit.
        spectrum.im[0] = 123.0f;
        spectrum.im[n / 2] = -45.0f;
        fft.ifft (z.data(), spectrum.re.data(), spectrum.im.data());
        EXPECT_EQ (y, z) << "n " << n;
    }
}

TEST (AudioFFT, SinglePrecisionStaysWithinItsBoundOfTheDoubleTransform)
{
    // Both ways round: the forward bins against the double transform's, and the inverse of the
    // double transform's bins against the double inverse.
    std::mt19937 random (17);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (const size_t n : allSizes())
    {
        OouraFFT reference;
        FloatFFT fast;
        reference.init (n);
        fast.init (n);

        std::vector<float> x (n);
        double energy = 0.0;
        for (auto& v : x)
        {
            v = sample (random);
            energy += double (v) * v;
        }

        Spectrum exact (n), single (n);
        reference.fft (x.data(), exact.re.data(), exact.im.data());
        fast.fft (x.data(), single.re.data(), single.im.data());

        // The same bound that binTolerance gives FloatFFT, now measured as the distance between
        // complex bins.
        const double binBound = std::ldexp (1.0, -22) * std::log2 (double (n)) * std::sqrt (energy);
        for (size_t k = 0; k <= n / 2; ++k)
            ASSERT_LE (std::hypot (double (single.re[k]) - exact.re[k], double (single.im[k]) - exact.im[k]), binBound)
                << "n " << n << " bin " << k;

        std::vector<float> viaDouble (n), viaSingle (n);
        reference.ifft (viaDouble.data(), exact.re.data(), exact.im.data());
        fast.ifft (viaSingle.data(), exact.re.data(), exact.im.data());

        // The inverse spreads a bin's error over n samples with 1/n: the same bound over sqrt (n).
        const double sampleBound = binBound / std::sqrt (double (n));
        for (size_t j = 0; j < n; ++j)
            ASSERT_NEAR (viaSingle[j], viaDouble[j], sampleBound) << "n " << n << " sample " << j;
    }
}
