#pragma once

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
};
