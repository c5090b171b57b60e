// Drives the processor the way real hosts do: odd block sizes, odd rates, repeated prepares,
// state before prepare, broken input, and parameter and state traffic from other threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "dsp/LoopLibrary.h"
#include "support/ProcessorFixture.h"
#include "support/SameBits.h"

using testsupport::makeNoise;
using testsupport::setParameter;
using testsupport::toneLevelDb;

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
        start += length;
    }
    return audio;
}
} // namespace

TEST (HostRobustness, BlockSizes)
{
    // Every stage on and every random source seeded: however the host cuts the audio into
    // blocks, the same sound comes out, with nothing added or lost at the block edges.
    const auto render = [] (const std::vector<int>& pattern)
    {
        OndrelProcessor processor;
        makeBusy (processor);
        processor.setRandomSeed (21);
        EXPECT_TRUE (kestrin::LoopLibrary::getInstance()->waitUntilDecoded (20000));
        processor.prepareToPlay (48000.0, 512);
        return run (processor, 6000, pattern);
    };

    const auto reference = render ({ 512 });
    ASSERT_TRUE (allFinite (reference));
    EXPECT_GT (testsupport::levelDb (reference, 3000, 3000), -50.0) << "the busy chain is heard";

    const std::vector<std::vector<int>> patterns = { { 0, 1, 7 }, { 1 }, { 7 }, { 511 }, { 13, 512, 0, 300, 1, 256 } };
    for (const auto& pattern : patterns)
    {
        const auto output = render (pattern);
        float largestDifference = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                largestDifference = std::max (largestDifference, std::abs (output.getSample (channel, i) - reference.getSample (channel, i)));
        EXPECT_LT (largestDifference, 1.0e-4f) << "first block size " << pattern.front();
    }

    // A block longer than the host announced goes through in pieces of the announced length
    // (HugeHostBlocksSoundAsTheirPieces checks the sound); here it only keeps the sound going.
    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    makeBusy (processor);
    processor.prepareToPlay (48000.0, 512);
    const auto output = run (processor, 6000, { 2000 });
    EXPECT_TRUE (allFinite (output));
    EXPECT_GT (testsupport::levelDb (output, 3000, 3000), -50.0);
}

TEST (HostRobustness, HugeHostBlocksSoundAsTheirPieces)
{
    // A host block longer than the prepared block (the host's maximum, but never more than the
    // internal block) goes through in pieces of that length. Identical here means: every
    // sample, bit for bit, is what the same audio gives as consecutive host blocks of that
    // length (the last one shorter), fed to a processor prepared for that length, with the
    // same seeds and nothing changed between the blocks. What a host gives once a block (the
    // transport, the parameters' targets, the bypass) is then the same for both.
    constexpr int piece = OndrelProcessor::largestInternalBlock;
    struct Case { int announcedMaximum; int factor; int hostBlock; };
    const Case cases[] = {
        { 1 << 27, 1, 3 * piece + 1000 },
        { 1 << 27, 16, 2 * piece + 7 },
        { 65536, 4, 65536 },
        { 512, 2, 5000 }, // longer than the host announced
    };

    const auto render = [] (int maximum, int factor, int length, int blockLength)
    {
        OndrelProcessor processor;
        // The loops are decoded before anything prepares: a player takes its random start only
        // once its loop is there, so every render draws the same starts.
        EXPECT_TRUE (kestrin::LoopLibrary::getInstance()->waitUntilDecoded (20000));
        makeBusy (processor);
        processor.setRandomSeed (21);
        processor.setOversampling (factor);
        processor.prepareToPlay (48000.0, maximum);
        return run (processor, length, { blockLength });
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "maximum " << c.announcedMaximum << " at " << c.factor << "x");
        const auto pieceLength = std::min (c.announcedMaximum, piece);
        const auto inOneBlock = render (c.announcedMaximum, c.factor, c.hostBlock, c.hostBlock);
        const auto inPieces = render (pieceLength, c.factor, c.hostBlock, pieceLength);
        ASSERT_GT (testsupport::levelDb (inPieces, 0, c.hostBlock), -50.0) << "the busy chain is heard";

        int differences = 0;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < c.hostBlock; ++i)
                if (! testsupport::sameBits (inOneBlock.getSample (channel, i), inPieces.getSample (channel, i)))
                    ++differences;
        EXPECT_EQ (differences, 0);
    }
}

