#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <limits>
#include <optional>
#include <vector>

#include "core/ParameterTexts.h"
#include "support/OndrelProcessorProbe.h"
#include "support/ProcessorFixture.h"

using testsupport::makeNoise;
using testsupport::peakIndex;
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
        processor.setRandomSeed (testsupport::fixedSeed);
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

/** Whether a stretch of noise comes out of the processor exactly as it went in. */
bool passesUntouched (OndrelProcessor& processor, int blockSize)
{
    auto buffer = makeNoise (2, 4 * blockSize, 3);
    const auto input = buffer;
    processInBlocks (processor, buffer, blockSize);
    return countDifferences (buffer, input, 0, 0, 0.0f) == 0;
}

/** A processor with its noise sources off and the echo on without feedback, so an impulse
    comes back once, one loop time later. */
void makeSingleEcho (OndrelProcessor& processor, bool sync, float echoTime)
{
    auto& p = processor.params;
    for (auto* parameter : { p.hiss, p.motor, p.clicks, p.drops, p.wowFlutter, p.echoFeedback })
        setParameter (parameter, 0.0f);
    setParameter (p.echoBypass, 1.0f); // the echo is on
    setParameter (p.echoSync, sync ? 1.0f : 0.0f);
    setParameter (p.echoTime, echoTime);
}

/** Feeds an impulse at `impulseAt` (after the stop delay's sweep that follows a prepare) and
    gives the samples between it and its repeat, which comes at least `shortest` later. */
int echoDistance (OndrelProcessor& processor, int impulseAt, int shortest, int longest, int blockSize,
                  const std::function<void (int start)>& beforeBlock = {})
{
    auto buffer = testsupport::makeSignal (2, impulseAt + longest + 1000,
                                           [impulseAt] (int, int i) { return i == impulseAt ? 0.1f : 0.0f; });
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        if (beforeBlock)
            beforeBlock (start);
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
    }

    const auto direct = peakIndex (buffer, impulseAt, impulseAt + shortest / 2);
    return peakIndex (buffer, impulseAt + shortest / 2, buffer.getNumSamples()) - direct;
}

/** Three quiet tones, on a grid of 100 Hz so that every stretch of whole 10 ms holds whole
    periods of each; quiet, so the wire's saturation leaves them as good as alone. */
constexpr double probeTones[] = { 300.0, 1100.0, 2300.0 };

juce::AudioBuffer<float> probeSignal (double rate)
{
    return testsupport::makeSignal (2, (int) (0.3 * rate), [rate] (int, int i)
    {
        double sum = 0.0;
        for (const auto hz : probeTones)
            sum += 0.01 * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
        return (float) sum;
    });
}

/** The probe tones through a processor with the noise and the wander off, at an oversampling
    factor and a mix; `latency` gets what the processor reports. */
juce::AudioBuffer<float> renderProbe (double rate, int factor, float mix, int& latency)
{
    OndrelProcessor processor;
    auto& p = processor.params;
    for (auto* parameter : { p.hiss, p.motor, p.clicks, p.drops, p.wowFlutter })
        setParameter (parameter, 0.0f);
    setParameter (p.mix, mix);
    processor.setRandomSeed (21);
    processor.setOversampling (factor);
    processor.prepareToPlay (rate, 256);

    auto audio = probeSignal (rate);
    processInBlocks (processor, audio, 256);
    latency = processor.getLatencySamples();
    return audio;
}

/** One tone's amplitude and phase in the left channel from 0.1 s to the end. */
std::complex<double> probeTone (const juce::AudioBuffer<float>& buffer, double hz, double rate)
{
    std::complex<double> sum;
    for (int i = (int) (0.1 * rate); i < buffer.getNumSamples(); ++i)
        sum += (double) buffer.getSample (0, i) * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * i / rate);
    return sum;
}

/** How much later the tone comes out of `later` than out of `earlier`, in samples, read from
    the phase: of the delays the phase allows, the one nearest `near`. */
