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

//==============================================================================
// Two stereo frames in one register, for units that run two filters of one kind side by side:
// the first frame in lanes 0 and 1, the second in lanes 2 and 3.

/** Per lane all bits set (true) or clear (false), for choosing lane by lane with ?:. */
using LaneMask = int32_t __attribute__ ((vector_size (16)));

/** The first frame of a and the first frame of b: { a0, a1, b0, b1 }. */
inline StereoFloat joinFrames (StereoFloat a, StereoFloat b) noexcept
{
 #if defined(__SSE2__)
    return (StereoFloat) _mm_movelh_ps ((__m128) a, (__m128) b);
 #else
    return StereoFloat { a[0], a[1], b[0], b[1] };
 #endif
}

/** The second frame of a and the first frame of b: { a2, a3, b0, b1 }. */
inline StereoFloat joinSecondAndFirst (StereoFloat a, StereoFloat b) noexcept
{
 #if defined(__SSE2__)
    return (StereoFloat) _mm_shuffle_ps ((__m128) a, (__m128) b, _MM_SHUFFLE (1, 0, 3, 2));
 #else
    return StereoFloat { a[2], a[3], b[0], b[1] };
 #endif
}

/** The first frame of a and the second frame of b: { a0, a1, b2, b3 }. */
inline StereoFloat joinFirstAndSecond (StereoFloat a, StereoFloat b) noexcept
{
 #if defined(__SSE2__)
    return (StereoFloat) _mm_shuffle_ps ((__m128) a, (__m128) b, _MM_SHUFFLE (3, 2, 1, 0));
 #else
    return StereoFloat { a[0], a[1], b[2], b[3] };
 #endif
}

/** The second frame moved to lanes 0 and 1, with lanes 2 and 3 zero. */
inline StereoFloat secondFrame (StereoFloat a) noexcept
{
 #if defined(__SSE2__)
    return (StereoFloat) _mm_movehl_ps (_mm_setzero_ps(), (__m128) a);
 #else
    return StereoFloat { a[2], a[3], 0.0f, 0.0f };
 #endif
}

/** Lanes 0 and 1 set as the first frame is active, lanes 2 and 3 as the second is. */
inline LaneMask activeFrames (bool first, bool second) noexcept
{
    const int32_t firstBits = first ? -1 : 0;
    const int32_t secondBits = second ? -1 : 0;
    return LaneMask { firstBits, firstBits, secondBits, secondBits };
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
