// The knobs and switches as a listener hears them: each change is measured in what comes out of
// the processor, against a render that differs by that change alone.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/LoopLibrary.h"
#include "support/ProcessorFixture.h"

using testsupport::levelDb;
using testsupport::setParameter;
using testsupport::toneLevelDb;

namespace
{
constexpr double mappingRate = 48000.0;
constexpr int mappingBlockSize = 256;

struct MappingSetting
{
    const char* parameterId;
    float normalisedValue;
};

struct Change
{
    double seconds;
    MappingSetting setting;
};

juce::AudioProcessorParameter* parameterWithId (OndrelProcessor& processor, const char* parameterId)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->getParameterID() == parameterId)
            return parameter;

    ADD_FAILURE() << "no parameter " << parameterId;
    return nullptr;
}

/** The audio through a processor with no wander and no noise, every random source seeded, so
    that two renders differ only by what a test sets; changes apply at the block they fall in. */
juce::AudioBuffer<float> render (const std::vector<MappingSetting>& settings, juce::AudioBuffer<float> audio,
                                 const std::vector<Change>& changes = {})
{
    OndrelProcessor processor;
    const MappingSetting quiet[] = { { "WowFlutter", 0.0f }, { "Drops", 0.0f }, { "Clicks", 0.0f }, { "Hiss", 0.0f }, { "Motor", 0.0f } };
    for (const auto& setting : quiet)
        setParameter (parameterWithId (processor, setting.parameterId), setting.normalisedValue);
    for (const auto& setting : settings)
        setParameter (parameterWithId (processor, setting.parameterId), setting.normalisedValue);

    processor.setRandomSeed (17);
    EXPECT_TRUE (kestrin::LoopLibrary::getInstance()->waitUntilDecoded (20000));
    processor.prepareToPlay (mappingRate, mappingBlockSize);

    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += mappingBlockSize)
    {
        for (const auto& change : changes)
            if (const auto at = (int) (change.seconds * mappingRate); at >= start && at < start + mappingBlockSize)
                setParameter (parameterWithId (processor, change.setting.parameterId), change.setting.normalisedValue);

        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (mappingBlockSize, audio.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return audio;
}

/** Half a second of sines of the given frequencies and amplitude, on both channels. */
juce::AudioBuffer<float> tones (const std::vector<double>& frequencies, double amplitude)
{
    return testsupport::makeSignal (2, (int) (0.5 * mappingRate), [&] (int, int i)
    {
        double sum = 0.0;
        for (const auto frequency : frequencies)
            sum += amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / mappingRate);
        return (float) sum;
    });
}

/** Twenty milliseconds of noise, then silence. */
juce::AudioBuffer<float> burst (double seconds)
{
    juce::Random random (4);
    return testsupport::makeSignal (2, (int) (seconds * mappingRate), [&] (int, int i)
    {
        return i < (int) (0.02 * mappingRate) ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f;
    });
}

/** The Echo Time knob's value for a free-running loop time. */
float echoTimeFor (double seconds)
{
    return (float) ((seconds - 0.001) / 0.999);
}
} // namespace

