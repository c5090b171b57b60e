/*
 * Implements the real FFT declared with FloatFFT. init builds the per-pass twiddle tables and work
 * buffers. fft packs sample pairs into a complex signal of N/2 points, runs the radix-4 passes
 * through complexTransform and splits the result into N/2 + 1 bins, and ifft runs the same steps
 * in reverse. Each step is written once over a lane type, float or Vec4, so the vector loops and
 * their scalar remainders share their arithmetic. fft and ifft both work in the member buffers
 * workRe/workIm and otherRe/otherIm, so one object must not run two transforms at once.
 */
#include "dsp/FloatFFT.h"

#include <cmath>

#include <juce_core/juce_core.h>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <xmmintrin.h>
 // Defined only where SSE2 is guaranteed; otherwise Vec4 is a plain array of four floats with the
 // same operations.
 #define ONDREL_FFT_SSE 1
#endif

namespace kestrin::details
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** Four floats and the handful of operations the passes need. Each lane does exactly what the
    scalar code does per value (no fused multiply-add), so a bin comes out the same whether it
    fell in a vector or in the scalar remainder of a loop. */
#if ONDREL_FFT_SSE
struct Vec4
{
    __m128 v;
};

inline Vec4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
inline void store (float* p, Vec4 a) noexcept { _mm_storeu_ps (p, a.v); }
inline Vec4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
// _MM_SHUFFLE (0, 1, 2, 3) puts lane 3 first, so lanes [a, b, c, d] become [d, c, b, a]; fft and
// ifft use it to read mirror bins downwards.
inline Vec4 reversed (Vec4 a) noexcept { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (0, 1, 2, 3)) }; }
inline void transpose (Vec4& a, Vec4& b, Vec4& c, Vec4& d) noexcept { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }

// De-interleaves eight floats: from x0..x7, even gets x0, x2, x4, x6 and odd gets x1, x3, x5, x7,
// picking lanes 0 and 2, then lanes 1 and 3, of each half.
inline void loadPairs (const float* x, Vec4& even, Vec4& odd) noexcept
{
    const auto low = _mm_loadu_ps (x);
    const auto high = _mm_loadu_ps (x + 4);
    even = { _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)) };
    odd = { _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)) };
}

// The inverse of loadPairs: unpacklo interleaves lanes 0 and 1 of both vectors and unpackhi lanes
// 2 and 3, giving e0, o0, e1, o1, e2, o2, e3, o3.
inline void storePairs (float* x, Vec4 even, Vec4 odd) noexcept
{
    _mm_storeu_ps (x, _mm_unpacklo_ps (even.v, odd.v));
    _mm_storeu_ps (x + 4, _mm_unpackhi_ps (even.v, odd.v));
}
#else
struct Vec4
{
    float v[4];
};

inline Vec4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
inline void store (float* p, Vec4 a) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[i] = a.v[i];
}
inline Vec4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
inline Vec4 reversed (Vec4 a) noexcept { return { { a.v[3], a.v[2], a.v[1], a.v[0] } }; }

inline void transpose (Vec4& a, Vec4& b, Vec4& c, Vec4& d) noexcept
{
    Vec4* rows[4] = { &a, &b, &c, &d };
    for (int r = 0; r < 4; ++r)
        for (int k = r + 1; k < 4; ++k)
            std::swap (rows[r]->v[k], rows[k]->v[r]);
}

inline void loadPairs (const float* x, Vec4& even, Vec4& odd) noexcept
{
    even = { { x[0], x[2], x[4], x[6] } };
    odd = { { x[1], x[3], x[5], x[7] } };
}

inline void storePairs (float* x, Vec4 even, Vec4 odd) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        x[2 * i] = even.v[i];
        x[2 * i + 1] = odd.v[i];
    }
}
#endif

// The second argument only picks the overload by lane type, so the generic lambda in radix4Pass
// loads and broadcasts alike for float and Vec4; its value is never read.
inline float load (const float* p, float) noexcept { return *p; }
inline Vec4 load (const float* p, Vec4) noexcept { return load (p); }
inline void store (float* p, float a) noexcept { *p = a; }
inline float broadcast (float x, float) noexcept { return x; }
inline Vec4 broadcast (float x, Vec4) noexcept { return broadcast (x); }

