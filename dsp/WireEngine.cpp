#include "dsp/WireEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "OndrelAudioData.h"
#include "dsp/Saturation.h"

namespace
{
// The largest wander of the delay, in seconds, at Wow Flutter 1: about 27 ms of slow wow and
// 17 ms of flutter, together about 44 ms.
constexpr double wowDepthSeconds = 0.0274819875;
constexpr double flutterDepthSeconds = 0.01665605;

// Headroom over the longest wander for the float rounding of the LFO levels, their outputs and
// the smoother, each well below a millionth: one percent more than the depths give is plenty.
constexpr double wanderHeadroom = 1.01;
// The memory bound, 32 MiB for the two channels: far beyond 16x oversampling at 384 kHz.
constexpr int largestRingLength = 1 << 22;
constexpr double dipDepth = 0.69;
constexpr float dipScale = 0.11f;

constexpr double modulationSmoothingHz = 0.46;
constexpr double dipSmoothingHz = 0.58;
constexpr float dipRateHz = 3.0f;

constexpr float saturationDrive = 3.0f;
constexpr float saturationCutoffHz = 500.0f;
constexpr double outputScale = 0.6;
constexpr float wireOutputLimit = 10.0f;

void clearState (Biquad& filter) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
        filter.z1[channel] = filter.z2[channel] = 0.0;
}

void setPeak (Biquad& filter, double hz, double decibels) noexcept
{
    filter.setFrequency (hz);
    filter.gainDb = decibels;
    filter.setGain (decibels);
}

bool isSteady (const StateVariableFilter& filter) noexcept
{
    return ! filter.cutoffRamp.isSmoothing() && ! filter.resonanceRamp.isSmoothing() && ! filter.gainRamp.isSmoothing();
}

bool isSteady (const Biquad& filter) noexcept
{
    return ! filter.frequencyRamp.isSmoothing() && ! filter.qRamp.isSmoothing() && ! filter.gainRamp.isSmoothing();
}

// Inputs and filter states within these bounds keep every value inside the engine finite: the
// pre-shaper then gives at most about 1, and everything after it is a stable filter, a gain
// or the hiss. A staged run with them therefore never meets the non-finite output that would
// restart the engine in the middle of the run.
constexpr float largestStagedInput = 1.0e6f;
constexpr double largestStagedState = 1.0e7;

bool allWithin (const float* samples, int numSamples, float bound) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Four samples to an instruction and no early exit: in the usual case all are within.
    const auto bounds = _mm_set1_ps (bound);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    auto outside = _mm_setzero_ps();

    for (; i + 4 <= numSamples; i += 4)
        outside = _mm_or_ps (outside, _mm_cmpnle_ps (_mm_and_ps (_mm_loadu_ps (samples + i), magnitude), bounds)); // set for NaN too

    if (_mm_movemask_ps (outside) != 0)
        return false;
#endif

    bool within = true;
    for (; i < numSamples; ++i)
        within = within && std::abs (samples[i]) <= bound; // false for NaN too

    return within;
}

bool stateWithin (const Biquad& filter, double bound) noexcept
{
    bool within = true;
    for (int channel = 0; channel < 2; ++channel)
        within = within && std::abs (filter.z1[channel]) <= bound && std::abs (filter.z2[channel]) <= bound;

    return within;
}
} // namespace

