#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/Biquad.h"
#include "dsp/EffectProcessor.h"
#include "dsp/ValueSmoother.h"

/** Random clicks: a fixed-seed noise generator fires whenever it exceeds a threshold just below
    its peak, and each firing replaces one sample of a live signal by a band-coloured spike.
    The noise starts from the same state in every instance, so the pattern repeats. */
class WireClicksGenerator : public kestrin::FrameEffect<WireClicksGenerator>
{
public:
    WireClicksGenerator();

    void prepare (double sampleRate, double blockSize) override;

    void processFrame (float& left, float& right) noexcept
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

    /** With the settings and the band filter settled, the noise, the clicks and the filter run
        with their state in registers, which gives the same floats as frame by frame. */
    void processBlock (float* left, float* right, int numSamples) override
    {
        if (band.isRamping() || amount.isSmoothing() || threshold.isSmoothing())
        {
            FrameEffect::processBlock (left, right, numSamples);
            return;
        }

        processSettledBlock (left, right, numSamples);
    }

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
    // Below this the signal counts as silence: a click on silence would be heard as a pop.
    static constexpr float liveSignalThreshold = 0.0005f;

    /** The two's-complement reading of a 32-bit pattern, without implementation-defined casts. */
    static int32_t asSigned (uint32_t bits) noexcept
    {
        return bits < 0x80000000u ? static_cast<int32_t> (bits)
                                  : static_cast<int32_t> (bits - 0x80000000u) - 2147483647 - 1;
    }

    void processSettledBlock (float* left, float* right, int numSamples) noexcept
    {
        const auto clickThreshold = threshold.target;
        const auto clickAmount = amount.target;
        const auto b0 = band.b0[0], b1 = band.b1[0], b2 = band.b2[0], a1 = band.a1[0], a2 = band.a2[0];
        auto z1 = band.z1[0], z2 = band.z2[0];
        auto a = noiseA, b = noiseB;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto noise = 2.0f * noiseScale * static_cast<float> (asSigned (b));
            a ^= b;
            b = a + b;

            auto click = noise > clickThreshold ? noise : 0.0f;
            click *= clickAmount;

            const auto replaces = std::abs (left[i] + right[i]) > liveSignalThreshold && click != 0.0f;
            const auto x = static_cast<double> (replaces ? 3.0f * click : click);
            const auto y = b0 * x + z1;
            z1 = b1 * x + z2 - a1 * y;
            z2 = b2 * x - a2 * y;

            if (replaces)
                left[i] = right[i] = static_cast<float> (y);
        }

        band.z1[0] = z1;
        band.z2[0] = z2;
        noiseA = a;
        noiseB = b;
    }

    float nextNoise() noexcept
    {
        const auto noise = 2.0f * noiseScale * static_cast<float> (asSigned (noiseB));
        noiseA ^= noiseB;
        noiseB = noiseA + noiseB;
        return noise;
    }
};