TEST (HostRobustness, SampleRatesAndRepeatedPrepares)
{
    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    makeBusy (processor);
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        processor.prepareToPlay (rate, 256);
        const auto output = run (processor, 2048, { 256 });
        EXPECT_TRUE (allFinite (output)) << rate;
        EXPECT_FALSE (containsDenormals (output)) << rate;
    }
}

TEST (HostRobustness, OversamplingAtEveryFactorSoundsTheSameLater)
{
    // With no wander and no noise a quiet tone comes out of the wire path at every factor at the
    // level of the plain path, later by the latency the host is told (to within the sample that
    // rounding the filters' latency leaves).
    constexpr double tone = 997.0, rate = 44100.0;
    const auto render = [] (int factor, int& latency)
    {
        OndrelProcessor processor;
        for (auto* parameter : { processor.params.wowFlutter, processor.params.drops, processor.params.clicks,
                                 processor.params.hiss, processor.params.motor })
            setParameter (parameter, 0.0f);
        processor.setRandomSeed (21);
        processor.setOversampling (factor);
        processor.prepareToPlay (rate, 128);
        auto audio = testsupport::makeSignal (2, 8192, [] (int, int i)
        {
            return 0.02f * (float) std::sin (juce::MathConstants<double>::twoPi * tone * i / rate);
        });
        juce::MidiBuffer midi;
        for (int start = 0, block = 0; start < audio.getNumSamples(); ++block)
        {
            const auto length = juce::jmin (block % 2 == 0 ? 128 : 77, audio.getNumSamples() - start);
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, length);
            processor.processBlock (part, midi);
            start += length;
        }
        latency = processor.getLatencySamples();
        return audio;
    };

    int plainLatency = 0;
    const auto plain = render (1, plainLatency);
    EXPECT_EQ (plainLatency, 0);
    for (int factor : { 2, 4, 8, 16 })
    {
        SCOPED_TRACE (juce::String (factor) + "x");
        int latency = 0;
        const auto output = render (factor, latency);
        ASSERT_TRUE (allFinite (output));
        EXPECT_GT (latency, 0);

        // The best match with the plain output, searched from no delay to half a period
        // of the tone past the latency, so that only one alignment of the tone qualifies.
        const auto periodSamples = rate / tone;
        const auto correlation = [&] (int lag)
        {
            double sum = 0.0;
            for (int i = 4096; i < output.getNumSamples(); ++i)
                sum += (double) output.getSample (0, i) * plain.getSample (0, i - lag);
            return sum;
        };
        int bestLag = 0;
        for (int lag = 1; lag < latency + (int) (periodSamples / 2); ++lag)
            if (correlation (lag) > correlation (bestLag))
                bestLag = lag;
        EXPECT_GE (bestLag, latency);
        EXPECT_LE (bestLag, latency + 1);

        const auto levelChange = toneLevelDb (output, 0, tone, rate, 4096, 4096) - toneLevelDb (plain, 0, tone, rate, 4096, 4096);
        EXPECT_NEAR (levelChange, 0.0, 0.25);
    }

    // Every stage on, at every factor: the sound goes on.
    for (double hostRate : { 44100.0, 192000.0 })
    {
        for (int factor : { 1, 2, 4, 8, 16 })
        {
            OndrelProcessor processor;
            processor.setRandomSeed (testsupport::fixedSeed);
            makeBusy (processor);
            processor.setOversampling (factor);
            processor.prepareToPlay (hostRate, 128);
            const auto output = run (processor, 4096, { 128, 1, 77 });
            EXPECT_TRUE (allFinite (output)) << hostRate << " Hz at " << factor << "x";
            EXPECT_GT (testsupport::levelDb (output, 2048, 2048), -50.0) << hostRate << " Hz at " << factor << "x";
        }
    }
}