WireEngine::WireEngine()
{
    crossfeed.setTarget (0.01f);
    saturationMix.setTarget (0.07623f);
    shelfGain.setTarget (0.01f);

    modulationSmoother.setFrequency (modulationSmoothingHz, sampleRate);
    dipSmoother.setFrequency (dipSmoothingHz, sampleRate);

    inputLowPass.setType (StateVariableFilter::lowPass);
    bandLowPass.setType (StateVariableFilter::lowPass);
    inputHighPass.setType (StateVariableFilter::highPass);
    bandHighPass.setType (StateVariableFilter::highPass);
    saturationLowPass.setType (StateVariableFilter::lowPass);
    saturationLowPass.setCutoff (saturationCutoffHz);
    outputHighPass.setType (StateVariableFilter::highPass);
    outputHighPass.setCutoffImmediate (50.0f, true);
    setFixedFilterFrequencies();

    for (auto* peak : { &lowPeak, &highPeak })
    {
        peak->setType (Biquad::peak);
        peak->q = 0.707;
        peak->setQ (0.707);
    }

    shelf.setType (Biquad::highShelf);
    shelf.q = 0.707;
    shelf.setQ (0.707);
    shelf.setFrequency (1000.0);
    // The shelf's gain comes from shelfGain; starting it there keeps the first frames steady.
    shelf.gainDb = shelfGain.target;
    shelf.setGain (shelfGain.target);

    dipLfo.setRate (dipRateHz);

    hissPlayer.loadFromMemory (OndrelAudioData::hiss_loop_flac,
                               static_cast<size_t> (OndrelAudioData::hiss_loop_flacSize),
                               kestrin::Playback::flacFile);
    hissPlayer.looping = true;
}

double WireEngine::longestDelaySeconds() noexcept
{
    return wowDepthSeconds + flutterDepthSeconds;
}

int WireEngine::ringLengthFor (double rate) noexcept
{
    // A read interpolates towards the frame after its position, the frame being written takes a
    // slot, and a staged run writes all its frames before it reads: none of them may overwrite
    // a frame a read of the run still needs.
    const auto frames = std::ceil (rate * longestDelaySeconds() * wanderHeadroom) + 2.0 + StereoRing::maxStagedFrames;
    return frames < static_cast<double> (largestRingLength) ? static_cast<int> (frames) : largestRingLength;
}

void WireEngine::setFixedFilterFrequencies()
{
    inputLowPass.setCutoff (3170.0f);
    inputHighPass.setCutoff (50.0f);
    bandLowPass.setCutoff (2360.0f);
    bandHighPass.setCutoff (120.0f);
    setPeak (lowPeak, 150.0, 3.0);
    setPeak (highPeak, 2000.0, 5.0);
}

void WireEngine::prepare (double rate)
{
    if (rate == sampleRate)
    {
        ready = true;
        return;
    }

    // The rate is taken only once everything is set up for it: a preparation cut short (the
    // memory could not be had) leaves the engine to be set up afresh by the next one.
    sampleRate = unpreparedRate;
    ready = false;
    delayBuffer.setLength (ringLengthFor (rate), positionCycle);

    for (auto* filter : { &inputLowPass, &bandLowPass, &inputHighPass, &bandHighPass, &saturationLowPass, &outputHighPass })
        filter->setSampleRate (rate);

    for (auto* filter : { &lowPeak, &highPeak, &shelf })
        filter->prepare (rate, 0.01f);

    modulationSmoother.setFrequency (modulationSmoothingHz, rate);
    dipSmoother.setFrequency (dipSmoothingHz, rate);

    for (auto* lfo : { &wowLfo, &flutterLfo, &dipLfo })
        lfo->setSampleRate (rate);

    dipLfo.setRate (dipRateHz);

    crossfeed.reset (rate, 0.01);
    saturationMix.reset (rate, 0.01);
    shelfGain.reset (rate, 0.01);
    shelf.setFrequency (1000.0);

    hissPlayer.prepare (rate);
    hissPlayer.randomiseStartPosition();
    hissPlayer.setSpeed (1.0);

    setFixedFilterFrequencies();
    reset();
    sampleRate = rate;
}

void WireEngine::reset()
{
    ready = false;
    delayBuffer.clearWritten();
    shelf.reset();

    for (auto* filter : { &inputHighPass, &inputLowPass, &bandHighPass, &bandLowPass, &saturationLowPass, &outputHighPass })
        filter->reset (true);

    clearState (lowPeak);
    clearState (highPeak);
    dipSmoother.reset();
    noiseEnvelope.reset();
    mayHoldNonFinite = false;
    ready = true;
}

