#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

#include "core/OndrelProcessor.h"

namespace testsupport
{
/** The seed of every processor a test builds unless the test picks one of its own: its drops,
    clicks, wander and loop positions are then the same on every run, never the clock's. */
constexpr juce::int64 fixedSeed = 1;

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

/** The latency a fresh processor prepared with an oversampling factor (1, 2, 4, 8 or 16) at a
    rate reports to its host: the processor's own figure, not a measurement. A check against it
    shows only that a processor reports the same figure in another situation (after a switch,
    bypassed, through the render tool); whether the figure is true is measured from the sound
    in AudioRoad.OversampledWetPathComesAsLateAsReported. */
inline int latencyAFreshProcessorReports (int factor, double sampleRate = 44100.0)
{
    OndrelProcessor processor;
    processor.setRandomSeed (fixedSeed);
    processor.setOversampling (factor);
    processor.prepareToPlay (sampleRate, 512);
    return processor.getLatencySamples();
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
/** Index of the largest magnitude of the left channel in [from, to). */
inline int peakIndex (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    int peak = from;
    for (int i = from; i < to; ++i)
        if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, peak)))
            peak = i;
    return peak;
}

/** A prepared processor whose echo holds a long tail: the noise sources are off, the echo
    comes back every 0.1 s with strong feedback, and a burst of noise has gone in. Silence fed
    in afterwards sounds only while the delays still hold the tail. */
struct EchoTail
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 480;

    OndrelProcessor processor;

    /** `adjust` runs ahead of the preparation. */
    explicit EchoTail (const std::function<void (OndrelProcessor&)>& adjust = {})
    {
        processor.setRandomSeed (fixedSeed);
        auto& p = processor.params;
        for (auto* parameter : { p.hiss, p.motor, p.clicks, p.drops, p.wowFlutter })
            setParameter (parameter, 0.0f);
        setParameter (p.echoBypass, 1.0f); // the echo is on
        setParameter (p.echoTime, (0.1f - 0.001f) / 0.999f);
        setParameter (p.echoFeedback, 0.8f);
        if (adjust)
            adjust (processor);
        processor.prepareToPlay (rate, blockSize);

        auto burst = makeNoise (2, (int) (0.05 * rate));
        processInBlocks (processor, burst, blockSize);
        playSilence (0.1);
    }

    void playSilence (double seconds) { levelOfSilence (seconds); }

    /** Feeds silence for a while and gives the level in dB of what comes out. */
    double levelOfSilence (double seconds)
    {
        juce::AudioBuffer<float> silence (2, (int) (seconds * rate));
        silence.clear();
        processInBlocks (processor, silence, blockSize);
        return levelDb (silence, 0, silence.getNumSamples());
    }

    /** Checks, after the filters behind the delays have rung out (a few tens of milliseconds
        after a clear), that the tail is gone (cleared) or still sounds. */
    void expectTailCleared (bool cleared)
    {
        playSilence (0.06);
        const auto level = levelOfSilence (0.2);
        if (cleared)
        {
            EXPECT_LT (level, -120.0);
        }
        else
        {
            EXPECT_GT (level, -60.0) << "the echo holds a tail";
        }
    }
};
} // namespace testsupport