TEST (HostRobustness, StateRestoredBeforePrepare)
{
    OndrelProcessor source;
    source.setRandomSeed (testsupport::fixedSeed);
    makeBusy (source);
    source.setOversampling (4);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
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
        processor.setRandomSeed (testsupport::fixedSeed);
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
    processor.setRandomSeed (testsupport::fixedSeed);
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

TEST (HostRobustness, TapePlaceToggledWhilePlayingActsOncePerBlock)
{
    // The tape stands at "Stop" and Mix is 1, so wherever the tape acts, before the meter or on
    // the whole output, every block comes out silent. The options menu may move the tape while a
    // block runs: a block that saw the tape in both places would run it twice, one that saw it in
    // neither would let the input through. A thread flips the option as fast as it can for the
    // whole render, so a block that reads it twice meets a flip between the readings often.
    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    for (auto* parameter : { processor.params.hiss, processor.params.motor, processor.params.clicks,
                             processor.params.drops, processor.params.wowFlutter })
        setParameter (parameter, 0.0f);
    setParameter (processor.params.recStop, 1.0f);
    processor.prepareToPlay (48000.0, 2048);

    std::atomic<bool> rendering { true };
    std::thread menu ([&]
    {
        for (bool onOutput = true; rendering; onOutput = ! onOutput)
            processor.setStartStopOnOutput (onOutput);
    });

    int soundingBlocks = 0;
    juce::MidiBuffer midi;
    for (int block = 0; block < 300; ++block)
    {
        auto audio = makeNoise (2, 2048, block);
        processor.processBlock (audio, midi);
        if (audio.getMagnitude (0, 2048) > 0.0f)
            ++soundingBlocks;
    }

    rendering = false;
    menu.join();
    EXPECT_EQ (soundingBlocks, 0) << "blocks that let the input through a standing tape";
}

TEST (HostRobustness, AHostListenerThatThrowsAtALatencyChangeReachesTheHostsCallAndTheSoundComesBack)
{
    // A host's own listener may throw when it is told of the new latency. The exception is the
    // host's: it comes back out of the call that changed the latency, never ending the process
    // on its way through. The change itself has been made: the processor goes on with the wet
    // effect, neither silent nor passing its input through.
    struct ThrowingLatencyListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                throw std::runtime_error ("latency");
        }
    };

    const auto expectTheWetEffect = [] (OndrelProcessor& processor)
    {
        constexpr int length = 9600, settled = 4800;
        const auto input = makeNoise (2, length, 3);
        const auto output = run (processor, length, { 256 });
        ASSERT_TRUE (allFinite (output));
        EXPECT_GT (testsupport::levelDb (output, settled, length - settled), -50.0) << "not silent";

        auto change = output;
        for (int channel = 0; channel < 2; ++channel)
            change.addFrom (channel, 0, input, channel, 0, length, -1.0f);
        EXPECT_GT (testsupport::levelDb (change, settled, length - settled), testsupport::levelDb (input, settled, length - settled) - 20.0)
            << "not the input passed through";
    };

    ThrowingLatencyListener thrower;
    {
        SCOPED_TRACE ("a preparation");
        OndrelProcessor processor;
        processor.setRandomSeed (testsupport::fixedSeed);
        processor.setOversampling (4);
        processor.prepareToPlay (48000.0, 256);
        ASSERT_GT (processor.getLatencySamples(), 0);

        processor.addListener (&thrower);
        // A rate outside the range passes the input through with no latency.
        EXPECT_THROW (processor.prepareToPlay (1.0e9, 256), std::runtime_error);
        // And back to the oversampled path, whose latency is told again.
        EXPECT_THROW (processor.prepareToPlay (48000.0, 256), std::runtime_error);
        EXPECT_GT (processor.getLatencySamples(), 0);
        expectTheWetEffect (processor);
        processor.removeListener (&thrower);
    }
    {
        SCOPED_TRACE ("an oversampling switch while playing");
        OndrelProcessor processor;
        processor.setRandomSeed (testsupport::fixedSeed);
        processor.prepareToPlay (48000.0, 256);
        run (processor, 4800, { 256 }); // playing: the switch fades the output out first

        processor.addListener (&thrower);
        EXPECT_THROW (processor.setOversampling (4), std::runtime_error);
        EXPECT_GT (processor.getLatencySamples(), 0);
        expectTheWetEffect (processor);
        processor.removeListener (&thrower);
    }
}
