// The host rates the plug-in is built for, and what it does outside them or when its memory
// cannot be had: the host gets its input back unchanged, never an exception or a crash.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>

#include "core/SampleRates.h"
#include "support/AllocationProbe.h"
#include "support/ProcessorFixture.h"
#include "support/SameBits.h"

using testsupport::makeNoise;
using testsupport::setParameter;

namespace
{
constexpr int rateTestBlock = 512;

/** Whether every sample of a equals the one of b, bit for bit. */
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (! testsupport::sameBits (a.getSample (channel, i), b.getSample (channel, i)))
                return false;
    return true;
}

bool allSamplesFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

/** Plays a tenth of a second of a tone in the wire's band under noise, and gives the input and
    what came out. */
struct Played
{
    juce::AudioBuffer<float> input, output;
};

Played play (OndrelProcessor& processor, juce::int64 seed, double rate)
{
    Played played { makeNoise (2, (int) (0.1 * rate), seed), {} };
    // A 1 kHz tone at the rate played: noise alone has little of its power in the wire's band at
    // the highest rates.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < played.input.getNumSamples(); ++i)
            played.input.setSample (channel, i, 0.2f * played.input.getSample (channel, i)
                                                    + 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
    played.output = played.input;
    testsupport::processInBlocks (processor, played.output, rateTestBlock);
    return played;
}

/** The processor at work: what comes out is finite and is not the input, and the tone comes
    through it (not only the processor's own noise). */
void expectProcessed (const Played& played, double rate)
{
    EXPECT_TRUE (allSamplesFinite (played.output));
    EXPECT_FALSE (sameAudio (played.output, played.input));
    const auto period = juce::roundToInt (rate / 1000.0);
    const auto half = played.output.getNumSamples() / 2 / period * period;
    // The tone goes in at about -10 dB. The drops and the wander are those of the processor's
    // fixed seed, the same on every run.
    EXPECT_GT (testsupport::toneLevelDb (played.output, 0, 1000.0, rate, half, half), -50.0);
}

/** Every source of the sound at work, with the oversampling that asks the most memory. */
void makeEverythingWork (OndrelProcessor& processor)
{
    auto& p = processor.params;
    for (auto* parameter : { p.echoBypass, p.mic, p.speaker, p.routing, p.noiseEnv })
        setParameter (parameter, 1.0f);
    processor.setOversampling (16);
}
} // namespace

TEST (SampleRates, OutsideTheBuiltRatesTheInputPassesUnchanged)
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double rate;
        bool supported;
    };
    // In this order, so unsupported rates follow supported ones and the other way round.
    const Case cases[] = { { 1.0e-100, false }, { 7999.0, false },  { notANumber, false }, { infinity, false },
                           { 8000.0, true },    { 768000.0, true },  { 768001.0, false }, { 1.0e9, false },      { -44100.0, false },
                           { -infinity, false }, { 48000.0, true } };

    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    makeEverythingWork (processor);

    juce::int64 seed = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz");
        EXPECT_EQ (sampleRates::isSupportedSampleRate (c.rate), c.supported);

        {
            const testsupport::ScopedAllocationCount counting;
            processor.prepareToPlay (c.rate, rateTestBlock);
        }
        const auto allocations = testsupport::takeAllocationCount();
        const auto played = play (processor, ++seed, c.supported ? c.rate : 48000.0);

        if (c.supported)
        {
            EXPECT_GT (processor.getLatencySamples(), 0) << "16x oversampling";
            expectProcessed (played, c.rate);
        }
        else
        {
            EXPECT_TRUE (sameAudio (played.output, played.input));
            EXPECT_EQ (processor.getLatencySamples(), 0);
            if (testsupport::canProbeAllocations())
            {
                EXPECT_EQ (allocations, 0);
            }
        }
    }
}

TEST (SampleRates, AHostThatGivesNoRateGetsTheUsualOne)
{
    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    makeEverythingWork (processor);

    processor.prepareToPlay (0.0, rateTestBlock);

    EXPECT_GT (processor.getLatencySamples(), 0) << "16x oversampling";
    expectProcessed (play (processor, 7, 44100.0), 44100.0);
}

