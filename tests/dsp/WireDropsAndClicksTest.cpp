#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/WireClicksGenerator.h"
#include "dsp/WireDropsEmulation.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr float recThreshold = 1.9958912f;
constexpr float stopThreshold = 2.0f;

WireDropsEmulation& prepareDrops (WireDropsEmulation& drops, float amount, float speed)
{
    drops.setRandomSeed (99);
    drops.prepare (sampleRate, 512.0);
    drops.setAmount (amount);
    drops.setSpeed (speed);
    return drops;
}

/** The gain the drops apply to a steady input of 1, sample by sample. */
std::vector<float> dropGains (WireDropsEmulation& drops, int numSamples)
{
    std::vector<float> gains ((size_t) numSamples);
    for (auto& gain : gains)
    {
        float left = 1.0f, right = 1.0f;
        drops.process (left, right);
        gain = left;
    }
    return gains;
}

WireClicksGenerator& prepareClicks (WireClicksGenerator& clicks, float amount, float threshold)
{
    clicks.prepare (sampleRate, 512.0);
    clicks.setAmount (amount);
    clicks.setThreshold (threshold);
    clicks.applyPendingSnap();
    return clicks;
}

/** Positions where a steady input was replaced by a click. */
std::vector<int> clickPositions (WireClicksGenerator& clicks, float input, int numSamples)
{
    std::vector<int> positions;
    for (int i = 0; i < numSamples; ++i)
    {
        float left = input, right = input;
        clicks.process (left, right);
        if (left != input || right != input)
            positions.push_back (i);
    }
    return positions;
}
} // namespace

TEST (WireDrops, AmountZeroIsBitExactOnceSettled)
{
    WireDropsEmulation drops;
    prepareDrops (drops, 0.0f, 0.7f);
    dropGains (drops, 4410); // the level and follow ramps settle within 10 ms

    juce::Random random (5);
    for (int i = 0; i < 44100; ++i)
    {
        const auto inLeft = random.nextFloat() - 0.5f, inRight = random.nextFloat() - 0.5f;
        auto left = inLeft, right = inRight;
        drops.process (left, right);
        ASSERT_EQ (left, inLeft) << "at " << i;
        ASSERT_EQ (right, inRight) << "at " << i;
    }
}

TEST (WireDrops, GainWandersBetweenOneMinusAmountAndOne)
{
    WireDropsEmulation drops;
    prepareDrops (drops, 0.5f, 0.7f);
    const auto gains = dropGains (drops, 2 * 44100);

    const auto lowest = *std::min_element (gains.begin() + 4410, gains.end());
    const auto highest = *std::max_element (gains.begin() + 4410, gains.end());
    EXPECT_GE (lowest, 0.5f);
    EXPECT_LE (highest, 1.0f);
    EXPECT_LT (lowest, 0.6f) << "the drops must reach deep";
    EXPECT_GT (highest, 0.9f);
}

TEST (WireDrops, StoppedTransportFreezesTheDrops)
{
    WireDropsEmulation drops;
    prepareDrops (drops, 1.0f, 0.7f);
    dropGains (drops, 44100);

    drops.setSpeed (0.0f);
    dropGains (drops, 22050); // the LFO slows to 0.01 Hz over 400 ms

    const auto gains = dropGains (drops, 44100);
    const auto [lowest, highest] = std::minmax_element (gains.begin(), gains.end());
    EXPECT_LT (*highest - *lowest, 1.0e-3f);
}

