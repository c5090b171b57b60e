#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>

/** Gives the buffer a new, silent memory of this size; when the memory cannot be had it throws
    and leaves the buffer as it was. JUCE's setSize frees the old memory before it asks for the
    new, so a failed request there leaves a buffer that points at freed memory and still claims
    its old size. It allocates, so it belongs to preparation. */
template <typename Sample>
void resizeSilent (juce::AudioBuffer<Sample>& buffer, int numChannels, int numSamples)
{
    juce::AudioBuffer<Sample> fresh (numChannels, numSamples);
    fresh.clear();
    buffer = std::move (fresh);
}
