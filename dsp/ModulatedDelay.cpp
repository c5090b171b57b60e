#include "dsp/ModulatedDelay.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPiF = 6.283185307179586f;
constexpr float wanderLowestHz = 5.0f;
constexpr float wanderSpanHz = 30.0f;
} // namespace

float ModulatedDelay::CubicRing::read (float delaySamples) const noexcept
{
    // prepare() sizes the ring for the longest sweep, so the wrap only brings the position in.
    const auto ringLength = static_cast<float> (size);
    auto position = static_cast<float> (count) - 1.0f - delaySamples;
    // fmod is exact and leaves anything shorter than the ring as it is, which every sweep is.
    if (! (std::abs (position) < ringLength))
        position = std::fmod (position, ringLength);
    if (position < 0.0f)
        position += ringLength;
    if (! (position >= 0.0f && position < ringLength))
        position = 0.0f;

    const auto index = static_cast<size_t> (position);
    const auto t = position - static_cast<float> (index);
    return interpolate (storage[index], storage[index + 1], storage[index + 2], storage[index + 3], t);
}

void ModulatedDelay::CubicRing::processFixedDelay (float* samples, int numSamples) noexcept
{
    // A delay of 3 reads the four newest entries at t = 0; laid out in a line with the block
    // behind them, each output reads four neighbours, which the compiler can vectorise.
    constexpr int chunk = 64;
    float line[4 + chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto length = std::min (chunk, numSamples - start);
        for (int k = 0; k < 4; ++k)
        {
            auto index = count - 4 + k;
            if (index < 0)
                index += size;
            line[k] = storage[static_cast<size_t> (index)];
        }

        std::copy (samples + start, samples + start + length, line + 4);

        for (int i = 0; i < length; ++i)
            samples[start + i] = interpolate (line[i], line[i + 1], line[i + 2], line[i + 3], 0.0f);

        for (int i = 0; i < length; ++i)
            push (line[4 + i]);
    }
}

ModulatedDelay::ModulatedDelay()
{
    wander.setRate (5.0f);
    rateRamp.setTarget (rate);
    depthRamp.setTarget (depthRequest);
}

void ModulatedDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    oscillator.sampleRate = static_cast<float> (newSampleRate);
    oscillator.frequency = rate;
    baseDelaySamples = static_cast<int32_t> (baseDelaySeconds * newSampleRate);
    leftRing.setSize (ringSizeFor (baseDelaySamples));
    rightRing.setSize (ringSizeFor (baseDelaySamples));
    rateRamp.reset (newSampleRate, 0.01);
    depthRamp.reset (newSampleRate, 0.07);
    wander.setSampleRate (newSampleRate);
    rateRamp.setTarget (rate);
    depthRamp.setTarget (depthRequest);
}

void ModulatedDelay::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (isUnswept())
    {
        processUnsweptBlock (left, right, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto depth = depthRamp.next();
        currentDelay = depth * nextSweep (depth != 0.0f) * static_cast<float> (baseDelaySamples) + 3.0f;

        const auto delayedLeft = leftRing.read (currentDelay);
        leftRing.push (left[i]);
        left[i] = delayedLeft;

        const auto delayedRight = rightRing.read (currentDelay);
        rightRing.push (right[i]);
        right[i] = delayedRight;
    }
}

void ModulatedDelay::processUnsweptBlock (float* left, float* right, int numSamples) noexcept
{
    // At depth 0 every delay is 0 * sweep * baseDelaySamples + 3, exactly 3; the oscillator and
    // its wander still run on.
    for (int i = 0; i < numSamples; ++i)
        nextSweep (false);

    delayUnswept (left, right, numSamples);
}

void ModulatedDelay::delayUnswept (float* left, float* right, int numSamples) noexcept
{
    if (numSamples > 0)
        currentDelay = 3.0f;

    leftRing.processFixedDelay (left, numSamples);
    rightRing.processFixedDelay (right, numSamples);
}

float ModulatedDelay::nextSweep (bool heard) noexcept
{
    if (rateRamp.isSmoothing())
    {
        const auto hz = rateRamp.next();
        oscillator.frequency = hz > 0.0f ? hz : 0.0001f;
    }

    const auto wanderTarget = wanderSpanHz * wander.getNextRandomValue() + wanderLowestHz;
    if (wanderTarget != rateRamp.target)
        rateRamp.setTarget (wanderTarget);

    // At depth 0 the sweep, always within [0, 1], is multiplied away: its sine is not needed,
    // but the oscillator runs on so that a sweep that comes back finds it where it would be.
    const auto sweep = heard ? (std::sin (oscillator.phase) + 1.0f) * 0.5f : 0.0f;
    oscillator.phase += oscillator.frequency * twoPiF / oscillator.sampleRate;
    if (oscillator.phase > twoPiF)
        oscillator.phase = std::fmod (oscillator.phase, twoPiF);
    if (! std::isfinite (oscillator.phase))
        oscillator.phase = 0.0f;

    return sweep;
}
