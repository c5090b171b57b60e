#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/ProcessorFixture.h"

using testsupport::makeNoise;
using testsupport::processInBlocks;
using testsupport::setParameter;

namespace
{
/** A processor whose wet path is switched out by Mix 0, so its output is the (delayed) dry copy. */
struct DryProcessor
{
    OndrelProcessor processor;

    explicit DryProcessor (double rate = 44100.0, int block = 512)
    {
        setParameter (processor.params.mix, 0.0f);
        processor.prepareToPlay (rate, block);
    }
};

/** Samples of a that differ from b delayed by offset. The tolerance allows for the output trim,
    whose 0 dB is a logarithmic mapping of -24..+24 dB that lands at 1.00001. */
int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int offset = 0,
                      float tolerance = 1.0e-5f)
{
    int differences = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < a.getNumSamples(); ++i)
            if (std::abs (a.getSample (channel, i) - b.getSample (channel, i - offset)) > tolerance)
                ++differences;
    return differences;
}
} // namespace

TEST (BypassCrossfade, FadeLengthAndSettledPathIsBitExact)
{
    BypassCrossfade crossfade;
    crossfade.setTimes (44100.0, 20.0);
    crossfade.setTarget (true);

    int frames = 0;
    while (crossfade.wetOut.isRunning())
    {
        juce::AudioBuffer<float> one (2, 1);
        one.clear();
        crossfade.wetOut.apply (one, 1);
        ++frames;
    }
    EXPECT_EQ (frames, 882);

    DryProcessor dry;
    auto& processor = dry.processor;
    setParameter (processor.params.mix, 1.0f);
    setParameter (processor.params.bypass, 0.0f);

    const auto input = makeNoise (2, 4096);
    auto output = input;
    processInBlocks (processor, output, 512);
    ASSERT_TRUE (processor.crossfade.settled);

    // Once settled the input passes untouched.
    auto later = makeNoise (2, 1024, 7);
    const auto laterInput = later;
    processInBlocks (processor, later, 256);
    EXPECT_EQ (countDifferences (later, laterInput, 0, 0, 0.0f), 0);
}

