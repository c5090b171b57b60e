#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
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

/** Level in dB of one frequency in a stretch of one channel: a single-bin DFT in double
    precision. A stretch holding whole periods of the tone keeps its neighbours out of the bin. */
inline double toneLevelDb (const juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate,
                           int start, int length)
{
    const auto step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto sample = (double) buffer.getSample (channel, start + i);
        re += sample * std::cos (step * i);
        im -= sample * std::sin (step * i);
    }
    const auto amplitude = 2.0 * std::sqrt (re * re + im * im) / length;
    return 20.0 * std::log10 (std::max (amplitude, 1.0e-12));
}

/** RMS level in dB of a stretch of both channels; silence reads -240 dB. */
inline double levelDb (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double sum = 0.0;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < start + length; ++i)
            sum += juce::square ((double) buffer.getSample (channel, i));
    return 10.0 * std::log10 (std::max (sum / (length * buffer.getNumChannels()), 1.0e-24));
}
} // namespace testsupport
