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
constexpr float echoOutputLimit = 10.0f;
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

    // The rate is taken only once everything is set up for it: a preparation cut short (the
    // memory could not be had) leaves the echo to be set up afresh by the next one.
    snapDelayTime = true;
    ready = false;
    sampleRate = unpreparedRate;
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
    sampleRate = rate;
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

void WireEcho::processBlock (float* left, float* right, int numSamples, ValueSmoother& switchSmoother) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Settled on, the echo runs in stages; while the switch ramps, frame by frame with the blend.
    if (! switchSmoother.isSmoothing() && switchSmoother.current > 0.0f)
    {
        processRun (left, right, numSamples);
        return;
    }

    kestrin::processWithSwitchBlend (left, right, numSamples, switchSmoother,
                                     [this] (float& l, float& r) { processFrame (l, r); });
}

void WireEcho::processSample (float& left, float& right) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    processFrame (left, right);
}

float WireEcho::writeSample (float dry, float feedbackSample, float amount) const noexcept
{
    const auto x = static_cast<double> (dry + amount * feedbackSample);
    return static_cast<float> (saturate (k1 * x + k2 * x * x * x));
}

void WireEcho::processFrame (float& left, float& right) noexcept
{
    if (! ready)
        return;

    FrameControls controls;
    nextControls (controls, levelPost.load (std::memory_order_relaxed), 1);
    processFrameWith (left, right, controls);
}

void WireEcho::nextControls (FrameControls& controls, bool levelAfterTap, int framesAhead) noexcept
{
    controls = FrameControls {};
    controls.readPosition = readPosition;
    controls.levelAfterTap = levelAfterTap;

    feedback.next();
    controls.feedbackAmount = feedback.current;

    if (! levelAfterTap)
        controls.levelBeforeTap = level.next();

    controls.echoOn = enable.next();

    if (controls.echoOn != 0.0f)
    {
        if (levelAfterTap)
            controls.wetLevel = level.next();

        controls.dryLevel = dryGain.next();
    }

    advanceDelayTime (framesAhead);
}

void WireEcho::processFrameWith (float& left, float& right, const FrameControls& controls) noexcept
{
    const auto dryLeft = left;
    const auto dryRight = right;

    delayBuffer.atWriteIndex (0) = writeSample (dryLeft, feedbackLeft, controls.feedbackAmount);
    delayBuffer.atWriteIndex (1) = writeSample (dryRight, feedbackRight, controls.feedbackAmount);

    float tapLeft = 0.0f, tapRight = 0.0f;
    delayBuffer.readFrame (controls.readPosition, tapLeft, tapRight);

    if (! controls.levelAfterTap)
    {
        tapLeft *= controls.levelBeforeTap;
        tapRight *= controls.levelBeforeTap;
    }

    feedbackLeft = std::tanh (controls.echoOn * filter.processSample (tapLeft, 0));
    feedbackRight = std::tanh (controls.echoOn * filter.processSample (tapRight, 1));
    runFeedbackPath();

    mixOutput (dryLeft, dryRight, tapLeft, tapRight, controls, left, right);
    delayBuffer.advance();

    if (! std::isfinite (left) || ! std::isfinite (right))
    {
        left = right = 0.0f;
        clear();
    }

    left = std::clamp (left, -echoOutputLimit, echoOutputLimit);
    right = std::clamp (right, -echoOutputLimit, echoOutputLimit);
}

void WireEcho::mixOutput (float dryLeft, float dryRight, float tapLeft, float tapRight, const FrameControls& controls,
                          float& left, float& right) noexcept
{
    if (controls.echoOn == 0.0f)
    {
        left = dryLeft + tapLeft;
        right = dryRight + tapRight;
    }
    else if (controls.levelAfterTap)
    {
        left = tapLeft * controls.wetLevel + dryLeft * controls.dryLevel;
        right = tapRight * controls.wetLevel + dryRight * controls.dryLevel;
    }
    else
    {
        left = dryLeft * controls.dryLevel + tapLeft;
        right = dryRight * controls.dryLevel + tapRight;
    }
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

void WireEcho::advanceDelayTime (int framesAhead) noexcept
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
    readPosition = delayBuffer.positionBehindWriteIndexIn (framesAhead, std::min (sampleRate * delayTime, longestDelaySamples));
}

