#include "dsp/TapeStartStop.h"

#include <algorithm>
#include <cmath>

namespace
{
// The fade ends here rather than at 0 so that its curve stays defined.
constexpr float silentGain = 0.00001f;
constexpr float fadeMidPointDecibels = -40.0f;
// The blend starts this far above 1, so only the last twentieth of a start crossfades back to
// the undelayed signal.
constexpr float blendStart = 20.0f;
} // namespace

int TapeStartStop::maximumDelayFor (float maximumMilliseconds, double sampleRate) noexcept
{
    // The lag grows by at most half a sample per sample over a movement: half the longest
    // movement at this rate, with 5 % to spare. The bound keeps the memory a known size
    // whatever rate it is asked for; a lag beyond it is held at the memory's end.
    const auto samples = (std::floor (maximumMilliseconds * 0.001 * sampleRate) + 1.0) * 0.5 * 1.05;
    return samples < static_cast<double> (largestDelayFrames) ? std::max (0, juce::roundToInt (samples)) : largestDelayFrames;
}

TapeStartStop::TapeStartStop (float maximumMilliseconds)
    : delayLine (0),
      maximumMs (maximumMilliseconds),
      durationMs (std::min (maximumMilliseconds, 1000.0f))
{
}

void TapeStartStop::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedChannels = static_cast<int> (spec.numChannels);
    // Sized for the running rate: a fixed worst case for the highest rate would hold four
    // times the memory at 48 kHz.
    delayLine.setMaximumDelay (maximumDelayFor (maximumMs, sampleRate));
    delayLine.prepare (spec);
    reset();
}

void TapeStartStop::reset()
{
    state.store (requested.load (std::memory_order_relaxed), std::memory_order_relaxed);
    delayLine.reset();
}

void TapeStartStop::requestStop() noexcept
{
    requested.store (1, std::memory_order_relaxed);

    if (! stopEnabled.load (std::memory_order_relaxed) || noBlockYet.load (std::memory_order_relaxed))
        state.store (stopped, std::memory_order_relaxed);
}

void TapeStartStop::requestStart() noexcept
{
    requested.store (0, std::memory_order_relaxed);

    if (! startEnabled.load (std::memory_order_relaxed))
        state.store (running, std::memory_order_relaxed);
}

void TapeStartStop::setDurationMs (float milliseconds) noexcept
{
    durationMs.store (std::min (std::max (milliseconds, 0.0f), maximumMs), std::memory_order_relaxed);
}

void TapeStartStop::beginStop (int movementSamples) noexcept
{
    slowdown.reset (movementSamples);
    slowdown.setCurrentAndTargetValue (0.0f);
    slowdown.setTargetValue (1.0f);
    lag = 0.0f;

    fade.reset (movementSamples);
    fade.setCurrentAndTargetValue (1.0f);
    fade.setLogParameters (fadeMidPointDecibels, true);
    fade.setTargetValue (silentGain);
}

void TapeStartStop::beginStart (int movementSamples) noexcept
{
    slowdown.reset (movementSamples);
    slowdown.setCurrentAndTargetValue (1.0f);
    slowdown.setTargetValue (0.0f);
    lag = 0.0f;

    fade.reset (movementSamples);
    fade.setCurrentAndTargetValue (silentGain);
    fade.setLogParameters (fadeMidPointDecibels, false);
    fade.setTargetValue (1.0f);

    blend.reset (movementSamples);
    blend.setCurrentAndTargetValue (blendStart);
    blend.setTargetValue (0.0f);
}

void TapeStartStop::processBlock (juce::dsp::AudioBlock<float> block, int numSamples) noexcept
{
    numSamples = std::min (numSamples, static_cast<int> (block.getNumSamples()));
    const auto numChannels = std::min (static_cast<int> (block.getNumChannels()), preparedChannels);
    const auto stopRequested = requested.load (std::memory_order_relaxed) == 1;
    const auto seconds = durationMs.load (std::memory_order_relaxed) / 1000.0f;
    const auto movementSamples = static_cast<int> (std::floor (seconds * sampleRate));
    auto current = state.load (std::memory_order_relaxed);

    if (current == running && stopRequested)
    {
        beginStop (movementSamples);
        current = stopping;
        state.store (stopping, std::memory_order_relaxed);
    }
    else if (current == stopped)
    {
        if (stopRequested)
            block.getSubBlock (0, static_cast<size_t> (numSamples)).clear();
        else
        {
            beginStart (movementSamples);
            current = starting;
            state.store (starting, std::memory_order_relaxed);
        }
    }

    if (current == stopping)
    {
        // A start request ends the stop after this block; the start then begins from standstill.
        if (! stopRequested)
            state.store (stopped, std::memory_order_relaxed);

        runMovement (block, numChannels, numSamples, false);

        if (! slowdown.isSmoothing())
            state.store (stopped, std::memory_order_relaxed);
    }
    else if (current == starting)
    {
        if (stopRequested)
            state.store (running, std::memory_order_relaxed);

        runMovement (block, numChannels, numSamples, true);

        if (! slowdown.isSmoothing())
            state.store (running, std::memory_order_relaxed);
    }

    currentSlowdown.store (slowdown.getCurrentValue(), std::memory_order_relaxed);
    noBlockYet.store (false, std::memory_order_relaxed);
}

float TapeStartStop::nextLag() noexcept
{
    // The read pointer loses the slowdown's worth of a sample per sample: at 1 it stands still.
    if (slowdown.isSmoothing())
        lag += slowdown.getNextValue();

    return lag;
}

void TapeStartStop::runMovement (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples, bool blendToDry) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        delayLine.setDelay (nextLag());
        const auto delayedAmount = blendToDry ? std::clamp (blend.getNextValue(), 0.0f, 1.0f) : 1.0f;
        const auto gain = fade.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
            const auto input = samples[i];
            delayLine.pushSample (channel, input);
            const auto delayed = delayLine.popSample (channel);
            samples[i] = (blendToDry ? input + (delayed - input) * delayedAmount : delayed) * gain;
        }
    }
}