/** One radix-4 butterfly of a forward (or, with conjugate twiddles, inverse) pass. */
template <bool inverse, typename T>
inline void butterfly (T aR, T aI, T bR, T bI, T cR, T cI, T dR, T dI,
                       T w1R, T w1I, T w2R, T w2I, T w3R, T w3I, T (&outR)[4], T (&outI)[4]) noexcept
{
    // In the forward case the outputs are a+b+c+d, w (a-c - i(b-d)), w^2 (a+c - b-d) and w^3 (a-c
    // + i(b-d)).
    const T apcR = aR + cR, apcI = aI + cI;
    const T amcR = aR - cR, amcI = aI - cI;
    const T bpdR = bR + dR, bpdI = bI + dI;
    const T bmdR = bR - dR, bmdI = bI - dI;

    // i (b - d) is (-bmdI, bmdR): the forward pass subtracts it for the first output and adds
    // it for the third; the inverse the other way round.
    const T u1R = inverse ? amcR - bmdI : amcR + bmdI;
    const T u1I = inverse ? amcI + bmdR : amcI - bmdR;
    const T u3R = inverse ? amcR + bmdI : amcR - bmdI;
    const T u3I = inverse ? amcI - bmdR : amcI + bmdR;
    const T u2R = apcR - bpdR, u2I = apcI - bpdI;

    outR[0] = apcR + bpdR;
    outI[0] = apcI + bpdI;
    outR[1] = w1R * u1R - w1I * u1I;
    outI[1] = w1R * u1I + w1I * u1R;
    outR[2] = w2R * u2R - w2I * u2I;
    outI[2] = w2R * u2I + w2I * u2R;
    outR[3] = w3R * u3R - w3I * u3I;
    outI[3] = w3R * u3I + w3I * u3R;
}

/** Bin k of the real spectrum from bins k and N/2 - k of the pairs' spectrum. */
template <typename T>
inline void splitBin (T aR, T aI, T bR, T bI, T c, T s, T half, T& xR, T& xI) noexcept
{
    // even is (Z_k + conj Z_{N/2-k}) / 2 and odd is (Z_k - conj Z_{N/2-k}) / (2i); the result is
    // even + (c - i s) odd, with c and s the cosine and sine of 2 pi k / N.
    const T evenR = half * (aR + bR), evenI = half * (aI - bI);
    const T oddR = half * (aI + bI), oddI = half * (bR - aR);
    xR = evenR + c * oddR + s * oddI;
    xI = evenI + c * oddI - s * oddR;
}

/** Twice bin k of the pairs' spectrum from bins k and N/2 - k of the real spectrum. */
template <typename T>
inline void joinBin (T aR, T aI, T bR, T bI, T c, T s, T& zR, T& zI) noexcept
{
    // Twice the even part, plus the difference turned by (c + i s) as twice the odd part, combined
    // as even + i odd; the factor 2 is removed by ifft's 1/N scale.
    const T evenR = aR + bR, evenI = aI - bI;
    const T diffR = aR - bR, diffI = aI + bI;
    const T oddR = c * diffR - s * diffI, oddI = c * diffI + s * diffR;
    zR = evenR - oddI;
    zI = evenI + oddR;
}
} // namespace

