#include "dsp/WireClicksGenerator.h"

WireClicksGenerator::WireClicksGenerator()
{
    amount.setTarget (0.01f);
    threshold.setTarget (0.01f);

    band.setType (Biquad::peak);
    band.setFrequency (1200.0);
    band.gainDb = 9.0;
    band.setGain (9.0);
    band.q = 0.7;
    band.setQ (0.7);
}

void WireClicksGenerator::prepare (double sampleRate, double blockSize)
{
    juce::ignoreUnused (blockSize);
    amount.reset (sampleRate, 0.01);
    // A change of transport lets the clicks die away or come back over 400 ms.
    threshold.reset (sampleRate, 0.4);
    band.prepare (sampleRate, 0.01f);
    snapPending = true;
}

void WireClicksGenerator::applyPendingSnap() noexcept
{
    if (! snapPending)
        return;

    amount.snap();
    threshold.snap();
    snapPending = false;
}
