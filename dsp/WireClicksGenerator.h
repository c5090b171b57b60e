#pragma once

#include <cstdint>

#include "dsp/Biquad.h"
#include "dsp/EffectProcessor.h"
#include "dsp/ValueSmoother.h"

/** Random clicks: a fixed-seed noise generator fires whenever it exceeds a threshold just below
    its peak, and each firing replaces one sample of a live signal by a band-coloured spike.
    The noise starts from the same state in every instance, so the pattern repeats. */
class WireClicksGenerator : public kestrin::EffectProcessor
{
public:
    WireClicksGenerator();

    void prepare (double sampleRate, double blockSize) override;
    void process (float& left, float& right) override;

    void setAmount (float newAmount) noexcept { amount.setTarget (newAmount); }

    /** Near 2 the noise (within [-2, 2)) rarely exceeds it; at 2 it never does. */
    void setThreshold (float newThreshold) noexcept { threshold.setTarget (newThreshold); }

    /** After a prepare, the first settings take effect at once instead of ramping. */
    void applyPendingSnap() noexcept;

    ValueSmoother amount;
    ValueSmoother threshold;
    Biquad band;
    float noiseScale = 1.0f / 2147483648.0f;
    // Unsigned, so the generator's additions wrap as defined arithmetic.
    uint32_t noiseA = 0x67452301u;
    uint32_t noiseB = 0xefcdab89u;
    bool snapPending = true;

private:
    float nextNoise() noexcept;
};
