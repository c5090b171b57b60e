// The whole chain against committed reference renders: a fixed input through a few settings at
// 1x, 4x and 16x oversampling, every random source seeded, the loops decoded before the first
// block. A faster implementation must leave these renders as they are, or within the bound it
// states; when the sound is meant to change, the references are made again:
//
//   ONDREL_REGENERATE_GOLDEN=1 build/tests/ondrel-tests --gtest_filter='GoldenRender*'
//
// Regeneration renders with reference precision (the exact paths of every unit), so the files
// always hold the exact sound.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dsp/LoopLibrary.h"
#include "dsp/ReferencePrecision.h"
#include "support/ProcessorFixture.h"

namespace
{
constexpr double goldenRate = 48000.0;
constexpr int goldenBlock = 512;
constexpr int goldenLength = 48000;
constexpr juce::int64 goldenSeed = 20240611;

/** The widest difference a render may show against its reference. The convolvers' single-
    precision transform stays within a few float steps of the double one (see FloatFFT); through
    the gains, filters and saturation of the chain that is below 6e-7 in these renders, and the
    bound held here is 2^-19 (-114 dB). Exact changes leave the renders as they are. */
constexpr double renderTolerance = 1.0 / 524288.0;

struct Automation
{
    double seconds;
    const char* parameterId;
    float normalisedValue;
};

struct Setting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
    std::vector<Automation> automation;
};

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> table {
        { "defaults", {}, {} },
        // The busy setting of the performance benchmarks.
        { "busy",
          { { "WowFlutter", 0.8f }, { "Drops", 0.7f }, { "Clicks", 0.7f }, { "EchoBypass", 1.0f }, { "Routing", 1.0f },
            { "EchoFeedback", 0.5f }, { "Mic", 1.0f }, { "Speaker", 1.0f } },
          {} },
        // Everything at its top: every noise source, the synced echo at full feedback, the loop,
        // mono, soft clip and a hot input.
        { "everything",
          { { "WowFlutter", 1.0f }, { "Drops", 1.0f }, { "Clicks", 1.0f }, { "Hiss", 1.0f }, { "Motor", 1.0f },
            { "NoiseEnv", 1.0f }, { "EchoBypass", 1.0f }, { "EchoSync", 1.0f }, { "EchoTime", 0.6f },
            { "EchoFeedback", 1.0f }, { "EchoLevel", 1.0f }, { "EchoWetOnly", 1.0f }, { "Routing", 1.0f },
            { "Mic", 1.0f }, { "Speaker", 1.0f }, { "Input", 1.0f }, { "TiltEQ", 1.0f }, { "DA61Funk", 1.0f },
            { "Mono", 1.0f }, { "SoftClip", 1.0f } },
          {} },
        // No wander and no noise, the shortest echo with clean routing, a part mix, and the
        // tape stopped and started again along the way.
        { "still",
          { { "WowFlutter", 0.0f }, { "Drops", 0.0f }, { "Clicks", 0.0f }, { "Hiss", 0.0f }, { "Motor", 0.0f },
            { "EchoBypass", 1.0f }, { "EchoTime", 0.0f }, { "EchoFeedback", 0.9f }, { "Mix", 0.35f },
            { "TiltEQ", 0.0f }, { "Output", 0.3f }, { "RecStopSpeed", 0.2f } },
          { { 0.3, "RecStop", 1.0f }, { 0.6, "RecStop", 0.0f }, { 0.75, "Mic", 1.0f } } },
    };
    return table;
}

/** Tones, bursts of noise, silence and a loud stretch, made with exact arithmetic only (no
    library sine), so the input is the same on every machine. */
juce::AudioBuffer<float> goldenInput()
{
    juce::AudioBuffer<float> input (2, goldenLength);
    juce::Random noise (7);

    for (int i = 0; i < goldenLength; ++i)
    {
        // Triangles of 220 and 330 Hz.
        const auto triangle = [i] (int period)
        {
            const auto phase = static_cast<float> (i % period) / static_cast<float> (period);
            return 4.0f * std::abs (phase - 0.5f) - 1.0f;
        };

        float left = 0.0f, right = 0.0f;
        if (i < 12000)
        {
            left = 0.25f * triangle (218) + 0.05f * triangle (145);
            right = 0.2f * triangle (145);
        }
        else if (i < 24000)
        {
            const auto envelope = 1.0f - static_cast<float> (i % 3000) / 3000.0f;
            left = 0.5f * envelope * (noise.nextFloat() - 0.5f);
            right = 0.5f * envelope * (noise.nextFloat() - 0.5f);
        }
        else if (i < 30000)
        {
            // Silence: the tails of the echo and the wire, and no clicks on it.
        }
        else
        {
            left = 0.9f * triangle (109) + 0.05f * (noise.nextFloat() - 0.5f);
            right = -0.8f * triangle (73);
        }

        input.setSample (0, i, left);
        input.setSample (1, i, right);
    }

    return input;
}