double toneDelay (const juce::AudioBuffer<float>& later, const juce::AudioBuffer<float>& earlier, double hz, double rate, int near)
{
    const auto radiansPerSample = juce::MathConstants<double>::twoPi * hz / rate;
    const auto beyondNear = probeTone (later, hz, rate) / probeTone (earlier, hz, rate) * std::polar (1.0, radiansPerSample * near);
    return near - std::arg (beyondNear) / radiansPerSample;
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
    ASSERT_EQ (countDifferences (output, input, 4096 - 512, 0, 0.0f), 0) << "the fade has ended in the dry copy";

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
            ASSERT_TRUE (passesUntouched (processor, tail.blockSize)) << "settled";

            processor.setBypassed (true);
            EXPECT_TRUE (passesUntouched (processor, tail.blockSize)) << "no ramp starts again";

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
        processor.setRandomSeed (testsupport::fixedSeed);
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
    // A host that gives no block size gets 256-sample pieces: a free echo of 1 s comes back
    // after 44100 samples, through host blocks far longer than 256.
    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    makeSingleEcho (processor, false, 1.0f);
    processor.prepareToPlay (44100.0, 0);
    EXPECT_NEAR (echoDistance (processor, 4410, 22050, 44100, 5000), 44100, 1);
    EXPECT_NE (OndrelProcessorProbe::renderedSampleRate (processor), 44100.0) << "invalid host values render nothing";

    struct Step { double rate; int block; double renderedRate; int renderedBlock; };
    const Step steps[] = { { 48000.0, 512, 48000.0, 512 }, { 48000.0, 512, 48000.0, 512 },
                           { 48000.0, 256, 48000.0, 256 }, { 96000.0, 256, 96000.0, 256 },
                           { -1.0, 256, 96000.0, 256 },
                           // Beyond the internal block a host's maximum changes nothing the
                           // responses are rendered for.
                           { 48000.0, 65536, 48000.0, OndrelProcessor::largestInternalBlock },
                           { 48000.0, 100000, 48000.0, OndrelProcessor::largestInternalBlock } };
    for (const auto& step : steps)
    {
        processor.prepareToPlay (step.rate, step.block);
        EXPECT_EQ (OndrelProcessorProbe::renderedSampleRate (processor), step.renderedRate);
        EXPECT_EQ (OndrelProcessorProbe::renderedBlockSize (processor), step.renderedBlock);
    }
}

namespace
{
/** What a preparation sizes by the block: the work and dry buffers and both impulse-response
    engines' partitions and wet buffers. */
std::vector<int> blockSizedMemory (const OndrelProcessor& processor)
{
    std::vector<int> sizes { OndrelProcessorProbe::workBufferSamples (processor) };
    for (const auto* engine : { &OndrelProcessorProbe::speakerResponse (processor), &OndrelProcessorProbe::micResponse (processor) })
        sizes.insert (sizes.end(), { engine->getHeadSize(), engine->getTailSize(), engine->getWetBufferSize() });
    return sizes;
}
} // namespace

TEST (AudioRoad, HugeHostMaximumCostsNoMoreThanTheInternalBlock)
{
    // A host may announce any maximum block. A preparation for one beyond the internal block
    // sizes everything as for the internal block, at 16x too, where the oversampler's last
    // stage holds sixteen times the block (2^27 samples would overflow its count): it is ready,
    // reporting the latency of its factor. Ascending, so that a preparation that still grew
    // with the maximum stops the test before the largest.
    OndrelProcessor reference;
    reference.setOversampling (16);
    reference.prepareToPlay (48000.0, OndrelProcessor::largestInternalBlock);
    const auto expected = blockSizedMemory (reference);
    ASSERT_GT (reference.getLatencySamples(), 0);

    for (const int maximum : { 65536, 1 << 27, std::numeric_limits<int>::max() })
    {
        OndrelProcessor processor;
        processor.setOversampling (16);
        processor.prepareToPlay (48000.0, maximum);
        ASSERT_EQ (blockSizedMemory (processor), expected) << maximum;
        ASSERT_EQ (processor.getLatencySamples(), reference.getLatencySamples()) << maximum;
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

        const auto input = makeNoise (2, 4096);
        auto output = input;
        processInBlocks (processor, output, 512);

        // After the 441-sample glide the dry copy lags by exactly the reported latency, the one
        // a processor prepared with this factor reports.
        const auto latency = processor.getLatencySamples();
        EXPECT_EQ (latency, testsupport::latencyAFreshProcessorReports (factor)) << factor;
        EXPECT_GT (latency, 30) << factor;
        EXPECT_EQ (countDifferences (output, input, 1024, latency), 0) << factor;
    }
}

