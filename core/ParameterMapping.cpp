// Turns the parameters into unit settings. Runs on the audio thread at the start of a block
// after any change (and at the end of prepare), so every unit is written by one thread only.

#include "core/OndrelProcessor.h"

#include "core/ParameterTexts.h"

#include <cmath>

namespace
{
/** Goes a little above 1 at the top of the knob; the echo's saturation bounds the loop. */
float echoFeedbackFor (float knob)
{
    const auto scaled = 0.81f * knob;
    return static_cast<float> (1.2 * std::pow (scaled, 0.72f));
}

/** The click threshold rises to exactly 2 (no clicks) when the wire stops. */
float clickThresholdFor (float recStop)
{
    const auto running = (1.0f - recStop) * 0.8f;
    return 2.0f - running * running * 0.00642f;
}
} // namespace

void OndrelProcessor::updateParameters()
{
    const auto recStop = params.recStop->isOn() ? 1.0f : 0.0f;
    const auto dropsValue = params.drops->getValue();
    const auto clicksValue = params.clicks->getValue();

    // Echo
    echo.syncToTempo = params.echoSync->isOn();
    echo.divisionIndex = parameterTexts::echoDivisionIndex (params.echoTime->getValue());
    const auto echoTime = params.echoTime->getValue();
    echo.timeParameter = echoTime > 0.0f ? echoTime : 0.001f;
    echo.updateLoopTime();
    // A tempo change starts from the stored time parameter; a mapping from the knob itself, so
    // the bottom of the knob is exactly 1 ms.
    if (! echo.syncToTempo)
        echo.loopTimeSeconds = WireEcho::freeLoopTimeFor (echoTime);
    echo.feedback.setTarget (echoFeedbackFor (params.echoFeedback->getValue()));
    echo.filter.setCutoff (13000.0f);
    echo.level.setTarget (params.echoLevel->value.load());
    echo.dryGain.setTarget (params.echoWetOnly->isOn() ? 0.0f : 1.0f);
    echo.setEnabled (params.echoBypass->isOn());

    // Wire path and the echo's own wire in its feedback
    mapWireEngine (wireEngine);
    echo.drops.setAmount (dropsValue * 2.2f);
    echo.drops.setSpeed ((1.0f - recStop) * 0.7f);
    mapClicks (echo.clicks, clicksValue, recStop);
    mapWireEngine (echo.engine);
    echo.routingDirty = params.routing->isOn();

    // Tape start/stop
    const auto speed = params.recStopSpeed->getValue();
    tapeStartStop.setDurationMs (speed * speed * 9999.0f + 1.0f);
    if (params.recStop->isOn())
        tapeStartStop.requestStop();
    else
        tapeStartStop.requestStart();

    // Drops and clicks ahead of the wire
    mapClicks (clicks, clicksValue, recStop);
    drops.setAmount (dropsValue * 2.2f);
    drops.setSpeed ((1.0f - recStop) * 0.7f);

    // Microphone, filters, tilt
    micDrive.drive.setTarget (params.mic->isOn() ? kestrin::CarbonMicDrive::driveWhenOn : 0.0f);

    const auto input = params.input->getValue();
    inputFilter.setCutoff (input < 0.5f ? openInputCutoffHz : openInputCutoffHz - 8000.0f * juce::square (2.0f * (input - 0.5f)));
    stopFilter.setCutoff (recStop * 725.0f + 25.0f);

    // The tilt knob lifts 1500 Hz on its right half and 300 Hz on its left; the middle is flat.
    const auto tilt = params.tiltEq->getValue();
    tiltFilters[0].setGain (tilt >= 0.5f ? (tilt - 0.5f) * 2.0f * 9.0f : 0.0f);
    tiltFilters[1].setGain (tilt < 0.5f ? (0.5f - tilt) * 2.0f * 9.0f : 0.0f);

    // Motor and the noise envelopes
    motorPlayer.gain.setTarget (noiseGainFor (params.motor->getValue()));
    prepareNoiseEnvelopes();

    applyBypassSwitches();
}

void OndrelProcessor::applyBypassSwitches()
{
    // "Bypass" is on while the effect is active; the host's own bypass counts as well.
    setBypassed (! params.bypass->isOn() || hostBypassed);
}

void OndrelProcessor::mapWireEngine (WireEngine& engine) noexcept
{
    engine.setWowFlutter (params.wowFlutter->getValue());
    engine.setDipAmount (params.drops->getValue());
    engine.hissPlayer.gain.setTarget (noiseGainFor (params.hiss->getValue()));
    engine.setNoiseEnvelope (params.noiseEnv->isOn());
}

void OndrelProcessor::mapClicks (WireClicksGenerator& generator, float clicksValue, float recStop) noexcept
{
    generator.setAmount (clicksValue * clicksValue);
    generator.setThreshold (clickThresholdFor (recStop));
    generator.applyPendingSnap();
}

void OndrelProcessor::updateEchoLoopTime (double bpm) noexcept
{
    // A host tempo change retimes only the echo.
    if (bpm == echo.tempoBpm)
        return;

    echo.tempoBpm = bpm;
    echo.updateLoopTime();
}

void OndrelProcessor::setBypassed (bool shouldBeBypassed)
{
    KestrinProcessor::setBypassed (shouldBeBypassed);

    // The delay memories are cleared at the first block of the settled bypass.
    if (shouldBeBypassed)
        clearPending = true;
}

float OndrelProcessor::noiseGainFor (float knob) noexcept
{
    // Motor and hiss: a square law of the knob, up to a gain of 2.
    return knob * knob * 2.0f;
}

void OndrelProcessor::prepareNoiseEnvelopes() noexcept
{
    // Attack 0 to 1 s and release 0 to 10 s, both on a square law of the knob. Each follower
    // is prepared at the rate it runs at, so the times hold under oversampling: the motor's
    // after the wire path at the host rate, the two wire engines' inside it.
    const auto attack = params.noiseEnvelopeAttack->getValue();
    const auto release = params.noiseEnvelopeRelease->getValue();
    const auto attackMs = attack * attack * 1000.0;
    const auto releaseMs = release * release * 10000.0;

    noiseEnvelope.prepare (static_cast<int> (sampleRate), attackMs, releaseMs, 1.0);
    for (auto* engine : { &wireEngine, &echo.engine })
        engine->noiseEnvelope.prepare (static_cast<int> (wirePathRate()), attackMs, releaseMs, 1.0);
}