void FloatFFT::init (size_t n)
{
    // A repeated size keeps the tables already built, so calling init again costs nothing.
    if (n == size)
        return;

    // Lengths below 2 or between powers of two have no transform here; the old tables stay.
    jassert (n >= 2 && (n & (n - 1)) == 0);
    if (n < 2 || (n & (n - 1)) != 0)
        return;

    size = n;
    points = n / 2;
    stages.clear();
    twiddles.clear();

    // Each pass quarters the length and quadruples the stride: N = 64 gives 32 points, passes of
    // length 32 (stride 1) and 8 (stride 4), and leaves length 2 for a radix-2 step; N = 32 gives
    // passes of 16 and 4 and no radix-2 step.
    size_t length = points, stride = 1;
    for (; length >= 4; length /= 4, stride *= 4)
    {
        stages.push_back ({ length, stride, twiddles.size() });
        const size_t quarter = length / 4;
        twiddles.resize (twiddles.size() + 6 * quarter);
        // Taken after the resize, which may move the storage.
        float* table = twiddles.data() + stages.back().twiddleOffset;

        for (size_t p = 0; p < quarter; ++p)
            for (size_t power = 1; power <= 3; ++power)
            {
                // The angle is formed in double from the product power * p, so each twiddle is
                // rounded to float only once.
                const double angle = -twoPi * double (power * p) / double (length);
                table[(2 * power - 2) * quarter + p] = float (std::cos (angle));
                table[(2 * power - 1) * quarter + p] = float (std::sin (angle));
            }
    }
    // Length ends at 1 when the point count is a power of four (N = 2 included) and at 2
    // otherwise.
    finalRadix2 = length == 2;

    // N/2 + 1 entries, but the split and join loops read only k = 1 .. N/2 - 1.
    splitCos.resize (points + 1);
    splitSin.resize (points + 1);
    for (size_t k = 0; k <= points; ++k)
    {
        const double angle = twoPi * double (k) / double (n);
        splitCos[k] = float (std::cos (angle));
        splitSin[k] = float (std::sin (angle));
    }

    for (auto* work : { &workRe, &workIm, &otherRe, &otherIm })
        work->assign (points, 0.0f);
}

template <bool inverse>
void FloatFFT::radix4Pass (const Stage& stage, const float* sourceRe, const float* sourceIm,
                           float* destinationRe, float* destinationIm) const noexcept
{
    // Stockham indexing: butterfly p of sub-transform q reads a, a + gap, a + 2 gap, a + 3 gap,
    // with a = q + stride p and gap = stride * length / 4, and writes its results at q + stride
    // (4p + r), already ordered for the next pass.
    const size_t quarter = stage.length / 4;
    const size_t stride = stage.stride;
    const float* table = twiddles.data() + stage.twiddleOffset;
    // Conjugate twiddles come from negating the sines; multiplying by -1 is exact, so vector and
    // scalar lanes still agree.
    const float sign = inverse ? -1.0f : 1.0f;

    const auto run = [&] (auto lane, size_t p, size_t q, const auto& w1R, const auto& w1I, const auto& w2R,
                          const auto& w2I, const auto& w3R, const auto& w3I, auto&& write)
    {
        using T = decltype (lane);
        const size_t a = q + stride * p, gap = stride * quarter;
        T outR[4], outI[4];
        butterfly<inverse> (load (sourceRe + a, lane), load (sourceIm + a, lane),
                            load (sourceRe + a + gap, lane), load (sourceIm + a + gap, lane),
                            load (sourceRe + a + 2 * gap, lane), load (sourceIm + a + 2 * gap, lane),
                            load (sourceRe + a + 3 * gap, lane), load (sourceIm + a + 3 * gap, lane),
                            w1R, w1I, w2R, w2I, w3R, w3I, outR, outI);
        write (outR, outI);
    };

    // The stride is a power of four, so this branch takes every pass but the first, and its step
    // of 4 over q leaves no remainder.
    if (stride >= 4)
    {
        // Every butterfly of a sub-transform shares its twiddles; the four lanes are four
        // neighbouring sub-transforms.
        for (size_t p = 0; p < quarter; ++p)
        {
            const auto w1R = broadcast (table[p]), w1I = broadcast (sign * table[quarter + p]);
            const auto w2R = broadcast (table[2 * quarter + p]), w2I = broadcast (sign * table[3 * quarter + p]);
            const auto w3R = broadcast (table[4 * quarter + p]), w3I = broadcast (sign * table[5 * quarter + p]);

            for (size_t q = 0; q < stride; q += 4)
                run (Vec4 {}, p, q, w1R, w1I, w2R, w2I, w3R, w3I, [&] (Vec4 (&outR)[4], Vec4 (&outI)[4])
                {
                    for (size_t r = 0; r < 4; ++r)
                    {
                        store (destinationRe + q + stride * (4 * p + r), outR[r]);
                        store (destinationIm + q + stride * (4 * p + r), outI[r]);
                    }
                });
        }
        return;
    }

    // The first pass (stride 1): the lanes are four neighbouring butterflies, whose outputs
    // interleave, so each group of four results is transposed on the way out.
    size_t p = 0;
    // Here quarter is N/8; when it is 4 or more it is a power of two, so the vector loop covers
    // every butterfly and the scalar loop below runs only when N/8 is 1 or 2.
    if (quarter >= 4)
    {
        for (; p + 4 <= quarter; p += 4)
        {
            const auto w1R = load (table + p), w1I = load (table + quarter + p) * broadcast (sign);
            const auto w2R = load (table + 2 * quarter + p), w2I = load (table + 3 * quarter + p) * broadcast (sign);
            const auto w3R = load (table + 4 * quarter + p), w3I = load (table + 5 * quarter + p) * broadcast (sign);

            run (Vec4 {}, p, 0, w1R, w1I, w2R, w2I, w3R, w3I, [&] (Vec4 (&outR)[4], Vec4 (&outI)[4])
            {
                // Before the transpose outR[r] holds output r of butterflies p..p+3; after it,
                // outR[r] holds outputs 0..3 of butterfly p + r, which lie together at 4 (p + r)
                // because the stride is 1.
                transpose (outR[0], outR[1], outR[2], outR[3]);
                transpose (outI[0], outI[1], outI[2], outI[3]);
                for (size_t r = 0; r < 4; ++r)
                {
                    store (destinationRe + 4 * (p + r), outR[r]);
                    store (destinationIm + 4 * (p + r), outI[r]);
                }
            });
        }
    }

    for (; p < quarter; ++p)
        for (size_t q = 0; q < stride; ++q)
            run (0.0f, p, q, table[p], sign * table[quarter + p], table[2 * quarter + p], sign * table[3 * quarter + p],
                 table[4 * quarter + p], sign * table[5 * quarter + p], [&] (float (&outR)[4], float (&outI)[4])
            {
                for (size_t r = 0; r < 4; ++r)
                {
                    destinationRe[q + stride * (4 * p + r)] = outR[r];
                    destinationIm[q + stride * (4 * p + r)] = outI[r];
                }
            });
}

