#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/** A linear gain ramp between `floor` and 1. A rising ramp stops acting once its gain passes 1;
    a falling ramp holds at `floor`. */
struct GainRamp
{
    float increment = 0.01f;
    float gain = 1.0f;
    float floor = 0.0f;
    int falling = 0;

    bool isRunning() const noexcept { return falling != 0 ? gain > floor : gain < 1.0f; }
    void finish() noexcept { gain = falling != 0 ? floor : 1.0f; }

    /** The gain the next frame gets, held within [floor, 1] once the ramp has finished. */
    float reachedGain() const noexcept { return falling != 0 ? std::max (gain, floor) : std::min (gain, 1.0f); }

    void apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
};

/** Fades the processed signal and the dry copy against each other when the effect is switched
    off or on, so that switching never clicks. Once a fade towards bypass has finished the
    crossfade is settled and the chain skips all processing. A change of direction in the middle
    of a fade carries on from the gains reached, so a quick double switch never clicks either. */
struct BypassCrossfade
{
    GainRamp wetIn;
    GainRamp dryIn;
    GainRamp wetOut;
    GainRamp dryOut;
    bool bypassTarget = false;
    bool settled = false;

    void setTimes (double sampleRate, double milliseconds) noexcept;
    void setTarget (bool bypassed) noexcept;

    /** The last step of the chain: blends `buffer` (processed) with `dryBuffer` over n samples. */
    void process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& dryBuffer, int numSamples) noexcept;
};
