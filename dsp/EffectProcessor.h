#pragma once

#include "core/KestrinParameters.h"

namespace kestrin
{
/** Base of the per-sample stereo effects: a derived effect processes one left/right pair, and
    the two block loops run it over a block, plainly or faded in and out by a switch. */
class EffectProcessor
{
public:
    virtual ~EffectProcessor() = default;

    /** The block size is passed for derived effects that want it; none of ours does. */
    virtual void prepare (double sampleRate, double blockSize)
    {
        juce::ignoreUnused (sampleRate, blockSize);
    }

    virtual void process (float& left, float& right)
    {
        juce::ignoreUnused (left, right);
    }

    void processBlock (float* left, float* right, int numSamples);

    /** The switch's smoothed value is the wet amount: switched off and settled, the effect is
        skipped entirely and its state does not advance. */
    void processBlockWithMix (float* left, float* right, int numSamples, KestrinParameterBool& switchParameter);
};
} // namespace kestrin
