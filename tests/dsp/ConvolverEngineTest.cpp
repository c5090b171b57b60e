/*
 * Tests the engine that turns WAV bytes into a response and applies it to a stereo buffer. It
 * reads the file, normalises it, scales it by a level, resamples it to the host rate and picks
 * head and tail partitions from the block size. It then blends dry with convolved audio by a
 * switch smoother's value. makeResponseFile writes a synthetic response as 24-bit WAV and reads it
 * back, so expectations start from the same quantised floats the engine reads. directConvolution,
 * summed in double, is the reference the engine's outputs are measured against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

#include "dsp/ConvolverEngine.h"
#include "support/SwitchSmoother.h"

namespace
{
constexpr double pi = 3.14159265358979323846;

/** A response file in memory, 24-bit WAV like the product's, and the samples a reader gets
    back from it (the float values the engine starts from). */
struct ResponseFile
{
    // bytes go to the engine, and samples are those bytes decoded again, so quantisation to 24
    // bits never counts as an engine error.
    juce::MemoryBlock bytes;
    juce::AudioBuffer<float> samples;
};

// A smooth decay with a tone on top, different per channel: smooth, so that resampling keeps
// its sum of taps closely, and with a large sum, so that the sum shows a wrong scale.
ResponseFile makeResponseFile (int frames, int channels = 1, double rate = 48000.0)
{
    juce::AudioBuffer<float> source (channels, frames);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            source.setSample (channel, i, float (0.5 * std::exp (-5.0 * i / frames)
                                                 + 0.3 * std::exp (-3.0 * i / frames)
                                                       * std::cos (2.0 * pi * i * (150.0 + 100.0 * channel) / rate)));

    ResponseFile file;
    {
        juce::WavAudioFormat wav;
        auto* stream = new juce::MemoryOutputStream (file.bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, (unsigned) channels, 24, {}, 0));
        // Without a writer the stream has no owner and is deleted here; with one, the writer owns
        // it.
        if (writer == nullptr)
        {
            delete stream;
            ADD_FAILURE() << "no WAV writer";
            return file;
        }
        writer->writeFromAudioSampleBuffer (source, 0, frames);
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (file.bytes, false), true));
    file.samples.setSize (channels, frames);
    reader->read (&file.samples, 0, frames, 0, true, true);
    return file;
}

float normalisationGain (const juce::AudioBuffer<float>& samples)
{
    // Energy is summed over the first two channels together, so a stereo file gets one gain for
    // both; a total energy of 4, for example, gives a gain of 0.5.
    double energy = 0.0;
    for (int channel = 0; channel < std::min (2, samples.getNumChannels()); ++channel)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            energy += double (samples.getSample (channel, i) * samples.getSample (channel, i));
    return float (1.0 / std::sqrt (energy));
}

void load (kestrin::ConvolverEngine& engine, const ResponseFile& file, double rate, double block, float level)
{
    engine.loadImpulseResponse (file.bytes.getData(), file.bytes.getSize(), rate, block, level);
}

struct Switch : testsupport::SwitchSmoother
{
    // At this rate a flip sets the ramp's countdown to 480 samples, which the tests below rely on.
    explicit Switch (bool on) : SwitchSmoother (on, 48000.0) {}
};

juce::AudioBuffer<float> noiseBuffer (int samples, unsigned seed, bool sameInBothChannels = false)
{
    // Seeded, so each call with the same seed returns the same noise.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        buffer.setSample (0, i, sample (random));
        // With sameInBothChannels the right channel copies the left, so a test can show that both
        // channels are treated alike.
        buffer.setSample (1, i, sameInBothChannels ? buffer.getSample (0, i) : sample (random));
    }
    return buffer;
}

std::vector<double> directConvolution (const float* input, int length, const float* ir, int taps)
{
    std::vector<double> output ((size_t) length, 0.0);
    // Output is cut to the input's length, and tap k is used only once n reaches it, as for a
    // convolution starting from silence.
    for (int n = 0; n < length; ++n)
        for (int k = 0; k <= std::min (n, taps - 1); ++k)
            output[(size_t) n] += double (ir[k]) * input[n - k];
    return output;
}