//==============================================================================
// The staged path. The controls of a run come first; when every frame of the run reads only
// what was written before the run (the echo time is longer than the run), the taps, the
// outputs, the feedback path (filter, drops, clicks and the wire engine, each over the whole
// run) and the writes follow one after another. A non-finite output ends the stages at that
// frame, which empties the echo as frame-by-frame processing does, and the rest of the run
// starts again from there.

void WireEcho::processRun (float* left, float* right, int numSamples) noexcept
{
    if (! ready)
        return;

    for (int start = 0; start < numSamples;)
    {
        const auto frames = std::min (stageLength, numSamples - start);
        const auto levelAfterTap = levelPost.load (std::memory_order_relaxed);

        nextRunControls (frames, levelAfterTap);

        for (int done = 0; done < frames;)
        {
            auto* runLeft = left + start + done;
            auto* runRight = right + start + done;
            const auto* controls = runControls + done;

            if (readsPrecedeRun (controls, frames - done))
            {
                done += processStages (runLeft, runRight, controls, frames - done);
                continue;
            }

            for (int i = 0; i < frames - done; ++i)
                processFrameWith (runLeft[i], runRight[i], controls[i]);

            done = frames;
        }

        start += frames;
    }
}

void WireEcho::nextRunControls (int frames, bool levelAfterTap) noexcept
{
    // Written in place: a copy of a returned record would read it back in wider pieces than
    // it was written in, which stalls every frame.
    int i = 0;
    for (; i < frames; ++i)
    {
        const auto settledBefore = controlsSettled();
        nextControls (runControls[i], levelAfterTap, i + 1);
        if (settledBefore)
            break;
    }

    if (i >= frames - 1)
        return;

    // Settled, every further frame gets the same levels and delay time; only the read position
    // moves on with the write index.
    const auto delaySamples = std::min (sampleRate * delayTime, longestDelaySamples);
    // The record is copied first and its read position then written in place: setting it in the
    // copy would read the copy back wider than it was just written, which stalls every frame.
    const auto settled = runControls[i];
    for (++i; i < frames; ++i)
    {
        runControls[i] = settled;
        runControls[i].readPosition = readPosition;
        readPosition = delayBuffer.positionBehindWriteIndexIn (i + 1, delaySamples);
    }
}

bool WireEcho::controlsSettled() const noexcept
{
    // Settled ramps return their target without a change, and a glide at its fixed point stays
    // there, so from here on nextControls gives the same values for every frame and changes
    // nothing but the read position.
    if (feedback.isSmoothing() || level.isSmoothing() || enable.isSmoothing() || dryGain.isSmoothing() || snapDelayTime)
        return false;

    const auto glideInput = static_cast<double> (loopTimeSeconds * enable.current);
    return delayGlide.b * delayGlide.y + delayGlide.a * glideInput == delayGlide.y
           && delayTime == static_cast<float> (delayGlide.y);
}

bool WireEcho::readsPrecedeRun (const FrameControls* controls, int numFrames) const noexcept
{
    for (int i = 0; i < numFrames; ++i)
        if (delayBuffer.readReachesAhead (controls[i].readPosition, i + 1))
            return false;

    return true;
}

int WireEcho::processStages (float* left, float* right, const FrameControls* controls, int numFrames) noexcept
{
    readTaps (controls, numFrames);
    const auto frames = mixOutputs (left, right, controls, numFrames);
    feedbackStage (controls, frames);
    writeStage (left, right, controls, frames);

    for (int i = 0; i < frames; ++i)
    {
        left[i] = outputsLeft[i];
        right[i] = outputsRight[i];
    }

    const auto last = frames - 1;
    if (! std::isfinite (left[last]) || ! std::isfinite (right[last]))
    {
        left[last] = right[last] = 0.0f;
        clear();
    }

    for (int i = 0; i < frames; ++i)
    {
        left[i] = std::clamp (left[i], -echoOutputLimit, echoOutputLimit);
        right[i] = std::clamp (right[i], -echoOutputLimit, echoOutputLimit);
    }

    return frames;
}

