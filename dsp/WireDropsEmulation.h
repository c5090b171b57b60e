#pragma once

#include <algorithm>

#include "dsp/EffectProcessor.h"
#include "dsp/Lfo.h"
#include "dsp/ValueSmoother.h"

/** Random level drop-outs, as when the wire loses contact with the head: a fast random LFO
    pulls the gain down from 1 by up to the drop amount. Amounts above 1 briefly invert the
    signal, which is part of the sound. */
class WireDropsEmulation : public kestrin::FrameEffect<WireDropsEmulation>
{
public:
    WireDropsEmulation();

    void prepare (double sampleRate, double blockSize) override;

    void processFrame (float& left, float& right) noexcept
    {
        if (speed.isSmoothing())
            lfo.setRate (baseRateHz * speed.next());

        follow.setTarget (lfo.getNextRandomValue());
        const auto steadyGain = level.next();
        const auto dropGain = follow.next();

        left = left * dropGain + left * steadyGain;
        right = right * dropGain + right * steadyGain;
    }

    /** While the speed holds, the LFO's values of a stretch come first and the gains follow
        with the ramps' state in registers, which gives the same floats as frame by frame. */
    void processBlock (float* left, float* right, int numSamples) override
    {
        if (speed.isSmoothing())
        {
            FrameEffect::processBlock (left, right, numSamples);
            return;
        }

        constexpr int stretch = 64;
        float targets[stretch];

        for (int start = 0; start < numSamples; start += stretch)
        {
            const auto length = std::min (stretch, numSamples - start);
            lfo.getNextRandomValues (targets, length);
            applyDrops (left + start, right + start, targets, length);
        }
    }

    /** The depth of the drops: the steady gain becomes 1 - amount and the LFO adds up to amount. */
    void setAmount (float amount) noexcept;

    /** The LFO runs at 73 Hz times this; 0 (the stopped transport) freezes the drops. */
    void setSpeed (float speedFactor) noexcept { speed.setTarget (speedFactor); }

    /** Tests fix the random sequence; the product keeps its clock seed. */
    void setRandomSeed (juce::int64 seed) noexcept { lfo.setSeed (seed); }

    ValueSmoother level;
    ValueSmoother speed;
    ValueSmoother follow;
    Lfo lfo;

private:
    static constexpr float baseRateHz = 73.0f;

    void applyDrops (float* left, float* right, const float* targets, int numSamples) noexcept
    {
        auto runFollow = follow;
        auto runLevel = level;

        for (int i = 0; i < numSamples; ++i)
        {
            runFollow.setTarget (targets[i]);
            const auto steadyGain = runLevel.next();
            const auto dropGain = runFollow.next();
            left[i] = left[i] * dropGain + left[i] * steadyGain;
            right[i] = right[i] * dropGain + right[i] * steadyGain;
        }

        follow = runFollow;
        level = runLevel;
    }
};
