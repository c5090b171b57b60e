#include "dsp/WireClicksGenerator.h"

#include <cmath>

namespace
{
/** The two's-complement reading of a 32-bit pattern, without implementation-defined casts. */
int32_t asSigned (uint32_t bits) noexcept
{
    return bits < 0x80000000u ? static_cast<int32_t> (bits)
                              : static_cast<int32_t> (bits - 0x80000000u) - 2147483647 - 1;
}

// Below this the signal counts as silence: a click on silence would be heard as a pop.
constexpr float liveSignalThreshold = 0.0005f;
} // namespace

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

float WireClicksGenerator::nextNoise() noexcept
{
    const auto noise = 2.0f * noiseScale * static_cast<float> (asSigned (noiseB));
    noiseA ^= noiseB;
    noiseB = noiseA + noiseB;
    return noise;
}

void WireClicksGenerator::process (float& left, float& right)
{
    const auto noise = nextNoise();
    auto click = noise > threshold.next() ? noise : 0.0f;
    click *= amount.next();

    if (std::abs (left + right) > liveSignalThreshold && click != 0.0f)
    {
        // The click replaces the sample; the band filter's ringing that follows is not heard.
        left = right = band.processSample (3.0f * click, 0);
        return;
    }

    // The filter keeps running on the noise so its state is warm when the next click comes.
    band.processSample (click, 0);
}
