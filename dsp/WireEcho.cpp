#include "dsp/WireEcho.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#include "dsp/Saturation.h"
#include "dsp/SwitchBlend.h"

namespace
{
constexpr double glideHz = 0.46;
// Makes up for what the wire path takes from each repeat at dirty routing.
constexpr float dirtyFeedbackGain = 1.6f;
constexpr float outputLimit = 10.0f;
} // namespace

int WireEcho::ringLengthFor (double rate) noexcept
{
    const auto frames = std::ceil (longestDelaySeconds * rate) + 1.0;
    return frames < static_cast<double> (largestRingLength) ? std::max (4, static_cast<int> (frames)) : largestRingLength;
}

void WireEcho::prepare (double rate)
{
    if (rate == sampleRate)
    {
        ready = true;
        return;
    }

    snapDelayTime = true;
    ready = false;
    sampleRate = rate;
    delayBuffer.setLength (ringLengthFor (rate));
    // The oldest frame still held; reading further back would find the newest.
    longestDelaySamples = static_cast<double> (delayBuffer.getLength() - 1);
    filter.setSampleRate (rate);
    delayGlide.setFrequency (glideHz, rate);

    for (auto* smoother : { &level, &enable, &dryGain, &feedback })
        smoother->reset (rate, 0.01);

    feedbackLeft = feedbackRight = 0.0f;
    drops.prepare (rate, 0.0);
    clicks.prepare (rate, 0.0);
    engine.prepare (rate);
    clear();
}

void WireEcho::clear()
{
    ready = false;
    delayBuffer.clearWritten();
    filter.reset (true);
    feedbackLeft = feedbackRight = 0.0f;
    ready = true;
}

void WireEcho::updateLoopTime() noexcept
{
    const auto time = timeParameter > 0.0f ? timeParameter : 0.001f;
    const auto division = std::clamp (divisionIndex, 0, 14);

    loopTimeSeconds = syncToTempo ? static_cast<float> (60.0 / tempoBpm * noteLengths[division])
                                  : freeLoopTimeFor (time);
}

void WireEcho::setEnabled (bool on) noexcept
{
    const auto target = on ? 1.0f : 0.0f;

    if (target != enable.target && ! doppler.load (std::memory_order_relaxed))
        snapDelayTime = true;

    enable.setTarget (target);
}

void WireEcho::setRandomSeed (juce::int64 seed) noexcept
{
    drops.setRandomSeed (seed);
    engine.setRandomSeed (seed);
}

void WireEcho::processBlock (float* left, float* right, int numSamples, kestrin::KestrinParameterBool& echoSwitch) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    kestrin::processWithSwitchBlend (left, right, numSamples, echoSwitch.smoothedValue,
                                     [this] (float& l, float& r) { processFrame (l, r); });
}

void WireEcho::processSample (float& left, float& right) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    processFrame (left, right);
}

float WireEcho::writeSample (float dry, float feedbackSample) const noexcept
{
    const auto x = static_cast<double> (dry + feedback.current * feedbackSample);
    return static_cast<float> (saturate (k1 * x + k2 * x * x * x));
}

void WireEcho::processFrame (float& left, float& right) noexcept
{
    if (! ready)
        return;

    const auto dryLeft = left;
    const auto dryRight = right;

    feedback.next();
    delayBuffer.atWriteIndex (0) = writeSample (dryLeft, feedbackLeft);
    delayBuffer.atWriteIndex (1) = writeSample (dryRight, feedbackRight);

    float tapLeft = 0.0f, tapRight = 0.0f;
    delayBuffer.readFrame (readPosition, tapLeft, tapRight);
    const auto levelAfterTap = levelPost.load (std::memory_order_relaxed);

    if (! levelAfterTap)
    {
        const auto gain = level.next();
        tapLeft *= gain;
        tapRight *= gain;
    }

    const auto echoOn = enable.next();
    feedbackLeft = std::tanh (echoOn * filter.processSample (tapLeft, 0));
    feedbackRight = std::tanh (echoOn * filter.processSample (tapRight, 1));
    runFeedbackPath();

    if (echoOn == 0.0f)
    {
        left = dryLeft + tapLeft;
        right = dryRight + tapRight;
    }
    else if (levelAfterTap)
    {
        const auto gain = level.next();
        const auto dry = dryGain.next();
        left = tapLeft * gain + dryLeft * dry;
        right = tapRight * gain + dryRight * dry;
    }
    else
    {
        const auto dry = dryGain.next();
        left = dryLeft * dry + tapLeft;
        right = dryRight * dry + tapRight;
    }

    delayBuffer.advance();
    advanceDelayTime();

    if (! std::isfinite (left) || ! std::isfinite (right))
    {
        left = right = 0.0f;
        clear();
    }

    left = std::clamp (left, -outputLimit, outputLimit);
    right = std::clamp (right, -outputLimit, outputLimit);
}

void WireEcho::runFeedbackPath() noexcept
{
    if (routingDirty)
    {
        drops.process (feedbackLeft, feedbackRight);
        clicks.process (feedbackLeft, feedbackRight);
        engine.processSampleWithoutDenormalGuard (feedbackLeft, feedbackRight);
        feedbackLeft *= dirtyFeedbackGain;
        feedbackRight *= dirtyFeedbackGain;
        return;
    }

    // Clean routing bypasses the wire path, which still runs on silence so that switching
    // back finds its drops, clicks and wander where they would have been.
    float silentLeft = 0.0f, silentRight = 0.0f;
    drops.process (silentLeft, silentRight);
    clicks.process (silentLeft, silentRight);
    engine.processSampleWithoutDenormalGuard (silentLeft, silentRight);
}

void WireEcho::advanceDelayTime() noexcept
{
    if (snapDelayTime)
    {
        enable.snap();
        delayTime = loopTimeSeconds * enable.current;
        delayGlide.y = delayTime;
        snapDelayTime = false;
    }
    else
    {
        delayTime = static_cast<float> (delayGlide.process (loopTimeSeconds * enable.current));
    }

    // Only a time beyond the memory bound is held at it; nothing wraps.
    readPosition = delayBuffer.positionBehindWriteIndex (std::min (sampleRate * delayTime, longestDelaySamples));
}
