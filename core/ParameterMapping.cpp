// Turns the parameters into unit settings. Runs on the audio thread at the start of a block
// after any change, so every unit is written by one thread only.

#include "core/OndrelProcessor.h"

void OndrelProcessor::updateParameters()
{
    const auto input = params.input->getValue();
    inputFilter.setCutoff (input < 0.5f ? 22000.0f : 22000.0f - 8000.0f * juce::square (2.0f * (input - 0.5f)));

    stopFilter.setCutoff (params.recStop->getValue() * 725.0f + 25.0f);

    // The tilt knob lifts 1500 Hz on its right half and 300 Hz on its left; the middle is flat.
    const auto tilt = params.tiltEq->getValue();
    const auto highLift = tilt >= 0.5f ? (tilt - 0.5f) * 2.0f * 9.0f : 0.0f;
    const auto lowLift = tilt < 0.5f ? (0.5f - tilt) * 2.0f * 9.0f : 0.0f;
    tiltFilters[0].setGain (highLift);
    tiltFilters[1].setGain (lowLift);

    const auto motor = params.motor->getValue();
    motorPlayer.gain.setTarget (motor * motor * 2.0f);
    prepareNoiseEnvelope (noiseEnvelope, sampleRate, params.noiseEnvelopeAttack->getValue(), params.noiseEnvelopeRelease->getValue());

    setBypassed (! params.bypass->isOn());
}

void OndrelProcessor::setBypassed (bool shouldBeBypassed)
{
    KestrinProcessor::setBypassed (shouldBeBypassed);

    // The delay memories are cleared at the first block of the settled bypass.
    if (shouldBeBypassed)
        clearPending = true;
}

void OndrelProcessor::prepareNoiseEnvelope (EnvelopeFollower& envelope, double rate, float attack, float release) noexcept
{
    // Attack 0 to 1 s and release 0 to 10 s, both on a square law of the knob.
    envelope.prepare (static_cast<int> (rate), attack * attack * 1000.0, release * release * 10000.0, 1.0);
}
