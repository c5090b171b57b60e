#include <gtest/gtest.h>

#include <random>

#include "dsp/DelayLine.h"

using LagrangeDelay = DelayLine<float, DelayLineInterpolationTypes::Lagrange3rd>;

TEST (DelayLine, MatchesJuceLagrangeDelayOnRandomInputAndDelays)
{
    constexpr int maximumDelay = 500;
    LagrangeDelay ours (maximumDelay);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> reference (maximumDelay);

    const juce::dsp::ProcessSpec spec { 48000.0, 64, 2 };
    ours.prepare (spec);
    reference.prepare (spec);

    std::mt19937 generator (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // Stay four samples short of the ring's end, where the four-point read would wrap onto
    // the newest samples.
    std::uniform_real_distribution<float> delays (0.0f, (float) maximumDelay - 4.0f);

    for (int n = 0; n < 20000; ++n)
    {
        const auto delay = (n / 100) % 2 == 0 ? delays (generator) : 2.25f;
        ours.setDelay (delay);
        reference.setDelay (delay);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto x = noise (generator);
            ours.pushSample (channel, x);
            reference.pushSample (channel, x);
            ASSERT_NEAR (ours.popSample (channel), reference.popSample (channel), 1.0e-6f)
                << "sample " << n << ", channel " << channel << ", delay " << delay;
        }
    }
}

TEST (DelayLine, RingHoldsAtLeastFourAndDelaysAreClamped)
{
    LagrangeDelay tiny (0);
    EXPECT_EQ (tiny.totalSize, 4);
    tiny.prepare ({ 44100.0, 16, 1 });
    EXPECT_EQ (tiny.buffer.getNumSamples(), 4);

    tiny.setDelay (9.0f);
    EXPECT_EQ (tiny.delay, 3.0f);
    tiny.setDelay (-2.0f);
    EXPECT_EQ (tiny.delay, 0.0f);
    tiny.setDelay (std::nanf (""));
    EXPECT_EQ (tiny.delay, 0.0f);
}

TEST (DelayLine, ReadingTwiceWithoutANewDelayKeepsTheDelay)
{
    LagrangeDelay line (16);
    line.prepare ({ 44100.0, 16, 2 });
    line.setDelay (4.0f);

    // The same delay on both channels of a frame must give the same impulse position.
    for (int n = 0; n < 8; ++n)
    {
        const auto x = n == 0 ? 1.0f : 0.0f;
        line.pushSample (0, x);
        line.pushSample (1, x);
        const auto left = line.popSample (0);
        const auto right = line.popSample (1);
        EXPECT_NEAR (left, n == 4 ? 1.0f : 0.0f, 1.0e-6f) << "sample " << n;
        EXPECT_EQ (left, right) << "sample " << n;
    }
}

TEST (DelayLine, ResetAndANewSizeLeaveOnlySilenceBehind)
{
    // The ring is zeroed only where it was written; whichever way it got there, every delay
    // must read silence after a reset, a prepare of the same size or a prepare of a new size.
    LagrangeDelay line (64);
    const juce::dsp::ProcessSpec spec { 48000.0, 64, 2 };

    auto fill = [&line]
    {
        for (int n = 0; n < 200; ++n)
            for (int channel = 0; channel < 2; ++channel)
                line.pushSample (channel, 0.5f + (float) n);
    };
    auto expectSilence = [&line] (const char* after)
    {
        for (float delay = 0.0f; delay < 60.0f; delay += 1.5f)
        {
            line.setDelay (delay);
            for (int channel = 0; channel < 2; ++channel)
            {
                line.pushSample (channel, 0.0f);
                ASSERT_EQ (line.popSample (channel), 0.0f) << after << ", delay " << delay;
            }
        }
    };

    line.prepare (spec);
    expectSilence ("first prepare");
    fill();
    line.reset();
    expectSilence ("reset");
    fill();
    line.prepare (spec);
    expectSilence ("prepare of the same size");
    fill();
    line.setMaximumDelay (300);
    line.prepare (spec);
    expectSilence ("prepare of a new size");
}
