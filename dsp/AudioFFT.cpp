#include "dsp/AudioFFT.h"

#include "dsp/FloatFFT.h"
#include "dsp/ReferencePrecision.h"

#include <cmath>
#include <utility>

#include <juce_core/juce_core.h>

namespace kestrin::details
{
namespace
{
int log2Of (size_t n) noexcept
{
    int bits = 0;
    while ((size_t { 1 } << bits) < n)
        ++bits;
    return bits;
}

size_t reverseBits (size_t value, int bits) noexcept
{
    size_t result = 0;
    for (int b = 0; b < bits; ++b)
    {
        result = (result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

/* The complex transform works on the remainder tree of the polynomial of its input: a node
   holds the input reduced modulo (z^len - c) and splits into four children modulo
   (z^(len/4) - v) for the four fourth roots v of c, in the order u, -u, -iu, iu. Every node
   therefore needs a single twiddle u, and the nodes of one level take their u from the front
   of the bit-reversed quarter-circle table. The leaves end up in bit-reversed frequency order,
   which the real split reads directly. */
inline void forwardButterfly (double* a0, double* a1, double* a2, double* a3, size_t quarter,
                              double ur, double ui) noexcept
{
    const double u2r = ur * ur - ui * ui, u2i = 2.0 * ur * ui;
    const double u3r = u2r * ur - u2i * ui, u3i = u2r * ui + u2i * ur;

    for (size_t t = 0; t < 2 * quarter; t += 2)
    {
        const double x1r = a1[t] * ur - a1[t + 1] * ui, x1i = a1[t] * ui + a1[t + 1] * ur;
        const double x2r = a2[t] * u2r - a2[t + 1] * u2i, x2i = a2[t] * u2i + a2[t + 1] * u2r;
        const double x3r = a3[t] * u3r - a3[t + 1] * u3i, x3i = a3[t] * u3i + a3[t + 1] * u3r;

        const double s02r = a0[t] + x2r, s02i = a0[t + 1] + x2i;
        const double d02r = a0[t] - x2r, d02i = a0[t + 1] - x2i;
        const double s13r = x1r + x3r, s13i = x1i + x3i;
        const double d13r = x1r - x3r, d13i = x1i - x3i;

        a0[t] = s02r + s13r;
        a0[t + 1] = s02i + s13i;
        a1[t] = s02r - s13r;
        a1[t + 1] = s02i - s13i;
        a2[t] = d02r + d13i;
        a2[t + 1] = d02i - d13r;
        a3[t] = d02r - d13i;
        a3[t + 1] = d02i + d13r;
    }
}

// The first level of a transform has u = 1; it also takes the samples in from float.
template <typename Source>
inline void forwardButterflyUnit (const Source* s0, const Source* s1, const Source* s2, const Source* s3,
                                  double* a0, double* a1, double* a2, double* a3, size_t quarter) noexcept
{
    for (size_t t = 0; t < 2 * quarter; t += 2)
    {
        const double s02r = double (s0[t]) + s2[t], s02i = double (s0[t + 1]) + s2[t + 1];
        const double d02r = double (s0[t]) - s2[t], d02i = double (s0[t + 1]) - s2[t + 1];
        const double s13r = double (s1[t]) + s3[t], s13i = double (s1[t + 1]) + s3[t + 1];
        const double d13r = double (s1[t]) - s3[t], d13i = double (s1[t + 1]) - s3[t + 1];

        a0[t] = s02r + s13r;
        a0[t + 1] = s02i + s13i;
        a1[t] = s02r - s13r;
        a1[t + 1] = s02i - s13i;
        a2[t] = d02r + d13i;
        a2[t + 1] = d02i - d13r;
        a3[t] = d02r - d13i;
        a3[t + 1] = d02i + d13r;
    }
}

// Undoes forwardButterfly up to a factor of 4; (vr, vi) is the conjugate of its u.
inline void inverseButterfly (double* a0, double* a1, double* a2, double* a3, size_t quarter,
                              double vr, double vi) noexcept
{
    const double v2r = vr * vr - vi * vi, v2i = 2.0 * vr * vi;
    const double v3r = v2r * vr - v2i * vi, v3i = v2r * vi + v2i * vr;

    for (size_t t = 0; t < 2 * quarter; t += 2)
    {
        const double s01r = a0[t] + a1[t], s01i = a0[t + 1] + a1[t + 1];
        const double d01r = a0[t] - a1[t], d01i = a0[t + 1] - a1[t + 1];
        const double s23r = a2[t] + a3[t], s23i = a2[t + 1] + a3[t + 1];
        const double d23r = a2[t] - a3[t], d23i = a2[t + 1] - a3[t + 1];

        const double x1r = d01r - d23i, x1i = d01i + d23r;
        const double x2r = s01r - s23r, x2i = s01i - s23i;
        const double x3r = d01r + d23i, x3i = d01i - d23r;

        a0[t] = s01r + s23r;
        a0[t + 1] = s01i + s23i;
        a1[t] = x1r * vr - x1i * vi;
        a1[t + 1] = x1r * vi + x1i * vr;
        a2[t] = x2r * v2r - x2i * v2i;
        a2[t + 1] = x2r * v2i + x2i * v2r;
        a3[t] = x3r * v3r - x3i * v3i;
        a3[t + 1] = x3r * v3i + x3i * v3r;
    }
}

inline void inverseButterflyUnitInPlace (double* a0, double* a1, double* a2, double* a3, size_t quarter) noexcept
{
    for (size_t t = 0; t < 2 * quarter; t += 2)
    {
        const double s01r = a0[t] + a1[t], s01i = a0[t + 1] + a1[t + 1];
        const double d01r = a0[t] - a1[t], d01i = a0[t + 1] - a1[t + 1];
        const double s23r = a2[t] + a3[t], s23i = a2[t + 1] + a3[t + 1];
        const double d23r = a2[t] - a3[t], d23i = a2[t + 1] - a3[t + 1];

        a0[t] = s01r + s23r;
        a0[t + 1] = s01i + s23i;
        a1[t] = d01r - d23i;
        a1[t + 1] = d01i + d23r;
        a2[t] = s01r - s23r;
        a2[t + 1] = s01i - s23i;
        a3[t] = d01r + d23i;
        a3[t + 1] = d01i - d23r;
    }
}

// The last level of an inverse has u = 1; it also scales and hands the samples out as float.
inline void inverseButterflyUnit (const double* a0, const double* a1, const double* a2, const double* a3,
                                  float* o0, float* o1, float* o2, float* o3, size_t quarter, double scale) noexcept
{
    for (size_t t = 0; t < 2 * quarter; t += 2)
    {
        const double s01r = a0[t] + a1[t], s01i = a0[t + 1] + a1[t + 1];
        const double d01r = a0[t] - a1[t], d01i = a0[t + 1] - a1[t + 1];
        const double s23r = a2[t] + a3[t], s23i = a2[t + 1] + a3[t + 1];
        const double d23r = a2[t] - a3[t], d23i = a2[t + 1] - a3[t + 1];

        o0[t] = float ((s01r + s23r) * scale);
        o0[t + 1] = float ((s01i + s23i) * scale);
        o1[t] = float ((d01r - d23i) * scale);
        o1[t + 1] = float ((d01i + d23r) * scale);
        o2[t] = float ((s01r - s23r) * scale);
        o2[t + 1] = float ((s01i - s23i) * scale);
        o3[t] = float ((d01r + d23i) * scale);
        o3[t + 1] = float ((d01i - d23r) * scale);
    }
}
} // namespace

void OouraFFT::init (size_t n)
{
    if (n == size)
        return;

    // Lengths below 2 or between powers of two have no transform here; the old tables stay.
    jassert (n >= 2 && (n & (n - 1)) == 0);
    if (n < 2 || (n & (n - 1)) != 0)
        return;

    ip.assign (static_cast<size_t> (std::sqrt (static_cast<double> (n))) + 2, 0);
    w.assign (n / 2, 0.0);
    buffer.assign (n, 0.0);
    size = n;

    complexBits = log2Of (n) - 1;
    highBits = (complexBits + 1) / 2;
    lowBits = complexBits - highBits;

    makeTwiddleTable (static_cast<int> (n / 4));
    makeCosineTable (static_cast<int> (n / 4));
    makeBitReversalTable();
}

void OouraFFT::makeTwiddleTable (int nw)
{
    ip[0] = nw;
    ip[1] = 1;

    if (nw <= 2)
        return;

    const int nwh = nw / 2;
    const double delta = std::atan (1.0) / nwh;
    w[0] = 1.0;
    w[1] = 0.0;
    w[(size_t) nwh] = w[(size_t) nwh + 1] = std::cos (delta * nwh);

    if (nwh > 2)
    {
        for (int j = 2; j < nwh; j += 2)
        {
            const double x = std::cos (delta * j);
            const double y = std::sin (delta * j);
            w[(size_t) j] = x;
            w[(size_t) j + 1] = y;
            w[(size_t) (nw - j)] = y;
            w[(size_t) (nw - j) + 1] = x;
        }
    }

    // Complex pairs into bit-reversed order.
    const size_t pairs = (size_t) nw / 2;
    const int bits = log2Of (pairs);
    for (size_t p = 0; p < pairs; ++p)
    {
        const size_t r = reverseBits (p, bits);
        if (r > p)
        {
            std::swap (w[2 * p], w[2 * r]);
            std::swap (w[2 * p + 1], w[2 * r + 1]);
        }
    }
}

void OouraFFT::makeCosineTable (int nc)
{
    ip[1] = nc;

    if (nc <= 1)
        return;

    double* ct = w.data() + ip[0];
    const int nch = nc / 2;
    const double delta = std::atan (1.0) / nch;
    ct[0] = std::cos (delta * nch);
    ct[nch] = 0.5 * ct[0];

    for (int j = 1; j < nch; ++j)
    {
        ct[j] = 0.5 * std::cos (delta * j);
        ct[nc - j] = 0.5 * std::sin (delta * j);
    }
}

void OouraFFT::makeBitReversalTable()
{
    int* table = ip.data() + 2;
    for (size_t t = 0; t < (size_t { 1 } << highBits); ++t)
        table[t] = static_cast<int> (reverseBits (t, highBits));
}

size_t OouraFFT::reversed (size_t index) const noexcept
{
    const int* table = ip.data() + 2;
    const size_t lowMask = (size_t { 1 } << lowBits) - 1;
    const auto low = static_cast<size_t> (table[index & lowMask]) >> (highBits - lowBits);
    return (low << highBits) | static_cast<size_t> (table[index >> lowBits]);
}

void OouraFFT::complexForward (const float* input, double* a) const noexcept
{
    const size_t points = size / 2;
    int depthBits = 0;

    // The first level reads the float samples; the following ones work in place.
    if ((complexBits & 1) != 0)
    {
        const size_t offset = 2 * (points / 2);
        for (size_t p = 0; p < offset; ++p)
        {
            const double x = input[p], y = input[p + offset];
            a[p] = x + y;
            a[p + offset] = x - y;
        }
        depthBits = 1;
    }
    else if (complexBits >= 2)
    {
        const size_t quarter = points / 4;
        forwardButterflyUnit (input, input + 2 * quarter, input + 4 * quarter, input + 6 * quarter,
                              a, a + 2 * quarter, a + 4 * quarter, a + 6 * quarter, quarter);
        depthBits = 2;
    }
    else
    {
        a[0] = input[0];
        a[1] = input[1];
    }

    for (; depthBits + 2 <= complexBits; depthBits += 2)
    {
        const size_t length = points >> depthBits;
        const size_t quarter = length / 4;
        const size_t nodes = size_t { 1 } << depthBits;

        for (size_t j = 0; j < nodes; ++j)
        {
            double* a0 = a + 2 * j * length;
            double* a1 = a0 + 2 * quarter;
            double* a2 = a1 + 2 * quarter;
            double* a3 = a2 + 2 * quarter;

            if (j == 0)
                forwardButterflyUnit (a0, a1, a2, a3, a0, a1, a2, a3, quarter);
            else
                forwardButterfly (a0, a1, a2, a3, quarter, w[2 * j], -w[2 * j + 1]);
        }
    }
}

void OouraFFT::complexInverse (double* a, float* output, double scale) const noexcept
{
    const size_t points = size / 2;
    const int topDepth = complexBits & 1;

    // Every level but the top one works in place; the top one writes the scaled output. With an
    // odd number of bits the top level is the radix-2 one, so all radix-4 levels stay in place.
    const int lowestInPlaceDepth = topDepth == 1 ? 1 : 2;
    for (int depthBits = complexBits - 2; depthBits >= lowestInPlaceDepth; depthBits -= 2)
    {
        const size_t length = points >> depthBits;
        const size_t quarter = length / 4;
        const size_t nodes = size_t { 1 } << depthBits;

        for (size_t j = 0; j < nodes; ++j)
        {
            double* a0 = a + 2 * j * length;
            double* a1 = a0 + 2 * quarter;
            double* a2 = a1 + 2 * quarter;
            double* a3 = a2 + 2 * quarter;

            if (j == 0)
                inverseButterflyUnitInPlace (a0, a1, a2, a3, quarter);
            else
                inverseButterfly (a0, a1, a2, a3, quarter, w[2 * j], w[2 * j + 1]);
        }
    }

    if (topDepth != 0)
    {
        const size_t offset = 2 * (points / 2);
        for (size_t p = 0; p < offset; ++p)
        {
            const double x = a[p], y = a[p + offset];
            output[p] = float ((x + y) * scale);
            output[p + offset] = float ((x - y) * scale);
        }
    }
    else if (complexBits >= 2)
    {
        const size_t quarter = points / 4;
        inverseButterflyUnit (a, a + 2 * quarter, a + 4 * quarter, a + 6 * quarter,
                              output, output + 2 * quarter, output + 4 * quarter, output + 6 * quarter, quarter, scale);
    }
    else
    {
        output[0] = float (a[0] * scale);
        output[1] = float (a[1] * scale);
    }
}

void OouraFFT::fft (const float* input, float* re, float* im)
{
    if (size == 0)
        return;

    // The samples in pairs form a complex signal of half the length; its spectrum splits into
    // the spectra of the even and the odd samples, which combine into the real spectrum.
    double* a = buffer.data();
    complexForward (input, a);

    const size_t points = size / 2;
    re[0] = static_cast<float> (a[0] + a[1]);
    im[0] = 0.0f;
    re[points] = static_cast<float> (a[0] - a[1]);
    im[points] = 0.0f;

    if (points < 2)
        return;

    re[points / 2] = static_cast<float> (a[2]);
    im[points / 2] = static_cast<float> (-a[3]);

    const double* ct = w.data() + ip[0];
    const size_t nc = size / 4;

    for (size_t k = 1; k < points / 2; ++k)
    {
        const double* zk = a + 2 * reversed (k);
        const double* zm = a + 2 * reversed (points - k);

        const double evenR = 0.5 * (zk[0] + zm[0]);
        const double evenI = 0.5 * (zk[1] - zm[1]);
        const double sumI = zk[1] + zm[1];
        const double diffR = zk[0] - zm[0];
        const double c = ct[k], s = ct[nc - k];
        const double oddR = c * sumI - s * diffR;
        const double oddI = -c * diffR - s * sumI;

        re[k] = static_cast<float> (evenR + oddR);
        im[k] = static_cast<float> (evenI + oddI);
        re[points - k] = static_cast<float> (evenR - oddR);
        im[points - k] = static_cast<float> (oddI - evenI);
    }
}

void OouraFFT::ifft (float* output, const float* re, const float* im)
{
    if (size == 0)
        return;

    double* a = buffer.data();
    const size_t points = size / 2;

    // Twice the spectrum of the paired complex signal, written straight into bit-reversed order.
    a[0] = static_cast<double> (re[0]) + re[points];
    a[1] = static_cast<double> (re[0]) - re[points];

    if (points >= 2)
    {
        a[2] = 2.0 * re[points / 2];
        a[3] = -2.0 * im[points / 2];

        const double* ct = w.data() + ip[0];
        const size_t nc = size / 4;

        for (size_t k = 1; k < points / 2; ++k)
        {
            const double xkr = re[k], xki = im[k];
            const double xmr = re[points - k], xmi = im[points - k];

            const double sumR = xkr + xmr, sumI = xki - xmi;
            const double diffR = xkr - xmr, diffI = xki + xmi;
            const double c = 2.0 * ct[k], s = 2.0 * ct[nc - k];
            const double oddR = -s * diffR - c * diffI;
            const double oddI = c * diffR - s * diffI;

            double* zk = a + 2 * reversed (k);
            double* zm = a + 2 * reversed (points - k);
            zk[0] = sumR + oddR;
            zk[1] = sumI + oddI;
            zm[0] = sumR - oddR;
            zm[1] = oddI - sumI;
        }
    }

    complexInverse (a, output, 1.0 / static_cast<double> (size));
}

std::unique_ptr<AudioFFTImpl> createFFT()
{
    // Four to five times faster than the double transform at the convolvers' sizes, and within
    // a few float steps of it (FloatFFT states the bound).
    if (usesReferencePrecision())
        return std::make_unique<OouraFFT>();

    return std::make_unique<FloatFFT>();
}
} // namespace kestrin::details