std::complex<double> WireEngine::filterResponseAt (double hz, double rate) const noexcept
{
    // The shelf stays at a hundredth of a decibel and does not count.
    std::complex<double> response { 1.0 };
    for (const auto* filter : { &inputHighPass, &inputLowPass, &bandHighPass, &bandLowPass, &outputHighPass })
        response *= filter->preparedCopyAt (rate).responseAt (hz);

    for (const auto* filter : { &lowPeak, &highPeak })
    {
        auto atRate = *filter;
        atRate.prepare (rate, 0.01f);
        response *= atRate.responseAt (hz);
    }

    return response;
}

void WireEngine::setWowFlutter (float value)
{
    value = value > 0.0f ? std::min (value, 1.0f) : 0.0f;
    wowLfo.level.setTarget (static_cast<float> (value * wowDepthSeconds));
    flutterLfo.level.setTarget (static_cast<float> (value * value * flutterDepthSeconds));
    wowLfo.level.snap();
    flutterLfo.level.snap();
}

void WireEngine::setDipAmount (float value)
{
    dipLfo.level.setTarget (static_cast<float> (value * dipScale * dipDepth));
}

void WireEngine::setRandomSeed (juce::int64 seed) noexcept
{
    // One seed for all three mirrors the product, whose LFOs share a construction millisecond.
    for (auto* lfo : { &wowLfo, &flutterLfo, &dipLfo })
        lfo->setSeed (seed);

    hissPlayer.setSeed (seed);
}

float WireEngine::shapeSample (float x) const noexcept
{
    const auto xd = static_cast<double> (x);
    return static_cast<float> (saturate (k1 * xd + k2 * xd * xd * xd));
}

void WireEngine::processBlock (float* left, float* right, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    processBlockWithoutDenormalGuard (left, right, numSamples);
}

void WireEngine::processBlockWithoutDenormalGuard (float* left, float* right, int numSamples) noexcept
{
#if ONDREL_STEREO_VECTORS
    for (int start = 0; start < numSamples;)
    {
        const auto frames = std::min ({ stageLength, numSamples - start, delayBuffer.framesBeforeWrap() });

        if (canProcessInStages (left + start, right + start, frames))
        {
            processStages (left + start, right + start, frames);
        }
        else
        {
            for (int i = start; i < start + frames; ++i)
                processFrame (left[i], right[i]);
        }

        start += frames;
    }
#else
    for (int i = 0; i < numSamples; ++i)
        processFrame (left[i], right[i]);
#endif
}

void WireEngine::processSample (float& left, float& right) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    processFrame (left, right);
}

void WireEngine::processFrame (float& left, float& right) noexcept
{
    if (! ready)
        return;

    const auto hissEnvelope = noiseEnvelopeOn ? saturate (8.0f * noiseEnvelope.processSample (left + right)) : 1.0f;

    const auto shelfDecibels = shelfGain.next();
    if (shelfDecibels > 0.0f)
    {
        shelf.gainDb = shelfDecibels;
        shelf.setGain (shelfDecibels);
        shelf.processFrame (left, right);
    }

    const auto dip = dipSmoother.process (dipLfo.getNextRandomValue());
    writeFrame (shapeSample (left), shapeSample (right), dip, hissEnvelope);

    delayBuffer.readFrame (readPosition, left, right);

    const auto mix = saturationMix.next();
    left = saturatedBlend (left, 0, mix);
    right = saturatedBlend (right, 1, mix);

    left = static_cast<float> (outputHighPass.processSampleFixed (left, 0) * outputScale);
    right = static_cast<float> (outputHighPass.processSampleFixed (right, 1) * outputScale);

    delayBuffer.advance();
    advanceModulation();

    if (! std::isfinite (left) || ! std::isfinite (right))
    {
        left = right = 0.0f;
        reset();
    }

    left = std::clamp (left, -wireOutputLimit, wireOutputLimit);
    right = std::clamp (right, -wireOutputLimit, wireOutputLimit);
}