void WireEcho::readTaps (const FrameControls* controls, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        delayBuffer.readFrame (controls[i].readPosition, tapsLeft[i], tapsRight[i]);

        if (! controls[i].levelAfterTap)
        {
            tapsLeft[i] *= controls[i].levelBeforeTap;
            tapsRight[i] *= controls[i].levelBeforeTap;
        }
    }
}

int WireEcho::mixOutputs (const float* left, const float* right, const FrameControls* controls, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        mixOutput (left[i], right[i], tapsLeft[i], tapsRight[i], controls[i], outputsLeft[i], outputsRight[i]);

        // This frame empties the echo, so the stages stop after it.
        if (! std::isfinite (outputsLeft[i]) || ! std::isfinite (outputsRight[i]))
            return i + 1;
    }

    return numFrames;
}

void WireEcho::feedbackStage (const FrameControls* controls, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        // Both channels in one step, with the ramps advanced once, as processSample does them.
        auto left = tapsLeft[i];
        auto right = tapsRight[i];
        filter.processFrame (left, right);
        feedbacksLeft[i] = std::tanh (controls[i].echoOn * left);
        feedbacksRight[i] = std::tanh (controls[i].echoOn * right);
    }

    float silentLeft[stageLength] {};
    float silentRight[stageLength] {};
    auto* pathLeft = routingDirty ? feedbacksLeft : silentLeft;
    auto* pathRight = routingDirty ? feedbacksRight : silentRight;

    drops.processBlock (pathLeft, pathRight, numFrames);
    clicks.processBlock (pathLeft, pathRight, numFrames);

    engine.processBlockWithoutDenormalGuard (pathLeft, pathRight, numFrames);

    if (routingDirty)
        for (int i = 0; i < numFrames; ++i)
        {
            feedbacksLeft[i] *= dirtyFeedbackGain;
            feedbacksRight[i] *= dirtyFeedbackGain;
        }
}

void WireEcho::writeStage (const float* left, const float* right, const FrameControls* controls, int numFrames) noexcept
{
    // The frames go straight into the memory's slots, a stretch up to its end at a time.
    for (int start = 0; start < numFrames;)
    {
        const auto frames = std::min (numFrames - start, delayBuffer.framesBeforeWrap());
        auto* slotsLeft = &delayBuffer.atWriteIndex (0);
        auto* slotsRight = &delayBuffer.atWriteIndex (1);

        for (int i = 0; i < frames; ++i)
        {
            const auto frame = start + i;
            const auto previousLeft = frame == 0 ? feedbackLeft : feedbacksLeft[frame - 1];
            const auto previousRight = frame == 0 ? feedbackRight : feedbacksRight[frame - 1];
            writeFrame (left[frame], right[frame], previousLeft, previousRight, controls[frame].feedbackAmount,
                        slotsLeft[i], slotsRight[i]);
        }

        delayBuffer.advance (frames);
        start += frames;
    }

    feedbackLeft = feedbacksLeft[numFrames - 1];
    feedbackRight = feedbacksRight[numFrames - 1];
}

void WireEcho::writeFrame (float dryLeft, float dryRight, float feedbackSampleLeft, float feedbackSampleRight, float amount,
                           float& left, float& right) const noexcept
{
#if ONDREL_STEREO_VECTORS
    // writeSample on both channels at once, lane by lane the same operations.
    const auto x = toStereoDouble (makeStereoFloat (dryLeft, dryRight) + amount * makeStereoFloat (feedbackSampleLeft, feedbackSampleRight));
    const auto written = toStereoFloat (saturate (k1 * x + k2 * x * x * x));
    left = written[0];
    right = written[1];
#else
    left = writeSample (dryLeft, feedbackSampleLeft, amount);
    right = writeSample (dryRight, feedbackSampleRight, amount);
#endif
}