double worstError (const float* actual, const std::vector<double>& expected)
{
    double worst = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
        worst = std::max (worst, std::abs (actual[i] - expected[i]));
    return worst;
}
} // namespace

TEST (ConvolverEngine, PassesThroughUntilAUsableResponseIsLoaded)
{
    const auto zeroFrames = makeResponseFile (0);
    auto silent = makeResponseFile (500);
    {
        juce::AudioBuffer<float> quiet (1, 500);
        quiet.clear();
        // Empties the block, so the writer below replaces the tone with 500 zero samples of the
        // same length.
        silent.bytes.reset();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (silent.bytes, false), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (quiet, 0, 500);
    }
    const char garbage[] = "not an audio file at all, just some bytes";
    const auto good = makeResponseFile (300);

    struct Case
    {
        const char* name;
        const void* data;
        size_t size;
        double rate;
    };
    // Each case leaves the engine without a usable response: no load at all, an empty or non-audio
    // buffer, a file with no frames or only silence, or a host rate of 0.
    const Case cases[] = {
        { "nothing loaded", nullptr, 0, 0.0 },
        { "no bytes", good.bytes.getData(), 0, 48000.0 },
        { "not audio", garbage, sizeof (garbage), 48000.0 },
        { "no frames", zeroFrames.bytes.getData(), zeroFrames.bytes.getSize(), 48000.0 },
        { "silent file", silent.bytes.getData(), silent.bytes.getSize(), 48000.0 },
        { "host rate 0", good.bytes.getData(), good.bytes.getSize(), 0.0 },
    };

    for (const auto& c : cases)
    {
        kestrin::ConvolverEngine engine;
        // The nothing-loaded case never calls the loader.
        if (c.data != nullptr)
            engine.loadImpulseResponse (c.data, c.size, c.rate, 512.0, 0.57f);

        Switch mic (false);
        mic.flip (true);
        const auto input = noiseBuffer (512, 1);
        auto buffer = input;
        engine.process (buffer, 512, mic.value);

        // Either no response is ready or the left convolver never got one.
        EXPECT_FALSE (engine.isResponseReady() && engine.getLeftConvolver()->isInitialised()) << c.name;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << c.name;
        // Right after the flip the countdown reads 480, and passing audio through unchanged must
        // not consume it.
        EXPECT_EQ (mic.value.countdown, 480) << c.name << ": the switch's ramp must not move";
    }
}

TEST (ConvolverEngine, AtTheFileRateTheResponseIsTheNormalisedFileTimesLevelTwoSamplesLate)
{
    const auto file = makeResponseFile (3050);
    const float level = 0.57f;
    const float gain = normalisationGain (file.samples);

    kestrin::ConvolverEngine engine;
    load (engine, file, 48000.0, 512.0, level);
    // A copy, since the second load replaces the engine's own buffer.
    const auto first = engine.getRenderedResponse();
    load (engine, file, 48000.0, 512.0, level);
    const auto& rendered = engine.getRenderedResponse();

    ASSERT_TRUE (engine.isResponseReady());
    ASSERT_EQ (rendered.getNumChannels(), 1);
    ASSERT_EQ (rendered.getNumSamples(), 3050);

    // The 5-point Lagrange interpolator lags by two samples; at a ratio of 1 it reads whole
    // samples, so what is left is float rounding.
    EXPECT_EQ (rendered.getSample (0, 0), 0.0f);
    EXPECT_EQ (rendered.getSample (0, 1), 0.0f);
    // Tap i is file sample i - 2 times gain and level, so tap 2 is built from the file's sample 0.
    for (int i = 2; i < 3050; ++i)
    {
        const float expected = file.samples.getSample (0, i - 2) * gain * level;
        // A relative bound plus a tiny absolute floor, so taps near zero are not held to an
        // impossible relative error.
        ASSERT_NEAR (rendered.getSample (0, i), expected, 1.0e-6f * std::abs (expected) + 1.0e-9f) << "tap " << i;
        // Bit-identical to the first load, so gain and level are not applied twice to an already
        // scaled response.
        ASSERT_EQ (rendered.getSample (0, i), first.getSample (0, i)) << "a second load must start from the file again";
    }
}