void WireEngine::writeFrame (float left, float right, double dip, float hissEnvelope) noexcept
{
    auto& slotLeft = delayBuffer.atWriteIndex (0);
    auto& slotRight = delayBuffer.atWriteIndex (1);

    slotLeft = left;
    slotRight = right;
    inputHighPass.processFrame (slotLeft, slotRight);
    inputLowPass.processFrame (slotLeft, slotRight);

    // The band of the wire: its own high- and low-pass, then the two resonances.
    bandHighPass.processFrame (slotLeft, slotRight);
    bandLowPass.processFrame (slotLeft, slotRight);
    lowPeak.processFrame (slotLeft, slotRight);
    highPeak.processFrame (slotLeft, slotRight);

    const auto amount = crossfeed.next();
    if (amount > 0.0f)
    {
        const auto l = slotLeft;
        const auto r = slotRight;
        slotLeft = l + r * amount;
        slotRight = l * amount + r;
    }

    slotLeft = static_cast<float> (slotLeft * (1.0 - dip));
    slotRight = static_cast<float> (slotRight * (1.0 - dip));

    // The hiss sits on the wire, so it dips a little with the level too.
    const auto hiss = (1.0 - 0.5 * dip) * static_cast<double> (hissPlayer.getNextSample() * hissEnvelope);
    slotLeft = static_cast<float> (slotLeft + hiss);
    slotRight = static_cast<float> (slotRight + hiss);

    if (! std::isfinite (slotLeft) || ! std::isfinite (slotRight))
        mayHoldNonFinite = true;
}

float WireEngine::drive (float x) noexcept
{
    // Only positive half-waves are driven; negative ones fold into a small square term, which
    // makes the saturation asymmetric.
    return x > 0.0f ? saturationDrive * x : -x * x;
}

float WireEngine::saturatedBlend (float x, int channel, float mix) noexcept
{
    const auto driven = drive (x);
    const auto saturated = saturationLowPass.processSample (saturate (driven), channel);
    return static_cast<float> ((1.0 - 0.85 * mix) * x + 0.38 * static_cast<double> (mix * saturated));
}

void WireEngine::advanceModulation() noexcept
{
    const auto wander = wowLfo.getNextRandomValue() + flutterLfo.getNextRandomValue();
    const auto delaySeconds = static_cast<float> (modulationSmoother.process (wander));
    readPosition = delayBuffer.positionBehindWriteIndex (sampleRate * delaySeconds);
}

#if ONDREL_STEREO_VECTORS
//==============================================================================
// The staged path. Each unit's state depends only on its own input, so running one unit over
// a whole run of frames before the next gives what frame-by-frame processing gives, with three
// conditions: no filter ramp runs (a ramp would step in the middle), nothing in the run can
// come out non-finite (that restarts the engine at that frame), and a read on behalf of a frame
// sees the memory as that frame did (the ring keeps what later frames of the run overwrite).

bool WireEngine::canProcessInStages (const float* left, const float* right, int numFrames) const noexcept
{
    return ready && ! mayHoldNonFinite && filtersAreSteady()
           && allWithin (left, numFrames, largestStagedInput) && allWithin (right, numFrames, largestStagedInput)
           && stateWithin (shelf, largestStagedState)
           && (! noiseEnvelopeOn || noiseEnvelope.envelope[0] <= largestStagedState);
}

bool WireEngine::filtersAreSteady() const noexcept
{
    const auto steadyShelf = ! shelfGain.isSmoothing() && (shelfGain.target <= 0.0f || shelf.gainRamp.target == static_cast<double> (shelfGain.target));

    return steadyShelf && ! crossfeed.isSmoothing() && ! saturationMix.isSmoothing()
           && isSteady (inputHighPass) && isSteady (inputLowPass) && isSteady (bandHighPass) && isSteady (bandLowPass)
           && isSteady (saturationLowPass) && isSteady (lowPeak) && isSteady (highPeak) && isSteady (shelf);
}

