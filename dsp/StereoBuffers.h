#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kestrin
{
/** Adds channels 0 and 1 of source into channels 0 and 1 of destination over numSamples. */
inline void addStereoBuffers (juce::AudioBuffer<float>& destination, juce::AudioBuffer<float>& source, int numSamples) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::add (destination.getWritePointer (channel), source.getReadPointer (channel), numSamples);

    destination.setNotClear();
    source.setNotClear();
}
} // namespace kestrin