TEST (ConvolverEngine, ResamplingToTheHostRateKeepsLengthRuleAndLoudness)
{
    struct Case
    {
        int frames;
        double hostRate;
        int expectedLength;
    };
    // Lengths are the frame count times the host rate over 48000, rounded up: 3050 × 44100 / 48000
    // = 2802.19 gives 2803, 1977 × 0.91875 = 1816.37 gives 1817, and 96000 and 192000 give the
    // exact multiples 6100 and 7908.
    const Case cases[] = { { 3050, 44100.0, 2803 }, { 1977, 44100.0, 1817 }, { 3050, 96000.0, 6100 }, { 1977, 192000.0, 7908 } };

    for (const auto& c : cases)
    {
        const auto file = makeResponseFile (c.frames);
        kestrin::ConvolverEngine engine;
        load (engine, file, c.hostRate, 256.0, 0.26f);

        const auto& rendered = engine.getRenderedResponse();
        ASSERT_EQ (rendered.getNumSamples(), c.expectedLength) << c.frames << " frames at " << c.hostRate;

        // Scaling by the rate ratio keeps the sum of taps, the response's gain at low
        // frequencies, whatever the number of taps per second.
        double fileSum = 0.0, renderedSum = 0.0;
        for (int i = 0; i < c.frames; ++i)
            fileSum += file.samples.getSample (0, i);
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            renderedSum += rendered.getSample (0, i);

        // The sum should match the file's sum times the same normalisation gain and the level
        // 0.26, within 0.2 percent for resampling error.
        const double expected = fileSum * normalisationGain (file.samples) * 0.26;
        EXPECT_NEAR (renderedSum, expected, 2.0e-3 * std::abs (expected)) << c.frames << " frames at " << c.hostRate;
    }
}

TEST (ConvolverEngine, BlockSizeSetsPartitionsAndWetBufferAndEveryBlockIsConvolvedWhole)
{
    struct Case
    {
        double block;
        int head, tail, wetBuffer;
    };
    // Per the table, the head is a valid block rounded up to a power of two: 100.7 gives 128 and
    // 5000 gives 8192. Blocks of 0 or 1 give 1, negative or NaN blocks give 128, and the head
    // stops at 65536. The tail is twice the head but not below 8192. The wet buffer is 4096 up to
    // a block of 4096 and one more than the block above that, 65537 at most.
    const Case cases[] = {
        { -5.0, 128, 8192, 4096 },
        { std::numeric_limits<double>::quiet_NaN(), 128, 8192, 4096 },
        { 0.0, 1, 8192, 4096 },
        { 1.0, 1, 8192, 4096 },
        { 100.7, 128, 8192, 4096 },
        { 512.0, 512, 8192, 4096 },
        { 4096.0, 4096, 8192, 4096 },
        { 4097.0, 8192, 16384, 4098 },
        { 5000.0, 8192, 16384, 5001 },
        { 1.0e9, 65536, 131072, 65537 },
    };

    const auto file = makeResponseFile (300);

    for (const auto& c : cases)
    {
        kestrin::ConvolverEngine engine;
        load (engine, file, 48000.0, c.block, 1.0f);

        EXPECT_EQ (engine.getHeadSize(), c.head) << "block " << c.block;
        EXPECT_EQ (engine.getTailSize(), c.tail) << "block " << c.block;
        EXPECT_EQ (engine.getWetBufferSize(), c.wetBuffer) << "block " << c.block;
        ASSERT_TRUE (engine.getLeftConvolver()->isInitialised());
        EXPECT_EQ (engine.getLeftConvolver()->getHeadBlockSize(), c.head);

        // One host block (longer than the wet buffer for the absurd size) comes out as the
        // full convolution of each channel.
        const int samples = c.block > 70000.0 ? 70000 : std::max (1, int (std::isnan (c.block) ? 256 : c.block));
        const auto input = noiseBuffer (samples, 3);
        auto buffer = input;
        Switch speaker (true);
        engine.process (buffer, samples, speaker.value);

        const auto& ir = engine.getRenderedResponse();
        for (int channel = 0; channel < 2; ++channel)
        {
            // The file is mono, so its one rendered channel is the reference for both input
            // channels.
            const auto expected = directConvolution (input.getReadPointer (channel), samples, ir.getReadPointer (0), ir.getNumSamples());
            EXPECT_LT (worstError (buffer.getReadPointer (channel), expected), 1.0e-5) << "block " << c.block << " channel " << channel;
        }
    }
}