TEST (BypassCrossfade, ReversedFadeIsContinuous)
{
    // A wet signal of 1 and a dry one of 0 make the output the wet gain itself, so no frame may
    // move further than one step of the fade, however often the switch turns.
    struct Case
    {
        const char* description;
        bool startBypassed;
        std::vector<int> switchFrames; // each switch turns the direction over
    };

    const Case cases[] = {
        { "into bypass, back after 100 frames", false, { 0, 100 } },
        { "into bypass, back one frame before the end", false, { 0, 881 } },
        { "out of bypass, back after 300 frames", true, { 0, 300 } },
        { "three quick turns", false, { 0, 200, 260, 700 } },
        { "turned back on the very first frame", false, { 0, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        BypassCrossfade crossfade;
        crossfade.setTimes (44100.0, 20.0);
        const auto step = crossfade.wetIn.increment;
        bool target = c.startBypassed;
        crossfade.setTarget (target);

        juce::AudioBuffer<float> wet (2, 1), dry (2, 1);
        auto processFrame = [&]
        {
            wet.clear();
            wet.setSample (0, 0, 1.0f);
            wet.setSample (1, 0, 1.0f);
            dry.clear();
            crossfade.process (wet, dry, 1);
            return wet.getSample (0, 0);
        };

        for (int i = 0; i < 2000; ++i)
            processFrame();
        float previous = processFrame();
        ASSERT_EQ (previous, target ? 0.0f : 1.0f);

        for (int frame = 0; frame < 3000; ++frame)
        {
            if (std::find (c.switchFrames.begin(), c.switchFrames.end(), frame) != c.switchFrames.end())
            {
                target = ! target;
                crossfade.setTarget (target);
            }

            const auto output = processFrame();
            ASSERT_LE (std::abs (output - previous), step * 1.001f) << "frame " << frame;
            previous = output;
        }

        EXPECT_EQ (previous, target ? 0.0f : 1.0f) << "the last direction finishes";
        EXPECT_EQ (crossfade.settled, target);
    }
}

TEST (OndrelProcessor, SettledBypassEmptiesTheDelaysAndBypassingAgainRestartsNoRamp)
{
    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypassed meanwhile" : "active all along");
        testsupport::EchoTail tail;
        auto& processor = tail.processor;

        if (bypass)
        {
            setParameter (processor.params.bypass, 0.0f); // "Bypass" off switches the effect off
            tail.playSilence (0.05);
            ASSERT_TRUE (processor.crossfade.settled);

            processor.setBypassed (true);
            EXPECT_FALSE (processor.crossfade.wetOut.isRunning()) << "no ramp starts again";
            EXPECT_TRUE (processor.crossfade.settled);

            setParameter (processor.params.bypass, 1.0f);
        }

        // After the way back in (20 ms) only a tail the delays still hold can sound.
        tail.playSilence (0.05);
        const auto level = tail.levelOfSilence (0.2);
        if (bypass)
        {
            EXPECT_LT (level, -120.0) << "the delays were emptied";
        }
        else
        {
            EXPECT_GT (level, -60.0) << "the echo holds a tail";
        }
    }
}

TEST (AudioRoad, ChannelLayouts)
{
    struct Case { juce::AudioChannelSet input, output; bool outputIsProcessed; };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
    };

    for (const auto& c : cases)
    {
        OndrelProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        // Output gain of -inf makes a processed channel silent and an untouched one recognisable.
        setParameter (processor.params.output, 0.0f);
        processor.prepareToPlay (44100.0, 64);

        const auto channels = juce::jmax (c.input.size(), c.output.size());
        auto buffer = testsupport::makeSignal (channels, 64, [] (int, int) { return 0.25f; });
        processInBlocks (processor, buffer, 64);

        for (int channel = 0; channel < c.output.size(); ++channel)
            EXPECT_EQ (buffer.getSample (channel, 63), 0.0f) << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (AudioRoad, PreparationDefaultsAndImpulseResponseBookkeeping)
{
    OndrelProcessor processor;
    processor.prepareToPlay (0.0, 0);
    EXPECT_EQ (processor.sampleRate, 44100.0);
    EXPECT_EQ (processor.blockSize, 256);
    EXPECT_NE (processor.renderedSampleRate, 44100.0) << "invalid host values render nothing";

    struct Step { double rate; int block; double renderedRate; int renderedBlock; };
    const Step steps[] = { { 48000.0, 512, 48000.0, 512 }, { 48000.0, 512, 48000.0, 512 },
                           { 48000.0, 256, 48000.0, 256 }, { 96000.0, 256, 96000.0, 256 },
                           { -1.0, 256, 96000.0, 256 } };
    for (const auto& step : steps)
    {
        processor.prepareToPlay (step.rate, step.block);
        EXPECT_EQ (processor.renderedSampleRate, step.renderedRate);
        EXPECT_EQ (processor.renderedBlockSize, step.renderedBlock);
    }
}

TEST (AudioRoad, OversamplingLatencyAndDelayedDryCopy)
{
    for (int factor : { 2, 4, 8, 16 })
    {
        DryProcessor dry;
        auto& processor = dry.processor;
        processor.setOversampling (factor);
        ASSERT_EQ (processor.getOversamplingFactor(), factor);

        const auto expectedLatency = testsupport::oversamplingLatency (factor);
        const auto input = makeNoise (2, 4096);
        auto output = input;
        processInBlocks (processor, output, 512);

        EXPECT_EQ (processor.getLatencySamples(), expectedLatency) << factor;
        // After the 441-sample glide the dry copy lags by exactly the reported latency.
        EXPECT_EQ (countDifferences (output, input, 1024, expectedLatency), 0) << factor;
    }
}

TEST (AudioRoad, UnsupportedFactorMeansNoOversampling)
{
    DryProcessor dry;
    auto& processor = dry.processor;
    processor.setOversampling (8);
    auto buffer = makeNoise (2, 512);
    processInBlocks (processor, buffer, 512);
    ASSERT_GT (processor.getLatencySamples(), 0);

    processor.setOversampling (3);
    EXPECT_EQ (processor.getOversamplingFactor(), 1);
    processInBlocks (processor, buffer, 512);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.isSuspended());
}

TEST (AudioRoad, OversizedAndEmptyBlocks)
{
    DryProcessor dry (48000.0, 64);
    auto& processor = dry.processor;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);

    const auto input = makeNoise (2, 5000);
    auto output = input;
    processor.processBlock (output, midi);
    EXPECT_EQ (processor.dryBuffer.getNumSamples(), 128) << "buffers keep their prepared size";
    EXPECT_EQ (countDifferences (output, input, 0), 0);
}

namespace
{
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};
} // namespace

TEST (AudioRoad, TempoAndTransportRules)
{
    DryProcessor dry;
    auto& processor = dry.processor;
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    auto buffer = makeNoise (2, 64);

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (-5.0);
    info.setIsPlaying (false);
    playHead.position = info;
    processInBlocks (processor, buffer, 64);
    EXPECT_FALSE (processor.position.isPlaying);

    info.setIsPlaying (true);
    info.setBpm (98.0);
    playHead.position = info;
    processInBlocks (processor, buffer, 64);
    EXPECT_TRUE (processor.position.isPlaying);
    EXPECT_EQ (processor.position.bpm, 98.0);

    // No position: the snapshot stays; no play head: the transport counts as stopped.
    playHead.position = {};
    processInBlocks (processor, buffer, 64);
    EXPECT_TRUE (processor.position.isPlaying);
    processor.setPlayHead (nullptr);
    processInBlocks (processor, buffer, 64);
    EXPECT_FALSE (processor.position.isPlaying);
    EXPECT_EQ (processor.position.bpm, 98.0);
}