template <bool inverse>
float* FloatFFT::complexTransform (float* re, float* im, float* spareRe, float* spareIm) const noexcept
{
    // Each pass writes into the spare arrays and the pointers swap, so re and im always name the
    // latest result; the caller recovers which buffer that is from the returned pointer.
    for (const auto& stage : stages)
    {
        radix4Pass<inverse> (stage, re, im, spareRe, spareIm);
        std::swap (re, spareRe);
        std::swap (im, spareIm);
    }

    // The last length-2 transforms have only twiddle 1, so each is the sum and difference of
    // points q and q + N/4.
    if (finalRadix2)
    {
        const size_t half = points / 2;
        size_t q = 0;
        for (; q + 4 <= half; q += 4)
        {
            const auto aR = load (re + q), aI = load (im + q), bR = load (re + q + half), bI = load (im + q + half);
            store (spareRe + q, aR + bR);
            store (spareIm + q, aI + bI);
            store (spareRe + q + half, aR - bR);
            store (spareIm + q + half, aI - bI);
        }
        for (; q < half; ++q)
        {
            const float aR = re[q], aI = im[q], bR = re[q + half], bI = im[q + half];
            spareRe[q] = aR + bR;
            spareIm[q] = aI + bI;
            spareRe[q + half] = aR - bR;
            spareIm[q + half] = aI - bI;
        }
        std::swap (re, spareRe);
        std::swap (im, spareIm);
    }

    return re;
}