void setById (OndrelProcessor& processor, const char* parameterId, float normalisedValue)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->getParameterID() == parameterId)
        {
            parameter->setValueNotifyingHost (normalisedValue);
            return;
        }

    ADD_FAILURE() << "no parameter " << parameterId;
}

juce::AudioBuffer<float> render (const Setting& setting, int factor)
{
    OndrelProcessor processor;
    for (const auto& [parameterId, value] : setting.values)
        setById (processor, parameterId, value);

    processor.setRandomSeed (goldenSeed);
    // The loops sound from the first block, not from whenever their decoding happens to end.
    EXPECT_TRUE (kestrin::LoopLibrary::getInstance()->waitUntilDecoded (20000));
    processor.setOversampling (factor);
    processor.prepareToPlay (goldenRate, goldenBlock);

    auto audio = goldenInput();
    juce::MidiBuffer midi;
    for (int start = 0; start < goldenLength; start += goldenBlock)
    {
        for (const auto& change : setting.automation)
            if (const auto at = static_cast<int> (change.seconds * goldenRate); at >= start && at < start + goldenBlock)
                setById (processor, change.parameterId, change.normalisedValue);

        const auto length = std::min (goldenBlock, goldenLength - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
    }

    return audio;
}

juce::File referenceFile (const Setting& setting, int factor)
{
    return juce::File (ONDREL_GOLDEN_DIR).getChildFile (juce::String (setting.name) + "-" + juce::String (factor) + "x.wav");
}

void writeReference (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), goldenRate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readReference (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

bool regenerating()
{
    const auto* flag = std::getenv ("ONDREL_REGENERATE_GOLDEN");
    return flag != nullptr && std::string (flag) == "1";
}

struct Comparison
{
    double worst = 0.0;
    int worstIndex = 0;
    int differing = 0;
};

Comparison compare (const juce::AudioBuffer<float>& rendered, const juce::AudioBuffer<float>& reference)
{
    Comparison result;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < goldenLength; ++i)
        {
            const auto expected = reference.getSample (channel, i);
            const auto actual = rendered.getSample (channel, i);
            const auto difference = std::abs (static_cast<double> (actual) - expected);
            result.differing += actual != expected ? 1 : 0;
            if (! (difference <= result.worst))
            {
                result.worst = difference;
                result.worstIndex = i;
            }
        }

    return result;
}

/** Renders every setting at every factor with the given precision and hands each render with
    its reference to the check (or, regenerating, writes it as the new reference). */
/** The process-wide precision switch for a scope: off again however the scope is left (an
    assertion returns early), so no later test in the process renders with it. */
struct ScopedReferencePrecision
{
    explicit ScopedReferencePrecision (bool exact) noexcept { kestrin::setReferencePrecision (exact); }
    ~ScopedReferencePrecision() { kestrin::setReferencePrecision (false); }
};

template <typename Check>
void renderEverySetting (bool referencePrecision, bool regenerate, Check&& check)
{
    const ScopedReferencePrecision precision (referencePrecision);

    for (const auto& setting : settings())
        for (const int factor : { 1, 4, 16 })
        {
            SCOPED_TRACE (testing::Message() << setting.name << " at " << factor << "x");
            const auto file = referenceFile (setting, factor);
            const auto rendered = render (setting, factor);

            if (regenerate)
            {
                writeReference (file, rendered);
                continue;
            }

            const auto reference = readReference (file);
            ASSERT_EQ (reference.getNumChannels(), 2) << "missing or unreadable: " << file.getFullPathName();
            ASSERT_EQ (reference.getNumSamples(), goldenLength);

            // The render must carry sound, or a silent chain would pass against silent files.
            EXPECT_GT (rendered.getMagnitude (0, goldenLength), 0.01f);

            check (setting, factor, compare (rendered, reference));
        }
}
} // namespace

TEST (GoldenRender, TheChainSoundsAsItsReferences)
{
    renderEverySetting (regenerating(), regenerating(), [] (const Setting& setting, int factor, const Comparison& result)
    {
        EXPECT_LE (result.worst, renderTolerance) << "worst at sample " << result.worstIndex;
        if (result.differing > 0)
            std::cout << "[ golden   ] " << setting.name << " at " << factor << "x: " << result.differing
                      << " samples differ from the reference, by at most " << result.worst << "\n";
    });
}

TEST (GoldenRender, WithReferencePrecisionTheChainGivesItsReferencesBitForBit)
{
    // The references were made with every exact path, so an exact change to any unit leaves
    // these renders as they are to the last bit, which the tolerance above cannot tell.
    if (regenerating())
        GTEST_SKIP() << "the references are being made";

#if ! defined(__GLIBC__)
    // The chain calls the C library's tanh and exp, whose last bit differs between libraries;
    // the references come from glibc. Elsewhere the comparison within the bound above holds.
    GTEST_SKIP() << "the references were rendered with glibc's maths, which rounds tanh and exp "
                    "differently in the last bit from this C library";
#endif

    renderEverySetting (true, false, [] (const Setting&, int, const Comparison& result)
    {
        EXPECT_EQ (result.differing, 0) << "first worst at sample " << result.worstIndex << ", by " << result.worst;
    });
}
