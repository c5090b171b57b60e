#include "dsp/WireEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#include "OndrelBinaryData.h"
#include "dsp/Saturation.h"

namespace
{
// The largest wander of the delay, in seconds, at Wow Flutter 1: about 27 ms of slow wow and
// 17 ms of flutter, together about 44 ms.
constexpr double wowDepthSeconds = 0.0274819875;
constexpr double flutterDepthSeconds = 0.01665605;
constexpr double dipDepth = 0.69;
constexpr float dipScale = 0.11f;

constexpr double modulationSmoothingHz = 0.46;
constexpr double dipSmoothingHz = 0.58;
constexpr float dipRateHz = 3.0f;

constexpr float saturationDrive = 3.0f;
constexpr float saturationCutoffHz = 500.0f;
constexpr double outputScale = 0.6;
constexpr float outputLimit = 10.0f;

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

    hissPlayer.loadFromMemory (OndrelBinaryData::hiss_loop_flac,
                               static_cast<size_t> (OndrelBinaryData::hiss_loop_flacSize),
                               kestrin::Playback::flacFile);
    hissPlayer.looping = true;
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

    sampleRate = rate;
    ready = false;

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
    ready = true;
}

void WireEngine::setWowFlutter (float value)
{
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

    for (int i = 0; i < numSamples; ++i)
        processFrame (left[i], right[i]);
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

    left = std::clamp (left, -outputLimit, outputLimit);
    right = std::clamp (right, -outputLimit, outputLimit);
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
}

float WireEngine::saturatedBlend (float x, int channel, float mix) noexcept
{
    // Only positive half-waves are driven; negative ones fold into a small square term, which
    // makes the saturation asymmetric.
    const auto driven = x > 0.0f ? saturationDrive * x : -x * x;
    const auto saturated = saturationLowPass.processSample (saturate (driven), channel);
    return static_cast<float> ((1.0 - 0.85 * mix) * x + 0.38 * static_cast<double> (mix * saturated));
}

void WireEngine::advanceModulation() noexcept
{
    const auto wander = wowLfo.getNextRandomValue() + flutterLfo.getNextRandomValue();
    const auto delaySeconds = static_cast<float> (modulationSmoother.process (wander));
    readPosition = delayBuffer.positionBehindWriteIndex (sampleRate * delaySeconds);
}