TEST (ConvolverEngine, SwitchBlendsFromDryToConvolvedOverItsRamp)
{
    const auto file = makeResponseFile (1977);
    kestrin::ConvolverEngine engine;
    load (engine, file, 48000.0, 64.0, 0.57f);
    const auto& ir = engine.getRenderedResponse();

    Switch mic (false);
    const auto input = noiseBuffer (2048, 9, true);
    auto buffer = input;

    // Off and settled: the dry signal exactly, although both convolvers run.
    for (int start = 0; start < 1024; start += 64)
    {
        // This buffer refers to the channel data at offset start without copying, so the engine
        // writes into buffer in place, 64 samples at a time.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 64);
        engine.process (block, 64, mic.value);
    }
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;

    // On: a 480-sample ramp towards the convolution, the same weight on both channels.
    mic.flip (true);
    for (int start = 1024; start < 2048; start += 64)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 64);
        engine.process (block, 64, mic.value);
    }

    // Convolved over all 2048 samples, since the convolvers kept running through the off part and
    // their state holds those samples.
    const auto wet = directConvolution (input.getReadPointer (0), 2048, ir.getReadPointer (0), ir.getNumSamples());
    for (int i = 1024; i < 2048; ++i)
    {
        // The weight climbs by 1/480 per sample: it is 1/480 at i = 1024 and reaches 1 at i =
        // 1503.
        const double weight = std::min (1.0, (i - 1023) / 480.0);
        const double expected = input.getSample (0, i) + (wet[(size_t) i] - input.getSample (0, i)) * weight;
        ASSERT_NEAR (buffer.getSample (0, i), expected, 1.0e-5) << i;
        // The inputs are equal per channel, so the outputs must match exactly.
        ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "a mono file treats equal channels alike, " << i;
    }
}

TEST (ConvolverEngine, StereoFileNormalisesBothChannelsTogetherAndConvolvesEachWithItsOwn)
{
    const auto file = makeResponseFile (800, 2);
    // One gain from the energy of both channels together.
    const float gain = normalisationGain (file.samples);

    kestrin::ConvolverEngine engine;
    load (engine, file, 48000.0, 128.0, 1.0f);
    const auto& rendered = engine.getRenderedResponse();
    ASSERT_EQ (rendered.getNumChannels(), 2);

    // Each channel matches its own file channel two samples late, scaled by the shared gain at
    // level 1.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 2; i < 800; ++i)
            ASSERT_NEAR (rendered.getSample (channel, i), file.samples.getSample (channel, i - 2) * gain, 1.0e-6f);

    const auto input = noiseBuffer (1000, 4, true);
    auto buffer = input;
    Switch speaker (true);
    // Both channels get the same input, so each output matching its own channel's convolution
    // shows that each channel uses its own response.
    engine.process (buffer, 1000, speaker.value);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto expected = directConvolution (input.getReadPointer (channel), 1000, rendered.getReadPointer (channel), 800);
        EXPECT_LT (worstError (buffer.getReadPointer (channel), expected), 1.0e-5) << "channel " << channel;
    }
}