void WireEngine::processStages (float* left, float* right, int numFrames) noexcept
{
    followHissEnvelope (left, right, numFrames);
    shelveAndShape (left, right, numFrames);
    planModulation (numFrames);
    writeStage (left, right, numFrames);
    readStage (left, right, numFrames);
    delayBuffer.advance (numFrames);
    saturateAndFinish (left, right, numFrames);
    boundOutput (left, right, numFrames);
}

void WireEngine::followHissEnvelope (const float* left, const float* right, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
        hissEnvelopes[i] = noiseEnvelopeOn ? saturate (8.0f * noiseEnvelope.processSample (left[i] + right[i])) : 1.0f;
}

void WireEngine::shelveAndShape (float* left, float* right, int numFrames) noexcept
{
    // Steady, so the gain is the same on every frame of the run.
    const auto shelfDecibels = shelfGain.next();
    const auto shelfOn = shelfDecibels > 0.0f;
    if (shelfOn)
    {
        shelf.gainDb = shelfDecibels;
        shelf.setGain (shelfDecibels);
    }

    if (shelfOn)
    {
        // The shaper's curve takes long: each step bends the frame the step before shelved and
        // shaped, so that a step's own work stays short.
        Biquad::Steady shelfRun (shelf);
        const auto cubic = [this] (StereoFloat x)
        {
            const auto xd = toStereoDouble (x);
            return k1 * xd + k2 * xd * xd * xd;
        };

        auto shaped = cubic (shelfRun.process (makeStereoFloat (left[0], right[0])));

        for (int i = 1; i < numFrames; ++i)
        {
            const auto next = cubic (shelfRun.process (makeStereoFloat (left[i], right[i])));
            const auto frame = toStereoFloat (saturate (shaped));
            left[i - 1] = frame[0];
            right[i - 1] = frame[1];
            shaped = next;
        }

        const auto last = toStereoFloat (saturate (shaped));
        left[numFrames - 1] = last[0];
        right[numFrames - 1] = last[1];
        shelfRun.finish (shelf);
        return;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const auto frame = shapeFrame (makeStereoFloat (left[i], right[i]));
        left[i] = frame[0];
        right[i] = frame[1];
    }
}

StereoFloat WireEngine::shapeFrame (StereoFloat x) const noexcept
{
    const auto xd = toStereoDouble (x);
    return toStereoFloat (saturate (k1 * xd + k2 * xd * xd * xd));
}

void WireEngine::planModulation (int numFrames) noexcept
{
    // The dips and the wander of the whole run first, independent of the sound: each LFO in a
    // loop of its own, then the two smoothers together, so that their short recursions overlap.
    float dipValues[stageLength], wowValues[stageLength], flutterValues[stageLength];
    dipLfo.getNextRandomValues (dipValues, numFrames);
    wowLfo.getNextRandomValues (wowValues, numFrames);
    flutterLfo.getNextRandomValues (flutterValues, numFrames);

    auto dipSeries = dipSmoother;
    auto wanderSeries = modulationSmoother;
    auto position = readPosition;

    for (int i = 0; i < numFrames; ++i)
    {
        dips[i] = dipSeries.process (dipValues[i]);

        readPositions[i] = position;
        const auto delaySeconds = static_cast<float> (wanderSeries.process (wowValues[i] + flutterValues[i]));
        position = delayBuffer.positionBehindWriteIndexIn (i + 1, sampleRate * delaySeconds);
    }

    dipSmoother = dipSeries;
    modulationSmoother = wanderSeries;
    readPosition = position;
}

