#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/ValueSmoother.h"

/** Two-channel peak follower with separate attack and release and a smoothed output gain.
    A time of t ms makes the envelope cover 99 % of a step in t ms.

    The envelopes are plain doubles written on the audio thread; getLevel() may read them
    from the message thread without a lock, since a torn read only moves a meter. */
struct EnvelopeFollower
{
    double envelope[2] {};
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double attackMs = 10.0;
    double releaseMs = 10.0;
    double sampleRate = 44100.0;
    ValueSmoother gain;

    EnvelopeFollower() noexcept { prepare (44100, 5.0, 100.0, 1.0); }

    /** Cheap enough for the audio thread; a new gain ramps in over 1 ms. */
    void prepare (int newSampleRate, double newAttackMs, double newReleaseMs, double newGain) noexcept
    {
        sampleRate = static_cast<double> (newSampleRate);
        attackMs = newAttackMs;
        releaseMs = newReleaseMs;
        updateCoefficients();
        gain.reset (sampleRate, 0.001);
        gain.setTarget (static_cast<float> (newGain));
    }

    void reset() noexcept
    {
        envelope[0] = envelope[1] = 0.0;
        updateCoefficients();
    }

    /** Follows channel 0 only. */
    float processSample (float x) noexcept
    {
        return static_cast<float> (follow (envelope[0], x));
    }

    /** Visits only the samples whose remaining count is even (positions 0, 2, 4... of an even
        block, 1, 3, 5... of an odd one), so on blocks the times are twice as long in samples. */
    void processBlock (int numSamples, const float* const* channels) noexcept
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = numSamples % 2; i < numSamples; i += 2)
                follow (envelope[channel], channels[channel][i]);
    }

    /** Average of both channels times the gain, never above 1. */
    float getLevel() noexcept
    {
        const auto g = static_cast<double> (gain.next());
        return static_cast<float> (std::min (1.0, (envelope[0] + envelope[1]) * 0.5 * g));
    }

private:
    double follow (double& state, float x) noexcept
    {
        const auto magnitude = static_cast<double> (std::abs (x));
        const auto coefficient = magnitude > state ? attackCoefficient : releaseCoefficient;
        state = (state - magnitude) * coefficient + magnitude;

        // One non-finite input would otherwise hold the envelope (and what it drives) for good.
        if (! std::isfinite (state))
            state = 0.0;

        return state;
    }

    void updateCoefficients() noexcept
    {
        attackCoefficient = coefficientFor (attackMs);
        releaseCoefficient = coefficientFor (releaseMs);
    }

    double coefficientFor (double milliseconds) const noexcept
    {
        const auto time = milliseconds > 0.0 ? milliseconds : 0.01;
        return std::pow (0.01, 1.0 / (sampleRate * time * 0.001));
    }
};
