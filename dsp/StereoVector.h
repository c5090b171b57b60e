#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** A stereo frame in one SIMD register, for the units that run the same filter on both
    channels. Every lane does exactly the arithmetic the scalar code does per channel (element-
    wise IEEE operations, no fused multiply-add), so the results are bit-identical; only the
    instruction count halves. Compilers without GCC vector extensions fall back to two scalars. */
#if defined(__GNUC__) || defined(__clang__)
 #define ONDREL_STEREO_VECTORS 1

/** Left and right in lanes 0 and 1; lanes 2 and 3 stay zero so divisions there are harmless. */
using StereoFloat = float __attribute__ ((vector_size (16)));
using StereoDouble = double __attribute__ ((vector_size (16)));

inline StereoFloat makeStereoFloat (float left, float right) noexcept { return StereoFloat { left, right, 0.0f, 0.0f }; }
/** Pairs move as one 8-byte access, so a pair stored in one frame forwards straight into the
    load of the next. */
inline StereoFloat loadStereoFloat (const float (&pair)[2]) noexcept
{
 #if defined(__SSE2__)
    return (StereoFloat) _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (pair));
 #else
    return StereoFloat { pair[0], pair[1], 0.0f, 0.0f };
 #endif
}

inline void storeStereoFloat (StereoFloat value, float (&pair)[2]) noexcept
{
 #if defined(__SSE2__)
    _mm_storel_pi (reinterpret_cast<__m64*> (pair), (__m128) value);
 #else
    pair[0] = value[0];
    pair[1] = value[1];
 #endif
}

inline StereoDouble loadStereoDouble (const double (&pair)[2]) noexcept
{
    StereoDouble value;
    std::memcpy (&value, pair, sizeof (value));
    return value;
}

inline void storeStereoDouble (StereoDouble value, double (&pair)[2]) noexcept { std::memcpy (pair, &value, sizeof (value)); }

inline StereoDouble toStereoDouble (StereoFloat value) noexcept { return StereoDouble { value[0], value[1] }; }

/** Rounds both lanes to single precision. With SSE2 this is the conversion instruction itself:
    GCC 12 folds a plain narrowing followed by toStereoDouble into nothing, which would skip
    the rounding whenever one unit's result feeds the next in registers. */
inline StereoFloat toStereoFloat (StereoDouble value) noexcept
{
 #if defined(__SSE2__)
    return (StereoFloat) _mm_cvtpd_ps ((__m128d) value);
 #else
    return StereoFloat { static_cast<float> (value[0]), static_cast<float> (value[1]), 0.0f, 0.0f };
 #endif
}

/** std::abs per lane: clears the sign bit, so -0.0 becomes +0.0 as it does there. */
inline StereoDouble absolute (StereoDouble value) noexcept
{
    using Bits = uint64_t __attribute__ ((vector_size (16)));
    Bits bits;
    std::memcpy (&bits, &value, sizeof (bits));
    bits &= 0x7fffffffffffffffull;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
#endif
