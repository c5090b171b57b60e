#include "dsp/ModulatedDelay.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.283185307179586f;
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
    const auto y0 = storage[index];
    const auto y1 = storage[index + 1];
    const auto y2 = storage[index + 2];
    const auto y3 = storage[index + 3];

    const auto c0 = y1;
    const auto c1 = 0.5f * (y2 - y0);
    const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * t + c2) * t + c1) * t + c0;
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
    oscillator.phase += oscillator.frequency * twoPi / oscillator.sampleRate;
    if (oscillator.phase > twoPi)
        oscillator.phase = std::fmod (oscillator.phase, twoPi);
    if (! std::isfinite (oscillator.phase))
        oscillator.phase = 0.0f;

    return sweep;
}
