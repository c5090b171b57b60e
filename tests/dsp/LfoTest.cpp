#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "dsp/Lfo.h"

namespace
{
constexpr juce::int64 fixedSeed = 1234;

Lfo makeLfo (float rateHz, float level, juce::int64 seed = fixedSeed)
{
    Lfo lfo (seed);
    lfo.setSampleRate (44100.0);
    lfo.setRate (rateHz);
    lfo.level.setTarget (level);
    lfo.level.snap();
    return lfo;
}
} // namespace

TEST (Lfo, SineAmplitudeIsTheLevelThroughTheOnePole)
{
    auto lfo = makeLfo (27.3f, 0.4f);

    float highest = -1.0f, lowest = 1.0f;
    for (int n = 0; n < 2 * 44100; ++n)
    {
        const auto value = lfo.getNextValue();
        if (n >= 44100)
        {
            highest = std::max (highest, value);
            lowest = std::min (lowest, value);
        }
    }

    const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * 27.3 / 44100.0);
    const auto onePoleGain = lfo.smoothingA / std::abs (1.0 - lfo.smoothingB * z);
    ASSERT_NEAR (std::exp (-2.0 * juce::MathConstants<double>::pi * 100.0 / 44100.0), lfo.smoothingB, 1.0e-15);

    // Table interpolation and sampling the peak between samples cost a few parts per million.
    EXPECT_NEAR (highest, 0.4 * onePoleGain, 1.0e-5);
    EXPECT_NEAR (lowest, -0.4 * onePoleGain, 1.0e-5);
    EXPECT_LT (onePoleGain, 0.97) << "the 100 Hz smoothing must show at 27.3 Hz";
}

TEST (Lfo, RandomPathStaysWithinZeroAndTheLevel)
{
    struct Case
    {
        float rateHz;
        float level;
    };

    // The last rate runs far above the sample rate: the phase must still wrap into the table.
    const Case cases[] = { { 1.0f, 1.0f }, { 73.0f, 0.3f }, { 5.0f, 0.0f }, { 100000.0f, 0.5f } };

    for (const auto& c : cases)
    {
        auto lfo = makeLfo (c.rateHz, c.level);
        for (int n = 0; n < 100000; ++n)
        {
            const auto value = lfo.getNextRandomValue();
            ASSERT_GE (value, 0.0f) << "rate " << c.rateHz << ", sample " << n;
            if (c.level > 0.0f)
                ASSERT_LT (value, c.level) << "rate " << c.rateHz << ", sample " << n;
            else
                ASSERT_EQ (value, 0.0f);
        }
        EXPECT_GE (lfo.phase, 0.0f);
        EXPECT_LT (lfo.phase, 1024.0f + lfo.increment);
    }

    auto silent = makeLfo (3.0f, 0.0f);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (silent.getNextValue(), 0.0f);
}

TEST (Lfo, RandomValueStepsTwicePerCycle)
{
    auto lfo = makeLfo (1.0f, 1.0f);
    // Bypass the one-pole so each step of the table shows at the sample where it happens.
    lfo.smoothingA = 1.0;
    lfo.smoothingB = 0.0;

    std::vector<int> steps;
    auto previous = lfo.getNextRandomValue();
    for (int n = 1; n < 4 * 44100 + 200; ++n)
    {
        const auto value = lfo.getNextRandomValue();
        if (value != previous)
            steps.push_back (n);
        previous = value;
    }

    // Half a cycle is 22050 samples; the single-precision phase makes each half a few dozen
    // samples longer or shorter (the table position near 1024 keeps only 1/16384 steps).
    ASSERT_EQ (steps.size(), 8u);
    auto previousStep = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_NEAR (steps[i] - previousStep, 22050, 50) << "step " << i;
        previousStep = steps[i];
    }
}

TEST (Lfo, SameSeedGivesTheSameSequence)
{
    auto first = makeLfo (30.0f, 1.0f, 99);
    auto second = makeLfo (30.0f, 1.0f, 99);
    auto other = makeLfo (30.0f, 1.0f, 100);

    bool anyDifference = false;
    for (int n = 0; n < 10000; ++n)
    {
        const auto value = first.getNextRandomValue();
        ASSERT_EQ (value, second.getNextRandomValue());
        anyDifference = anyDifference || value != other.getNextRandomValue();
    }
    EXPECT_TRUE (anyDifference);

    auto reseeded = makeLfo (30.0f, 1.0f, 5);
    auto reseededToo = makeLfo (30.0f, 1.0f, 6);
    reseeded.setSeed (7);
    reseededToo.setSeed (7);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (reseeded.getNextRandomValue(), reseededToo.getNextRandomValue());
}

TEST (Lfo, RateHasAFloor)
{
    Lfo lfo (fixedSeed);
    lfo.setRate (0.0f);
    EXPECT_EQ (lfo.rate, 0.01f);
    lfo.setRate (std::nanf (""));
    EXPECT_EQ (lfo.rate, 0.01f);
}

/** Runs of every length, across many refills and with the level ramping, at each rate: every
    value and the state after must be what value-by-value calls give. */
static void expectRunsMatchSingleValues (std::initializer_list<float> ratesHz, void (Lfo::*nextValues) (float*, int),
                                  float (Lfo::*nextValue)())
{
    for (const auto rateHz : ratesHz)
    {
        SCOPED_TRACE (rateHz);
        auto single = makeLfo (rateHz, 0.2f);
        auto run = makeLfo (rateHz, 0.2f);
        single.level.setTarget (0.9f);
        run.level.setTarget (0.9f);

        std::vector<float> values (64);
        for (int length = 1, n = 0; n < 30000; n += length, length = (length + 6) % 64 + 1)
        {
            (run.*nextValues) (values.data(), length);
            for (int i = 0; i < length; ++i)
            {
                const auto expected = (single.*nextValue)();
                ASSERT_EQ (std::memcmp (&values[(size_t) i], &expected, sizeof (float)), 0) << "value " << n + i;
            }

            ASSERT_EQ (run.phase, single.phase);
            ASSERT_EQ (run.smoothed, single.smoothed);
            ASSERT_EQ (run.output, single.output);
            ASSERT_EQ (run.level.current, single.level.current);
        }
    }
}

TEST (Lfo, RunOfRandomValuesIsTheValueByValueSequence)
{
    // A rate far above the sample rate refills the table on almost every value.
    expectRunsMatchSingleValues ({ 400.0f, 100000.0f }, &Lfo::getNextRandomValues, &Lfo::getNextRandomValue);
}

TEST (Lfo, RunOfSineValuesIsTheValueByValueSequence)
{
    expectRunsMatchSingleValues ({ 27.3f, 100000.0f }, &Lfo::getNextValues, &Lfo::getNextValue);
}