void WireEngine::writeStage (const float* left, const float* right, int numFrames) noexcept
{
    hissPlayer.getNextSamples (hissSamples, numFrames);
    for (int i = 0; i < numFrames; ++i)
        hissSamples[i] *= hissEnvelopes[i];

    float* slotLeft = nullptr;
    float* slotRight = nullptr;
    delayBuffer.beginStagedWrite (numFrames, slotLeft, slotRight);
    std::copy (left, left + numFrames, slotLeft);
    std::copy (right, right + numFrames, slotRight);

    filterBand (slotLeft, slotRight, numFrames);

    const auto amount = crossfeed.next();

    for (int i = 0; i < numFrames; ++i)
    {
        auto l = slotLeft[i];
        auto r = slotRight[i];

        if (amount > 0.0f)
        {
            const auto crossedLeft = l + r * amount;
            r = l * amount + r;
            l = crossedLeft;
        }

        const auto dip = dips[i];
        l = static_cast<float> (l * (1.0 - dip));
        r = static_cast<float> (r * (1.0 - dip));

        // The hiss sits on the wire, so it dips a little with the level too.
        const auto hiss = (1.0 - 0.5 * dip) * static_cast<double> (hissSamples[i]);
        slotLeft[i] = static_cast<float> (l + hiss);
        slotRight[i] = static_cast<float> (r + hiss);
    }
}

void WireEngine::filterBand (float* left, float* right, int numFrames) noexcept
{
    // Each filter's own recursion is slow, and one frame through all six takes longer than the
    // processor can look ahead. So the filters work as a pipeline: in step t each filter takes
    // a frame of its own, the filters of a step do not wait for each other, and every filter
    // still sees its frames in order. The input high- and low-pass share one register, as do
    // the band's; where a step reaches past the run, a mask keeps the idle filter still. The
    // low-passes, whose outputs come last, hand them on a step later still.
    //
    //   input high-pass  frame t        band high-pass  frame t - 3     low peak   frame t - 6
    //   input low-pass   frame t - 1    band low-pass   frame t - 4     high peak  frame t - 7
    const auto inRun = [numFrames] (int frame) { return frame >= 0 && frame < numFrames; };
    StateVariableFilter::SteadyPair<StateVariableFilter::highPass, StateVariableFilter::lowPass> input (inputHighPass, inputLowPass),
        band (bandHighPass, bandLowPass);
    Biquad::Steady lowPeakRun (lowPeak), highPeakRun (highPeak);
    // Lanes 0 and 1 hold the pair's first filter's output, lanes 2 and 3 its second's, of the
    // last step and of the step before.
    StereoFloat afterInput {}, afterInputBefore {}, afterBand {}, afterBandBefore {}, afterLowPeak {};

    const auto step = [&] (int t, auto atEdge)
    {
        if (inRun (t - 7))
        {
            const auto frame = highPeakRun.process (afterLowPeak);
            left[t - 7] = frame[0];
            right[t - 7] = frame[1];
        }

        if (inRun (t - 6))
            afterLowPeak = lowPeakRun.process (secondFrame (afterBandBefore));

        // Each pair's first filter feeds its second straight from its own output, which is
        // ready long before the pair's whole result.
        const auto bandInput = joinSecondAndFirst (afterInputBefore, band.firstOutput);
        afterInputBefore = afterInput;
        afterBandBefore = afterBand;

        if constexpr (decltype (atEdge)::value)
        {
            const auto frame = inRun (t) ? makeStereoFloat (left[t], right[t]) : StereoFloat {};
            afterBand = band.process (bandInput, activeFrames (inRun (t - 3), inRun (t - 4)));
            afterInput = input.process (joinFrames (frame, input.firstOutput), activeFrames (inRun (t), inRun (t - 1)));
        }
        else
        {
            afterBand = band.process (bandInput);
            afterInput = input.process (joinFrames (makeStereoFloat (left[t], right[t]), input.firstOutput));
        }
    };

    // Both pairs have two frames in steps 4 to numFrames - 1.
    constexpr int depth = 7;
    const auto firstFull = std::min (4, numFrames + depth);
    const auto endOfFull = std::max (4, numFrames);
    int t = 0;

    for (; t < firstFull; ++t)
        step (t, std::true_type {});

    for (; t < endOfFull; ++t)
        step (t, std::false_type {});

    for (; t < numFrames + depth; ++t)
        step (t, std::true_type {});

    input.finish (inputHighPass, inputLowPass);
    band.finish (bandHighPass, bandLowPass);
    lowPeakRun.finish (lowPeak);
    highPeakRun.finish (highPeak);
}