TEST (SampleRates, MonoInputOutsideTheBuiltRatesPassesToTheFirstOutput)
{
    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::stereo() } }));
    processor.prepareToPlay (2.0e6, rateTestBlock);

    auto buffer = makeNoise (2, rateTestBlock);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int i = 0; i < rateTestBlock; ++i)
    {
        ASSERT_TRUE (testsupport::sameBits (buffer.getSample (0, i), input.getSample (0, i))) << i;
        ASSERT_EQ (buffer.getSample (1, i), 0.0f) << "an output without an input is silent, " << i;
    }
}

TEST (SampleRates, OversamplingChosenWhileOutsideWaitsForTheNextPreparation)
{
    // The menu or a state may choose a factor while the input passes through: no latency is
    // reported for an input that passes undelayed, and the next good preparation applies it.
    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    processor.prepareToPlay (1.0e6, rateTestBlock);
    processor.setOversampling (4);
    EXPECT_EQ (processor.getOversamplingFactor(), 4);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    const auto passed = play (processor, 3, 48000.0);
    EXPECT_TRUE (sameAudio (passed.output, passed.input));

    processor.prepareToPlay (48000.0, rateTestBlock);
    EXPECT_EQ (processor.getLatencySamples(), testsupport::latencyAFreshProcessorReports (4, 48000.0));
    expectProcessed (play (processor, 4, 48000.0), 48000.0);
}

TEST (SampleRates, APreparationOutOfMemoryPassesTheInputThroughUntilTheNext)
{
    // Every allocation of a preparation in turn is the one where the memory runs out, and all
    // after it fail too: operator new's and malloc's (the audio buffers'), where the probe sees
    // both. Nothing may leave prepareToPlay: the host hears its input, unchanged and undelayed,
    // and the next preparation sets up afresh whatever the failed one left half done, including
    // the units it would otherwise keep because their rate did not change.
    if (! testsupport::canProbeAllocations())
        GTEST_SKIP() << testsupport::whatTheProbeMisses();
    if (! testsupport::probesEveryAllocation())
        std::cout << "SampleRates: " << testsupport::whatTheProbeMisses() << std::endl;

    constexpr double usualRate = 48000.0, otherRate = 96000.0;
    OndrelProcessor processor;
    makeEverythingWork (processor);
    processor.setRandomSeed (7);
    processor.prepareToPlay (usualRate, rateTestBlock);

    // A preparation at a new rate sets up every unit afresh: that is the one that allocates most.
    processor.prepareToPlay (otherRate, rateTestBlock);
    processor.prepareToPlay (usualRate, rateTestBlock);
    int allocationsOfAPreparation = 0;
    {
        const testsupport::ScopedAllocationCount counting;
        processor.prepareToPlay (otherRate, rateTestBlock);
    }
    allocationsOfAPreparation = testsupport::takeAllocationCount();
    ASSERT_GT (allocationsOfAPreparation, 10);

    for (int failing = 0; failing < allocationsOfAPreparation; ++failing)
    {
        SCOPED_TRACE (testing::Message() << "allocation " << failing << " of " << allocationsOfAPreparation);
        processor.prepareToPlay (usualRate, rateTestBlock);

        bool refused = false;
        {
            const testsupport::ScopedAllocationFailure outOfMemory (failing);
            EXPECT_NO_THROW (processor.prepareToPlay (otherRate, rateTestBlock));
            refused = outOfMemory.hasRefused();
        }
        ASSERT_TRUE (refused);

        const auto passed = play (processor, failing, otherRate);
        ASSERT_TRUE (sameAudio (passed.output, passed.input));
        ASSERT_EQ (processor.getLatencySamples(), 0);

        // The next preparation, at the rate the units were last set up for, works in full.
        processor.prepareToPlay (usualRate, rateTestBlock);
        expectProcessed (play (processor, failing, usualRate), usualRate);
        ASSERT_GT (processor.getLatencySamples(), 0);
        if (HasFailure())
            return;
    }
}
