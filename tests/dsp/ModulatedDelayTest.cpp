#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <juce_core/juce_core.h>

#include "dsp/ModulatedDelay.h"

namespace
{
std::vector<float> sine (int numSamples, double cyclesPerSample)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
        samples[(size_t) n] = (float) std::sin (6.283185307179586 * cyclesPerSample * n);
    return samples;
}
} // namespace

TEST (ModulatedDelay, DepthZeroIsExactlyThreeSamplesOfDelay)
{
    ModulatedDelay delay;
    delay.wander.setSeed (11);
    delay.setMix (0.0f);
    delay.prepare (44100.0);
    EXPECT_EQ (delay.baseDelaySamples, 88);

    const auto input = sine (2000, 440.0 / 44100.0);
    auto left = input;
    auto right = input;
    delay.processBlock (left.data(), right.data(), (int) left.size());

    for (size_t n = 0; n < input.size(); ++n)
    {
        const auto expected = n >= 3 ? input[n - 3] : 0.0f;
        ASSERT_EQ (left[n], expected) << "sample " << n;
        ASSERT_EQ (right[n], expected) << "sample " << n;
    }
}

TEST (ModulatedDelay, FullDepthSweepsWithinTheBaseDelay)
{
    struct Case
    {
        double sampleRate;
        float longestDelay;
    };

    const Case cases[] = { { 44100.0, 3.0f + 88.0f }, { 200000.0, 3.0f + 400.0f } };

    for (const auto& c : cases)
    {
        ModulatedDelay delay;
        delay.wander.setSeed (5);
        delay.setMix (1.0f);
        delay.prepare (c.sampleRate);

        auto left = sine (40000, 0.01);
        auto right = left;
        float shortest = 1.0e9f, longest = 0.0f;

        for (int n = 0; n < (int) left.size(); ++n)
        {
            delay.processBlock (&left[(size_t) n], &right[(size_t) n], 1);
            shortest = std::min (shortest, delay.currentDelay);
            longest = std::max (longest, delay.currentDelay);
            // Catmull-Rom overshoots a unit sine by at most a quarter.
            ASSERT_LE (std::abs (left[(size_t) n]), 1.25f) << "sample " << n;
        }

        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz");
        EXPECT_GE (shortest, 3.0f);
        EXPECT_LE (longest, c.longestDelay);
        EXPECT_GT (longest, c.longestDelay - 1.0f);
    }
}

TEST (ModulatedDelay, SweepReadsTheSampleItsDelayNamesAtEveryRate)
{
    // The history holds the longest sweep at any rate, so the output is always the input from
    // the present delay ago, never a newer sample found by wrapping round a short history.
    for (const auto rate : { 44100.0, 192000.0, 384000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        ModulatedDelay delay;
        delay.wander.setSeed (3);
        delay.setMix (1.0f);
        delay.prepare (rate);

        const auto cyclesPerSample = 200.0 / rate;
        const auto input = sine ((int) rate / 5, cyclesPerSample);
        float largestError = 0.0f;

        for (size_t n = 0; n < input.size(); ++n)
        {
            float left = input[n], right = input[n];
            delay.processBlock (&left, &right, 1);
            if (n < 1000)
                continue;

            // Catmull-Rom on a slow sine is accurate to far better than this.
            const auto expected = (float) std::sin (6.283185307179586 * cyclesPerSample * ((double) n - delay.currentDelay));
            largestError = std::max (largestError, std::abs (left - expected));
        }

        EXPECT_LT (largestError, 1.0e-3f);
    }
}

TEST (ModulatedDelay, FixedDelayBlocksReadAsSampleBySampleReadsBitForBit)
{
    // The unswept block path must give what the per-sample read of a delay of 3 gives, bit for
    // bit, also for signed zeros, infinities, NaNs and tiny values, across ring wraps and for
    // blocks shorter and longer than its working chunk.
    const float specials[] = { -0.0f, 0.0f, std::numeric_limits<float>::infinity(), -1.0e-30f,
                               std::numeric_limits<float>::quiet_NaN(), 3.0e38f, -2.5f };
    ModulatedDelay::CubicRing block (97), sampleBySample (97);
    juce::Random random (5);

    for (const auto length : { 1, 3, 64, 65, 200, 7, 512 })
    {
        std::vector<float> input ((size_t) length);
        for (auto& x : input)
            x = random.nextInt (5) == 0 ? specials[random.nextInt (7)] : random.nextFloat() - 0.5f;

        auto output = input;
        block.processFixedDelay (output.data(), length);

        for (int i = 0; i < length; ++i)
        {
            const auto expected = sampleBySample.read (3.0f);
            sampleBySample.push (input[(size_t) i]);
            const auto same = std::memcmp (&expected, &output[(size_t) i], sizeof (float)) == 0;
            ASSERT_TRUE (same) << "block of " << length << ", sample " << i << ": " << output[(size_t) i] << " instead of " << expected;
        }
    }
}

TEST (ModulatedDelay, UnsweptBlockWithTheNextUnitIsTheBlockThenThatUnit)
{
    // Handing each frame on must change neither the delay nor its oscillator: a sweep that
    // comes back after it finds the same phase as after a plain block.
    ModulatedDelay together, apart;
    for (auto* delay : { &together, &apart })
    {
        delay->wander.setSeed (3);
        delay->prepare (48000.0);
        delay->setMix (0.0f);
        delay->depthRamp.snap();
    }
    ASSERT_TRUE (together.isUnswept());

    auto left = sine (700, 0.01), right = sine (700, 0.023);
    auto expectedLeft = left, expectedRight = right;
    const auto nextUnit = [] (float& l, float& r)
    {
        l = l * 0.5f + r;
        r = -r;
    };

    together.processUnsweptBlock (left.data(), right.data(), 700, nextUnit);
    apart.processBlock (expectedLeft.data(), expectedRight.data(), 700);
    for (size_t i = 0; i < expectedLeft.size(); ++i)
        nextUnit (expectedLeft[i], expectedRight[i]);

    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);

    for (auto* delay : { &together, &apart })
        delay->setMix (1.0f);
    together.processBlock (left.data(), right.data(), 700);
    apart.processBlock (expectedLeft.data(), expectedRight.data(), 700);
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
}
