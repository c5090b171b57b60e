#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

#include "core/OndrelProcessor.h"

namespace testsupport
{
/** A stereo buffer filled by a function of (channel, sample index). */
inline juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& sample)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, sample (channel, i));
    return buffer;
}

/** A reproducible noise-like test signal in -0.5..0.5. */
inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed = 1)
{
    juce::Random random (seed);
    return makeSignal (numChannels, numSamples, [&] (int, int) { return random.nextFloat() - 0.5f; });
}

/** Processes a whole buffer through the processor in blocks of the given size, in place. */
inline void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

/** Sets a parameter by its normalised value as the editor or host would. */
inline void setParameter (juce::AudioProcessorParameter* parameter, float normalisedValue)
{
    parameter->setValueNotifyingHost (normalisedValue);
}
} // namespace testsupport
