/*
 * Crossfades between the wet and the dry signal for bypass with four linear gain ramps: wetOut and
 * dryIn enter bypass, wetIn and dryOut leave it. setTimes gives every ramp its step and direction
 * and finishes it. setTarget starts the new direction from the gain the old one had reached, and
 * process runs the current direction's two ramps and sums the dry buffer into the wet one.
 */
#include "core/BypassCrossfade.h"

#include "dsp/StereoBuffers.h"

void GainRamp::apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // A rising ramp scales only while below 1, so after that the samples pass unchanged, though
    // gain keeps growing.
    if (falling == 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (gain < 1.0f)
                for (int channel = 0; channel < numChannels; ++channel)
                    channels[channel][i] *= gain;
            gain += increment;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // A falling ramp is held at floor: with gain 0.01 and increment 0.02, one sample is
            // scaled by 0.01 and every later one by floor.
            if (floor > gain)
                gain = floor;
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] *= gain;
            gain -= increment;
        }
    }

    // Marks the buffer as holding signal, so hasBeenCleared no longer reports it silent.
    buffer.setNotClear();
}

void BypassCrossfade::setTimes (double sampleRate, double milliseconds) noexcept
{
    // Covers the range 0 to 1 in the given time: 20 ms at 48 kHz is 960 samples, an increment of
    // 1/960.
    const auto increment = 1.0f / static_cast<float> ((milliseconds / 1000.0) * sampleRate);

    for (auto* ramp : { &wetIn, &dryIn, &wetOut, &dryOut })
        ramp->increment = increment;

    wetIn.falling = dryIn.falling = 0;
    wetOut.falling = dryOut.falling = 1;

    for (auto* ramp : { &wetIn, &dryIn, &wetOut, &dryOut })
        ramp->finish();
}

void BypassCrossfade::setTarget (bool bypassed) noexcept
{
    // A repeated target returns early, so a fade under way is not restarted.
    if (bypassed == bypassTarget)
        return;

    // The new direction starts where the old one got to; from rest that is its own start.
    const auto wetGain = bypassTarget ? wetOut.reachedGain() : wetIn.reachedGain();
    const auto dryGain = bypassTarget ? dryIn.reachedGain() : dryOut.reachedGain();

    bypassTarget = bypassed;
    settled = false;

    if (bypassed)
    {
        wetOut.gain = wetGain;
        dryIn.gain = dryGain;
    }
    else
    {
        wetIn.gain = wetGain;
        dryOut.gain = dryGain;
    }
}

void BypassCrossfade::process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& dryBuffer, int numSamples) noexcept
{
    if (bypassTarget)
    {
        // Once both bypass ramps have stopped, the wet signal is dropped and only the dry one is
        // added back.
        if (wetOut.isRunning() || dryIn.isRunning())
        {
            wetOut.apply (buffer, numSamples);
            dryIn.apply (dryBuffer, numSamples);
        }
        else
        {
            buffer.clear();
            settled = true;
        }
        kestrin::addStereoBuffers (buffer, dryBuffer, numSamples);
    }
    else if (wetIn.isRunning() || dryOut.isRunning())
    {
        // Leaving bypass; once both ramps stop, the wet buffer is left as it is and no dry is
        // added.
        wetIn.apply (buffer, numSamples);
        dryOut.apply (dryBuffer, numSamples);
        kestrin::addStereoBuffers (buffer, dryBuffer, numSamples);
    }
}