void FloatFFT::fft (const float* input, float* re, float* im)
{
    // Without a successful init there are no tables or buffers, and nothing is written.
    if (size == 0)
        return;

    // z[k] = x[2k] + i x[2k+1]: a transform of N/2 complex points covers N real samples.
    float* zR = workRe.data();
    float* zI = workIm.data();
    size_t k = 0;
    for (; k + 4 <= points; k += 4)
    {
        Vec4 even, odd;
        loadPairs (input + 2 * k, even, odd);
        store (zR + k, even);
        store (zI + k, odd);
    }
    for (; k < points; ++k)
    {
        zR[k] = input[2 * k];
        zI[k] = input[2 * k + 1];
    }

    const float* resultRe = complexTransform<false> (zR, zI, otherRe.data(), otherIm.data());
    // The passes swap re and im together, so the imaginary result is in zI exactly when the real
    // one is in zR.
    const float* resultIm = resultRe == zR ? zI : otherIm.data();

    // Z_0's real part sums the even samples and its imaginary part the odd ones, so their sum is
    // the DC bin and their difference the Nyquist bin; N = 2 with x = [3, 1] gives re[0] = 4 and
    // re[1] = 2. The callers' arrays need N/2 + 1 entries.
    re[0] = resultRe[0] + resultIm[0];
    im[0] = 0.0f;
    re[points] = resultRe[0] - resultIm[0];
    im[points] = 0.0f;

    // Bin k needs bin N/2 - k of the pairs' spectrum; the vector loop reads those backwards.
    k = 1;
    for (; k + 4 <= points; k += 4)
    {
        // With 8 points and k = 1, mirror is 4; loading indices 4..7 and reversing them gives 7,
        // 6, 5, 4, the mirrors of k = 1..4.
        const size_t mirror = points - k - 3;
        Vec4 xR, xI;
        splitBin (load (resultRe + k), load (resultIm + k), reversed (load (resultRe + mirror)), reversed (load (resultIm + mirror)),
                  load (splitCos.data() + k), load (splitSin.data() + k), broadcast (0.5f), xR, xI);
        store (re + k, xR);
        store (im + k, xI);
    }
    for (; k < points; ++k)
        splitBin (resultRe[k], resultIm[k], resultRe[points - k], resultIm[points - k], splitCos[k], splitSin[k], 0.5f, re[k], im[k]);
}

void FloatFFT::ifft (float* output, const float* re, const float* im)
{
    if (size == 0)
        return;

    float* zR = workRe.data();
    float* zI = workIm.data();

    // The edge bins are real whatever their imaginary parts say.
    zR[0] = re[0] + re[points];
    // From fft's edge bins, re[0] + re[N/2] is twice Z_0's real part and re[0] - re[N/2] twice its
    // imaginary part, matching the factor 2 of the joined bins.
    zI[0] = re[0] - re[points];

    size_t k = 1;
    for (; k + 4 <= points; k += 4)
    {
        const size_t mirror = points - k - 3;
        Vec4 outR, outI;
        joinBin (load (re + k), load (im + k), reversed (load (re + mirror)), reversed (load (im + mirror)),
                 load (splitCos.data() + k), load (splitSin.data() + k), outR, outI);
        store (zR + k, outR);
        store (zI + k, outI);
    }
    for (; k < points; ++k)
        joinBin (re[k], im[k], re[points - k], im[points - k], splitCos[k], splitSin[k], zR[k], zI[k]);

    const float* resultRe = complexTransform<true> (zR, zI, otherRe.data(), otherIm.data());
    const float* resultIm = resultRe == zR ? zI : otherIm.data();

    // The join doubled the spectrum and the transform is unscaled: 1/N restores the samples.
    const float scale = 1.0f / float (size);
    k = 0;
    // storePairs puts the real results back on the even samples and the imaginary ones on the odd
    // samples, undoing fft's packing.
    for (; k + 4 <= points; k += 4)
        storePairs (output + 2 * k, load (resultRe + k) * broadcast (scale), load (resultIm + k) * broadcast (scale));
    for (; k < points; ++k)
    {
        output[2 * k] = resultRe[k] * scale;
        output[2 * k + 1] = resultIm[k] * scale;
    }
}
} // namespace kestrin::details
