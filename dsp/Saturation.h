#pragma once

#include <cmath>

#include "dsp/StereoVector.h"

/** The soft saturation curve shared by the wire engine, the echo and the output soft clip:
    close to linear for small signals, bending smoothly towards about +-1.
    a and s are formed in single precision; the rational function runs in double. */
inline float saturate (float x) noexcept
{
    const double a = std::abs (x);
    const double s = x * x;
    const double xd = x;

    const double numerator = xd * (s * (0.821226666969744 * a + 0.893229853513558) + 2.45550750702956 * a + 2.45550750702956);
    const double denominator = std::abs (xd + 0.814642734961073 * a * xd) * (s + 2.44506634652299) + 2.44506634652299;
    return static_cast<float> (numerator / denominator);
}

/** The same curve for a value that is already in double precision, such as the output of the
    wire's cubic pre-shaper. */
inline double saturate (double x) noexcept
{
    const double a = std::abs (x);
    const double s = x * x;

    const double numerator = x * (s * (0.821226666969744 * a + 0.893229853513558) + 2.45550750702956 * a + 2.45550750702956);
    const double denominator = std::abs (x + 0.814642734961073 * a * x) * (s + 2.44506634652299) + 2.44506634652299;
    return numerator / denominator;
}

#if ONDREL_STEREO_VECTORS
/** saturate (double) on both lanes of a stereo pair, lane by lane the same operations. */
inline StereoDouble saturate (StereoDouble x) noexcept
{
    const auto a = absolute (x);
    const auto s = x * x;

    const auto numerator = x * (s * (0.821226666969744 * a + 0.893229853513558) + 2.45550750702956 * a + 2.45550750702956);
    const auto denominator = absolute (x + 0.814642734961073 * a * x) * (s + 2.44506634652299) + 2.44506634652299;
    return numerator / denominator;
}

/** saturate (float) on both lanes of a stereo pair: s formed in single precision as there. */
inline StereoFloat saturate (StereoFloat x) noexcept
{
    const auto xd = toStereoDouble (x);
    const auto a = absolute (xd);
    const auto s = toStereoDouble (x * x);

    const auto numerator = xd * (s * (0.821226666969744 * a + 0.893229853513558) + 2.45550750702956 * a + 2.45550750702956);
    const auto denominator = absolute (xd + 0.814642734961073 * a * xd) * (s + 2.44506634652299) + 2.44506634652299;
    return toStereoFloat (numerator / denominator);
}
#endif