void WireEngine::readStage (float* left, float* right, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
        delayBuffer.readFrameInStage (i, readPositions[i], left[i], right[i]);
}

void WireEngine::saturateAndFinish (float* left, float* right, int numFrames) noexcept
{
    const auto mix = saturationMix.next();
    const auto dryGain = 1.0 - 0.85 * mix;

    // The two filters in one register as a pipeline: in step t the saturation low-pass takes
    // frame t and the output high-pass frame t - 2, two frames behind, so that the blend between
    // them is off the path from one step to the next. The saturation curve, which takes long,
    // bends frame t + 1 in step t, so that a step's own work stays short.
    StateVariableFilter::SteadyPair<StateVariableFilter::lowPass, StateVariableFilter::highPass> filters (saturationLowPass, outputHighPass);
    StereoFloat blendedBefore {}, blendedLast {};
    const auto inRun = [numFrames] (int frame) { return frame >= 0 && frame < numFrames; };
    const auto frameAt = [&] (int i) { return inRun (i) ? makeStereoFloat (left[i], right[i]) : StereoFloat {}; };
    auto x = frameAt (0);
    auto saturated = saturate (driveFrame (x));

    const auto step = [&] (int t, auto atEdge)
    {
        constexpr bool edge = decltype (atEdge)::value;
        StereoFloat nextX, filtered;

        if constexpr (edge)
        {
            nextX = frameAt (t + 1);
            filtered = filters.process (joinFrames (saturated, blendedBefore), activeFrames (inRun (t), inRun (t - 2)));
        }
        else
        {
            nextX = makeStereoFloat (left[t + 1], right[t + 1]);
            filtered = filters.process (joinFrames (saturated, blendedBefore));
        }

        const auto nextSaturated = saturate (driveFrame (nextX));

        if (! edge || inRun (t - 2))
        {
            const auto output = toStereoFloat (toStereoDouble (secondFrame (filtered)) * outputScale);
            left[t - 2] = output[0];
            right[t - 2] = output[1];
        }

        blendedBefore = blendedLast;
        if (! edge || inRun (t))
            blendedLast = toStereoFloat (dryGain * toStereoDouble (x) + 0.38 * toStereoDouble (mix * filtered));

        x = nextX;
        saturated = nextSaturated;
    };

    // Both filters have a frame, and the next frame lies in the run, in steps 2 to numFrames - 2.
    constexpr int depth = 2;
    const auto firstFull = std::min (2, numFrames + depth);
    const auto endOfFull = std::max (2, numFrames - 1);
    int t = 0;

    for (; t < firstFull; ++t)
        step (t, std::true_type {});

    for (; t < endOfFull; ++t)
        step (t, std::false_type {});

    for (; t < numFrames + depth; ++t)
        step (t, std::true_type {});

    filters.finish (saturationLowPass, outputHighPass);
}

StereoFloat WireEngine::driveFrame (StereoFloat x) noexcept
{
    // drive() on both lanes without a branch, which the sign of an audio signal would mispredict.
    return x > 0.0f ? saturationDrive * x : -x * x;
}

void WireEngine::boundOutput (float* left, float* right, int numFrames) noexcept
{
    if (allWithin (left, numFrames, std::numeric_limits<float>::max()) && allWithin (right, numFrames, std::numeric_limits<float>::max()))
    {
        for (int i = 0; i < numFrames; ++i)
        {
            left[i] = std::clamp (left[i], -wireOutputLimit, wireOutputLimit);
            right[i] = std::clamp (right[i], -wireOutputLimit, wireOutputLimit);
        }

        return;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        // The staged conditions keep this from happening; should it, the engine still restarts.
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
        {
            jassertfalse;
            left[i] = right[i] = 0.0f;
            reset();
        }

        left[i] = std::clamp (left[i], -wireOutputLimit, wireOutputLimit);
        right[i] = std::clamp (right[i], -wireOutputLimit, wireOutputLimit);
    }
}
#endif
