// Drives the processor the way real hosts do: odd block sizes, odd rates, repeated prepares,
// state before prepare, broken input, and parameter and state traffic from other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "support/ProcessorFixture.h"

using testsupport::makeNoise;
using testsupport::setParameter;

namespace
{
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

bool containsDenormals (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (channel, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

/** A setting that switches on every stage of the chain. */
void makeBusy (OndrelProcessor& processor)
{
    setParameter (processor.params.wowFlutter, 0.9f);
    setParameter (processor.params.drops, 0.8f);
    setParameter (processor.params.clicks, 0.8f);
    setParameter (processor.params.echoBypass, 1.0f);
    setParameter (processor.params.echoFeedback, 1.0f);
    setParameter (processor.params.routing, 1.0f);
    setParameter (processor.params.mic, 1.0f);
    setParameter (processor.params.speaker, 1.0f);
    setParameter (processor.params.noiseEnv, 1.0f);
    setParameter (processor.params.funk, 1.0f);
    setParameter (processor.params.softClip, 1.0f);
}

/** Processes blocks of the given sizes (cycling) until numSamples are done; returns the output. */
juce::AudioBuffer<float> run (OndrelProcessor& processor, int numSamples, const std::vector<int>& blockSizes, juce::int64 seed = 3)
{
    auto audio = makeNoise (2, numSamples, seed);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < numSamples;)
    {
        const auto length = juce::jmin (blockSizes[next++ % blockSizes.size()], numSamples - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        start += juce::jmax (length, 1);
    }
    return audio;
}
} // namespace

TEST (HostRobustness, BlockSizes)
{
    const std::vector<std::vector<int>> patterns = { { 0, 1, 7 }, { 1 }, { 7 }, { 511 }, { 512 }, { 2000 }, { 13, 512, 0, 300, 1, 1024 } };
    for (const auto& pattern : patterns)
    {
        OndrelProcessor processor;
        makeBusy (processor);
        processor.prepareToPlay (48000.0, 512);
        const auto output = run (processor, 6000, pattern);
        EXPECT_TRUE (allFinite (output)) << "first block size " << pattern.front();
    }
}

TEST (HostRobustness, SampleRatesAndRepeatedPrepares)
{
    OndrelProcessor processor;
    makeBusy (processor);
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        processor.prepareToPlay (rate, 256);
        const auto output = run (processor, 2048, { 256 });
        EXPECT_TRUE (allFinite (output)) << rate;
        EXPECT_FALSE (containsDenormals (output)) << rate;
    }
}

TEST (HostRobustness, OversamplingAtEveryFactorStaysFinite)
{
    for (double rate : { 44100.0, 192000.0 })
    {
        for (int factor : { 1, 2, 4, 8, 16 })
        {
            OndrelProcessor processor;
            makeBusy (processor);
            processor.setOversampling (factor);
            processor.prepareToPlay (rate, 128);
            EXPECT_TRUE (allFinite (run (processor, 4096, { 128, 1, 77 }))) << rate << " Hz at " << factor << "x";
        }
    }
}

TEST (HostRobustness, StateRestoredBeforePrepare)
{
    OndrelProcessor source;
    makeBusy (source);
    source.setOversampling (4);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    OndrelProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.prepareToPlay (44100.0, 300);
    EXPECT_TRUE (allFinite (run (processor, 4096, { 300 })));
    EXPECT_EQ (processor.getOversamplingFactor(), 4);
}

TEST (HostRobustness, BrokenInputDoesNotLeaveLastingDamage)
{
    for (float broken : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0e30f })
    {
        OndrelProcessor processor;
        makeBusy (processor);
        processor.prepareToPlay (48000.0, 256);
        run (processor, 2048, { 256 });

        juce::AudioBuffer<float> bad (2, 256);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (bad.getWritePointer (channel), broken, 256);
        juce::MidiBuffer midi;
        processor.processBlock (bad, midi);

        // A second of normal audio later the output is finite and not silent.
        const auto output = run (processor, 48000, { 256 }, 9);
        juce::AudioBuffer<float> lastPart (const_cast<float* const*> (output.getArrayOfReadPointers()), 2, 24000, 24000);
        EXPECT_TRUE (allFinite (lastPart)) << broken;
        EXPECT_GT (lastPart.getRMSLevel (0, 0, 24000), 1.0e-3f) << broken;
    }
}

TEST (HostRobustness, ParameterAndStateTrafficWhileProcessing)
{
    OndrelProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        while (running)
        {
            // The host never calls processBlock while processing is suspended.
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (processor.isSuspended())
                continue;
            auto output = run (processor, 64, { 64 });
            if (! allFinite (output))
                finite = false;
        }
    });

    std::thread host ([&]
    {
        juce::MemoryBlock state;
        for (int i = 0; i < 30; ++i)
        {
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    juce::Random random (5);
    for (int i = 0; i < 2000; ++i)
    {
        auto* parameter = processor.getParameters()[random.nextInt (28)];
        parameter->setValueNotifyingHost (random.nextFloat());
    }

    host.join();
    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());
}

TEST (ParameterMapping, EchoTimeAtTheBottomIsOneMillisecond)
{
    OndrelProcessor processor;
    setParameter (processor.params.echoTime, 0.0f);
    processor.prepareToPlay (48000.0, 64);
    EXPECT_EQ (processor.echo.timeParameter, 0.001f);
    EXPECT_FLOAT_EQ (processor.echo.loopTimeSeconds, 0.001f);

    setParameter (processor.params.echoSync, 1.0f);
    setParameter (processor.params.echoTime, 1.0f);
    run (processor, 64, { 64 });
    EXPECT_EQ (processor.echo.divisionIndex, 0);
    EXPECT_FLOAT_EQ (processor.echo.loopTimeSeconds, 60.0f / 120.0f * 8.0f);
}

TEST (ParameterMapping, SwitchesAndKnobsReachTheirUnits)
{
    OndrelProcessor processor;
    setParameter (processor.params.input, 1.0f);
    setParameter (processor.params.tiltEq, 0.5f);
    setParameter (processor.params.recStop, 1.0f);
    setParameter (processor.params.echoFeedback, 1.0f);
    processor.prepareToPlay (48000.0, 64);

    EXPECT_FLOAT_EQ (processor.inputFilter.cutoffRamp.target, 14000.0f);
    EXPECT_EQ (processor.tiltFilters[0].gainTarget, 0.0);
    EXPECT_EQ (processor.tiltFilters[1].gainTarget, 0.0);
    EXPECT_EQ (processor.clicks.threshold.target, 2.0f);
    EXPECT_EQ (processor.drops.speed.target, 0.0f);
    EXPECT_NEAR (processor.echo.feedback.target, 1.031f, 0.001f);
    EXPECT_FLOAT_EQ (processor.stopFilter.cutoffRamp.target, 750.0f);
}
