#pragma once

#include <juce_core/juce_core.h>

#include "dsp/SwitchBlend.h"
#include "dsp/ValueSmoother.h"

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

    virtual void processBlock (float* left, float* right, int numSamples);

    /** The switch's smoothed value is the wet amount: switched off and settled, the effect is
        skipped entirely and its state does not advance. */
    virtual void processBlockWithMix (float* left, float* right, int numSamples, ValueSmoother& switchSmoother);
};

/** The base of our own effects. The effect's inline processFrame (float&, float&) is the
    pair step; the block loops here inline it, so a block costs one call instead of a virtual
    call per sample, and the results are the same as pair by pair. */
template <typename Effect>
class FrameEffect : public EffectProcessor
{
public:
    void process (float& left, float& right) override { effect().processFrame (left, right); }

    void processBlock (float* left, float* right, int numSamples) override
    {
        auto& self = effect();
        for (int i = 0; i < numSamples; ++i)
            self.processFrame (left[i], right[i]);
    }

    void processBlockWithMix (float* left, float* right, int numSamples, ValueSmoother& switchSmoother) override
    {
        auto& self = effect();
        processWithSwitchBlend (left, right, numSamples, switchSmoother,
                                [&self] (float& l, float& r) { self.processFrame (l, r); });
    }

private:
    Effect& effect() noexcept { return static_cast<Effect&> (*this); }
};
} // namespace kestrin
