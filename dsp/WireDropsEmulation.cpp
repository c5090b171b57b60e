#include "dsp/WireDropsEmulation.h"

WireDropsEmulation::WireDropsEmulation()
{
    lfo.setRate (baseRateHz);
}

void WireDropsEmulation::prepare (double sampleRate, double blockSize)
{
    juce::ignoreUnused (blockSize);
    level.reset (sampleRate, 0.01);
    // A change of transport slows or speeds the drops over 400 ms, like a motor.
    speed.reset (sampleRate, 0.4);
    // 1 ms softens the LFO's steps just enough that a drop never clicks.
    follow.reset (sampleRate, 0.001);
    lfo.setSampleRate (sampleRate);
}

void WireDropsEmulation::setAmount (float amount) noexcept
{
    level.setTarget (1.0f - amount);
    lfo.level.setTarget (amount);
}