TEST (WireDrops, BlocksGiveTheFrameByFrameFloats)
{
    // Through the first ramps, a change of amount, a speed ramp and a refill of the LFO's table,
    // blocks of every length must give the very same floats as one frame at a time.
    WireDropsEmulation frames, blocks;
    prepareDrops (frames, 1.5f, 0.7f);
    prepareDrops (blocks, 1.5f, 0.7f);

    juce::Random random (3);
    std::vector<float> left (700), right (700);
    for (int length = 1, n = 0; n < 60000; n += length, length = (length * 7 + 3) % 700 + 1)
    {
        for (auto* drops : { &frames, &blocks })
        {
            if (n > 20000)
                drops->setAmount (0.4f);
            if (n > 30000)
                drops->setSpeed (1.0f);
        }

        for (int i = 0; i < length; ++i)
        {
            left[(size_t) i] = random.nextFloat() - 0.5f;
            right[(size_t) i] = random.nextFloat() - 0.5f;
        }
        auto expectedLeft = left, expectedRight = right;

        blocks.processBlock (left.data(), right.data(), length);
        for (int i = 0; i < length; ++i)
            frames.process (expectedLeft[(size_t) i], expectedRight[(size_t) i]);

        for (int i = 0; i < length; ++i)
            ASSERT_TRUE (std::memcmp (&left[(size_t) i], &expectedLeft[(size_t) i], sizeof (float)) == 0
                         && std::memcmp (&right[(size_t) i], &expectedRight[(size_t) i], sizeof (float)) == 0)
                << "frame " << n + i;
    }
}

TEST (WireClicks, FixedNoiseClicksAboutFortyTimesASecondWhileRecording)
{
    WireClicksGenerator first, second;
    const auto positions = clickPositions (prepareClicks (first, 1.0f, recThreshold), 0.25f, 44100);

    // The noise starts from the same state in every instance, so the count is a fixed number;
    // about one sample in a thousand exceeds the threshold.
    EXPECT_EQ ((int) positions.size(), 41);
    EXPECT_EQ (clickPositions (prepareClicks (second, 1.0f, recThreshold), 0.25f, 44100), positions);
}

TEST (WireClicks, NoClicksWhenStoppedOrOnSilence)
{
    struct Case
    {
        float threshold;
        float input;
    };

    const Case cases[] = { { stopThreshold, 0.25f }, { recThreshold, 0.0f }, { recThreshold, 0.0002f } };

    for (const auto& c : cases)
    {
        WireClicksGenerator clicks;
        prepareClicks (clicks, 1.0f, c.threshold);
        EXPECT_TRUE (clickPositions (clicks, c.input, 10 * 44100).empty())
            << "threshold " << c.threshold << ", input " << c.input;
    }
}

TEST (WireClicks, BlocksGiveTheFrameByFrameFloats)
{
    // Clicks on a live signal and on stretches of silence, through a change of amount and of
    // threshold: blocks of every length must give the very same floats as one frame at a time.
    WireClicksGenerator frames, blocks;
    prepareClicks (frames, 0.8f, 1.9f);
    prepareClicks (blocks, 0.8f, 1.9f);

    juce::Random random (4);
    std::vector<float> left (700), right (700);
    int clicksHeard = 0;
    for (int length = 1, n = 0; n < 60000; n += length, length = (length * 7 + 3) % 700 + 1)
    {
        for (auto* clicks : { &frames, &blocks })
        {
            if (n > 20000)
                clicks->setAmount (0.3f);
            if (n > 40000)
                clicks->setThreshold (1.5f);
        }

        const auto silent = (n / 5000) % 3 == 2;
        for (int i = 0; i < length; ++i)
        {
            left[(size_t) i] = silent ? 0.0f : random.nextFloat() - 0.5f;
            right[(size_t) i] = silent ? 0.0f : random.nextFloat() - 0.5f;
        }
        auto expectedLeft = left, expectedRight = right;

        blocks.processBlock (left.data(), right.data(), length);
        for (int i = 0; i < length; ++i)
        {
            const auto input = expectedLeft[(size_t) i];
            frames.process (expectedLeft[(size_t) i], expectedRight[(size_t) i]);
            clicksHeard += expectedLeft[(size_t) i] != input ? 1 : 0;
        }

        for (int i = 0; i < length; ++i)
            ASSERT_TRUE (std::memcmp (&left[(size_t) i], &expectedLeft[(size_t) i], sizeof (float)) == 0
                         && std::memcmp (&right[(size_t) i], &expectedRight[(size_t) i], sizeof (float)) == 0)
                << "frame " << n + i;
    }

    EXPECT_GT (clicksHeard, 20);
}