TEST (ParameterMapping, EchoTimeAtTheBottomIsOneMillisecond)
{
    // An impulse through the echo alone ("Echo Wet Only", no feedback) comes out one loop time
    // later than through the processor with the echo off. The bottom of the knob is exactly
    // 1 ms; synced, its top is 2/1: eight beats of the 120 bpm that stands in for a host
    // without a tempo.
    struct Case
    {
        const char* name;
        std::vector<MappingSetting> settings;
        double seconds;
    };
    const Case cases[] = {
        { "free, bottom of the knob", { { "EchoTime", 0.0f } }, 0.001 },
        { "synced, top of the knob", { { "EchoSync", 1.0f }, { "EchoTime", 1.0f } }, 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto impulseAt = (int) (0.1 * mappingRate);
        const auto impulse = testsupport::makeSignal (2, impulseAt + (int) ((c.seconds + 0.05) * mappingRate),
                                                      [impulseAt] (int, int i) { return i == impulseAt ? 0.1f : 0.0f; });

        auto echoAlone = c.settings;
        echoAlone.insert (echoAlone.end(), { { "EchoBypass", 1.0f }, { "EchoWetOnly", 1.0f }, { "EchoFeedback", 0.0f } });
        const auto withDirect = render (c.settings, impulse);
        const auto direct = testsupport::peakIndex (withDirect, 0, withDirect.getNumSamples());
        const auto echoOnly = render (echoAlone, impulse);
        const auto repeat = testsupport::peakIndex (echoOnly, 0, echoOnly.getNumSamples());

        EXPECT_NEAR (repeat - direct, c.seconds * mappingRate, 1.0);
    }
}

TEST (ParameterMapping, SwitchesAndKnobsReachTheirUnits)
{
    // Tones at -40 dBFS stay below the compressor and the saturation, so a change of a filter
    // shows as the change of a tone's level (the 14 kHz low-pass takes about 13 dB more off
    // 18 kHz than the open filter); a louder one shows the distortion. The stretch measured
    // holds whole periods of every tone, after the 10 ms ramps have settled.
    struct Case
    {
        const char* what;
        std::vector<MappingSetting> before, after;
        std::vector<double> input;
        double amplitude;
        double measured, reference; // reference 0: the measured tone's own level
        double lowestDb, highestDb; // of the change from before to after
    };
    const Case cases[] = {
        { "Input at its top closes the input filter to 14 kHz", { { "Input", 0.5f } }, { { "Input", 1.0f } }, { 1000.0, 18000.0 }, 0.01, 18000.0, 1000.0, -16.0, -9.0 },
        { "Input below its middle leaves the input filter open", { { "Input", 0.5f } }, { { "Input", 0.2f } }, { 1000.0, 18000.0 }, 0.01, 18000.0, 1000.0, -0.2, 0.2 },
        { "TiltEQ at its top lifts 1500 Hz by 9 dB", { { "TiltEQ", 0.5f } }, { { "TiltEQ", 1.0f } }, { 1500.0 }, 0.01, 1500.0, 0.0, 8.7, 9.3 },
        { "TiltEQ at three quarters lifts 1500 Hz by 4.5 dB", { { "TiltEQ", 0.5f } }, { { "TiltEQ", 0.75f } }, { 1500.0 }, 0.01, 1500.0, 0.0, 4.2, 4.8 },
        { "TiltEQ at its bottom lifts 300 Hz by 9 dB", { { "TiltEQ", 0.5f } }, { { "TiltEQ", 0.0f } }, { 300.0 }, 0.01, 300.0, 0.0, 8.7, 9.3 },
        { "Mic drives the carbon microphone into distortion", { { "Mic", 0.0f } }, { { "Mic", 1.0f } }, { 1000.0 }, 0.3, 3000.0, 1000.0, 6.0, 200.0 },
    };

    const auto start = (int) (0.25 * mappingRate), length = (int) (0.25 * mappingRate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto level = [&] (const std::vector<MappingSetting>& settings)
        {
            const auto output = render (settings, tones (c.input, c.amplitude));
            const auto reference = c.reference > 0.0 ? toneLevelDb (output, 0, c.reference, mappingRate, start, length) : 0.0;
            return toneLevelDb (output, 0, c.measured, mappingRate, start, length) - reference;
        };
        const auto change = level (c.after) - level (c.before);
        EXPECT_GE (change, c.lowestDb);
        EXPECT_LE (change, c.highestDb);
    }
}

TEST (ParameterMapping, StopSilencesTheWireWithinTheRecStopSpeedTime)
{
    // RecStop Speed squared times ten seconds: 0.1414 gives a stop of about 200 ms.
    const auto input = testsupport::makeSignal (2, (int) (1.2 * mappingRate), [] (int, int i)
    {
        return 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / mappingRate);
    });
    const auto output = render ({ { "RecStopSpeed", 0.1414f } }, input, { { 0.4, { "RecStop", 1.0f } } });

    const auto stretch = (int) (0.05 * mappingRate);
    const auto running = levelDb (output, (int) (0.3 * mappingRate), stretch);
    EXPECT_GT (running, -20.0);
    EXPECT_GT (levelDb (output, (int) (0.45 * mappingRate), stretch), running - 10.0) << "still moving after 50 ms";
    EXPECT_LT (levelDb (output, (int) (0.65 * mappingRate), (int) (0.55 * mappingRate)), -120.0) << "silent from 250 ms on";
}

TEST (ParameterMapping, EchoFeedbackAndLevelShapeTheRepeats)
{
    // A burst and 100 ms repeats; window k holds repeat k, behind the wire's own short delay.
    const auto loop = (int) (0.1 * mappingRate);
    const auto repeatDb = [&] (const juce::AudioBuffer<float>& output, int repeat) { return levelDb (output, repeat * loop, loop); };
    const auto echo = [&] (float feedback, float level)
    {
        return render ({ { "EchoBypass", 1.0f }, { "EchoTime", echoTimeFor (0.1) }, { "EchoFeedback", feedback }, { "EchoLevel", level } },
                       burst (1.6));
    };

    const auto none = echo (0.0f, 0.5f);
    EXPECT_GT (repeatDb (none, 1), repeatDb (none, 0) - 6.0) << "one repeat about as loud as the burst";
    EXPECT_LT (repeatDb (none, 2), repeatDb (none, 1) - 100.0) << "and no second";

    // A quarter of the knob feeds back 0.38, and the write path's shaping adds its small-signal
    // gain of 1.128 on each trip.
    const auto some = echo (0.25f, 0.5f);
    for (int repeat = 2; repeat <= 4; ++repeat)
        EXPECT_NEAR (repeatDb (some, repeat) - repeatDb (some, repeat - 1), 20.0 * std::log10 (0.38 * 1.128), 0.5) << "repeat " << repeat;

    // At its top the feedback passes 1: the repeats do not fade, and the saturation holds them.
    const auto full = echo (1.0f, 0.5f);
    EXPECT_GT (repeatDb (full, 15), repeatDb (full, 1) - 1.0);
    EXPECT_LT (full.getMagnitude (0, full.getNumSamples()), 1.5f);

    const auto loud = echo (0.0f, 1.0f);
    EXPECT_NEAR (repeatDb (loud, 1) - repeatDb (none, 1), 6.02, 0.3) << "Echo Level at its top doubles the repeat";
}
