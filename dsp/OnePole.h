#pragma once

#include <cmath>

/** One-pole low-pass in double precision, y = b*y + a*x. At fractions of a hertz it turns the
    stepped random LFOs into slow drifts: the wire's delay wander and level dips, and the echo's
    delay-time glide. */
struct OnePole
{
    double a = 0.0;
    double b = 0.0;
    double y = 0.0;
    double cutoff = 0.45;

    OnePole() noexcept { updateCoefficients(); }

    /** Keeps the state, so a running glide carries on at the new rate. */
    void setFrequency (double hz, double sampleRate) noexcept
    {
        cutoff = hz / sampleRate;
        updateCoefficients();
    }

    void reset() noexcept
    {
        y = 0.0;
        updateCoefficients();
    }

    double process (double x) noexcept
    {
        y = b * y + a * x;
        return y;
    }

    void updateCoefficients() noexcept
    {
        b = std::exp (-6.283185307179586 * cutoff);
        a = 1.0 - b;
    }
};