TEST (AudioRoad, OversampledWetPathComesAsLateAsReported)
{
    // Without oversampling the wet path's own delay is its sound (the phase of the wire's
    // filters), which no host compensates. With oversampling the wet path comes out later than
    // that by the latency the host is told, to within the half sample a whole number leaves:
    // measured at each tone from its phase against the same path without oversampling. Across
    // the wire's band that delay spreads by about a tenth of a sample; the middle tone is held
    // to the half sample. The dry copy (Mix 0) waits exactly the latency, so the halves of a mix
    // meet within half a sample of where they meet without oversampling: a mix shows no comb
    // from a whole sample between them.
    constexpr double middleTone = 1100.0;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        int noLatency = 0;
        const auto input = probeSignal (rate);
        const auto plainWet = renderProbe (rate, 1, 1.0f, noLatency);
        ASSERT_EQ (noLatency, 0);

        for (const int factor : { 2, 4, 8, 16 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz at " << factor << "x");
            int latency = 0;
            const auto wet = renderProbe (rate, factor, 1.0f, latency);
            const auto dry = renderProbe (rate, factor, 0.0f, latency);
            ASSERT_GT (latency, 30);

            for (const auto hz : probeTones)
            {
                SCOPED_TRACE (testing::Message() << hz << " Hz");
                // A hundredth of a sample for the measurement.
                EXPECT_NEAR (toneDelay (wet, plainWet, hz, rate, latency), latency, hz == middleTone ? 0.51 : 0.61);
                EXPECT_NEAR (toneDelay (dry, input, hz, rate, latency), latency, 0.001);
            }
        }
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
    EXPECT_EQ (OndrelProcessorProbe::workBufferSamples (processor), 128) << "buffers keep their prepared size";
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

TEST (AudioRoad, HostTempoRules)
{
    // The echo synced to 1/4 comes back one beat after the impulse: the beat shows the tempo
    // the processor took from the host.
    enum class Then { keep, noPosition, noPlayHead };
    struct Case
    {
        const char* description;
        std::optional<double> hostBpm; // none: the host gives a position without a tempo
        Then then;
        double heardBpm;
    };
    const Case cases[] = {
        { "the host's tempo", 98.0, Then::keep, 98.0 },
        { "a negative tempo counts as 120 bpm", -5.0, Then::keep, 120.0 },
        { "no tempo reads 120 bpm", std::nullopt, Then::keep, 120.0 },
        { "no position keeps the last tempo", 98.0, Then::noPosition, 98.0 },
        { "no play head keeps the last tempo", 98.0, Then::noPlayHead, 98.0 },
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    const auto quarter = parameterTexts::echoValueForDivision (7);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        OndrelProcessor processor;
        processor.setRandomSeed (testsupport::fixedSeed);
        makeSingleEcho (processor, true, quarter);
        ASSERT_EQ (processor.params.echoTime->getCurrentValueAsText(), "1/4");
        processor.prepareToPlay (rate, blockSize);

        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        if (c.hostBpm)
            info.setBpm (*c.hostBpm);
        ScriptedPlayHead playHead;
        playHead.position = info;
        processor.setPlayHead (&playHead);

        // The tempo is taken in the first blocks, the host falls silent before the impulse.
        const auto distance = echoDistance (processor, 9600, 12000, 30000, blockSize, [&] (int start)
        {
            if (start != 4800)
                return;
            if (c.then == Then::noPosition)
                playHead.position = {};
            else if (c.then == Then::noPlayHead)
                processor.setPlayHead (nullptr);
        });
        EXPECT_NEAR (distance, 60.0 / c.heardBpm * rate, 1.0);
    }
}

TEST (AudioRoad, HostTransportRules)
{
    // With "Host Playback" clearing (the default), a start after a stop empties the delays: an
    // echo tail that survives shows the processor never saw the transport stop.
    enum class Pause { stopped, noPosition, noPlayHead };
    struct Case
    {
        const char* description;
        Pause pause;
        bool cleared;
    };
    const Case cases[] = {
        { "a stop, then playing again", Pause::stopped, true },
        { "no position: the transport is still playing", Pause::noPosition, false },
        { "no play head counts as stopped", Pause::noPlayHead, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ScriptedPlayHead playHead;
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        playHead.position = info;
        testsupport::EchoTail tail ([&] (OndrelProcessor& p) { p.setPlayHead (&playHead); });
        auto& processor = tail.processor;

        switch (c.pause)
        {
            case Pause::stopped:
                info.setIsPlaying (false);
                playHead.position = info;
                break;
            case Pause::noPosition:
                playHead.position = {};
                break;
            case Pause::noPlayHead:
                processor.setPlayHead (nullptr);
                break;
        }
        tail.playSilence (0.02);

        info.setIsPlaying (true);
        playHead.position = info;
        processor.setPlayHead (&playHead);

        tail.expectTailCleared (c.cleared);
    }
}

TEST (AudioRoad, ProcessorsOfOneSeedSoundTheSameWheneverTheyAreMade)
{
    // The loops are the process's, decoded once in the background, and a player starts its
    // loop at its seeded random point only when the loop is decoded by its prepare. The test
    // program decodes them before its first test, so that no render depends on how far the
    // decoding had come: a processor prepared at once already plays every loop.
    const auto render = []
    {
        OndrelProcessor processor;
        processor.setRandomSeed (testsupport::fixedSeed);
        processor.prepareToPlay (48000.0, 512);
        EXPECT_TRUE (OndrelProcessorProbe::everyLoopIsInPlace (processor));
        auto audio = makeNoise (2, 4800, 5);
        processInBlocks (processor, audio, 512);
        return audio;
    };

    const auto first = render();
    EXPECT_EQ (countDifferences (render(), first, 0, 0, 0.0f), 0);
}
