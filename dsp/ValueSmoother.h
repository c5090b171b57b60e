#pragma once

#include <cmath>
#include <cstdint>

/** The one linear ramp used for every continuously variable value: parameter values, gains,
    filter settings, LFO levels, mix amounts and delay times.

    A plain record that its owner embeds by value and advances with one next() per sample.
    The last step of a ramp assigns the target exactly, so repeated additions never drift.
    For a stereo frame, call next() for the first channel and read `current` for the second. */
template <typename T>
struct BasicValueSmoother
{
    double sampleRate = 44100.0;
    T current = T (0.01);
    T target = T (0.01);
    T step = T (0);
    int32_t countdown = -1;
    int32_t length = 441;

    /** Jumps to the target and sets the ramp length. A ramp time held in single precision is
        widened first, so 0.01f gives 440 samples at 44.1 kHz while 0.01 gives 441. */
    void reset (double newSampleRate, double seconds) noexcept
    {
        sampleRate = newSampleRate;
        length = static_cast<int32_t> (std::floor (seconds * newSampleRate));
        snap();
    }

    void setTarget (T newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        countdown = length;

        if (length > 0)
            step = (newTarget - current) / static_cast<T> (length);
        else
            current = newTarget;
    }

    T next() noexcept
    {
        if (countdown <= 0)
            return target;

        if (--countdown > 0)
            current += step;
        else
            current = target;

        return current;
    }

    void snap() noexcept
    {
        current = target;
        countdown = -1;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
};

using ValueSmoother = BasicValueSmoother<float>;
using ValueSmootherDouble = BasicValueSmoother<double>;
