#include "dsp/Lfo.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double smoothingCutoffHz = 100.0;
} // namespace

Lfo::Lfo (juce::int64 seed)
    : random (seed)
{
    // Until a sample rate arrives the one-pole runs at 0.45 of whatever rate it meets.
    setSmoothingCutoff (0.45);

    for (int i = 0; i <= tableSize; ++i)
        sineTable[i] = std::sin (static_cast<float> (twoPi) * static_cast<float> (i) / static_cast<float> (tableSize));

    refillRandomTable();
    increment = static_cast<float> (rate / sampleRate * tableSize);
    level.setTarget (1.0f);
}

void Lfo::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    increment = static_cast<float> (rate / sampleRate * tableSize);
    level.reset (newSampleRate, 0.01);
    setSmoothingCutoff (smoothingCutoffHz / newSampleRate);
}

void Lfo::changeRate (float hz) noexcept
{
    // Written so that a NaN lands on the floor too.
    rate = hz >= 0.01f ? hz : 0.01f;
    increment = static_cast<float> (rate / sampleRate * tableSize);
}

void Lfo::setSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
    refillRandomTable();
}

void Lfo::setSmoothingCutoff (double normalisedCutoff) noexcept
{
    smoothingB = std::exp (-twoPi * normalisedCutoff);
    smoothingA = 1.0 - smoothingB;
}

void Lfo::refillRandomTable() noexcept
{
    const auto first = nextRandomSample();
    const auto second = nextRandomSample();

    for (int i = 0; i < tableSize / 2; ++i)
        randomTable[i] = first;

    for (int i = tableSize / 2; i <= tableSize; ++i)
        randomTable[i] = second;
}

float Lfo::nextRandomSample() noexcept
{
    // nextFloat() stays below 1, so the values lie in [-1, 1).
    return random.nextFloat() * 2.0f - 1.0f;
}
