/*
 * Decodes each embedded audio file the way the plug-in opens it, and checks its channels, sample
 * rate, length, peak and shape against the values from embeddedaudio. embeddedAudioCases drives
 * one parameterised test per file. openReader picks the decoder from the case, and the whole file
 * is read into a buffer. Each channel then goes either to the loop checks (RMS within a window, no
 * click at the wrap point) or to the impulse-response checks (unit energy, early peak, quiet
 * tail).
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "OndrelAudioData.h"
#include "resources/generator/EmbeddedAudioDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
/** How the plug-in opens each file: the sample player takes a type code (1 Ogg Vorbis,
    2 FLAC) for its loops; the convolver engine reads its WAV responses through a format
    manager. */
enum class Decoder
{
    oggVorbisPlayer = 1,
    flacPlayer = 2,
    wavResponse
};

enum class Role
{
    loop,
    impulseResponse
};

struct EmbeddedAudioCase
{
    const char* name;
    const char* data;
    int size;
    Decoder decoder;
    Role role;
    int channels;
    double sampleRate;
    int frames;
    // Strict upper bound on each channel's absolute peak.
    float peakLimit;
    double minRmsDb, maxRmsDb; // loops only
};

constexpr float belowFullScale = 1.0f;
// 10^(-6/20) = 0.5012, the linear gain of -6 dB.
constexpr float minus6dBFS = 0.5012f;

// Lets gtest print a failing parameter by its name instead of its raw bytes.
std::ostream& operator<< (std::ostream& out, const EmbeddedAudioCase& c) { return out << c.name; }

const EmbeddedAudioCase embeddedAudioCases[] = {
    { "hiss_loop", OndrelAudioData::hiss_loop_flac, OndrelAudioData::hiss_loop_flacSize, Decoder::flacPlayer, Role::loop,
      1, embeddedaudio::loopSampleRate, embeddedaudio::hissLoopFrames, belowFullScale, -32.0, -22.0 },
    { "motor_loop", OndrelAudioData::motor_loop_flac, OndrelAudioData::motor_loop_flacSize, Decoder::flacPlayer, Role::loop,
      1, embeddedaudio::loopSampleRate, embeddedaudio::motorLoopFrames, belowFullScale, -35.0, -24.0 },
    { "music_loop", OndrelAudioData::music_loop_ogg, OndrelAudioData::music_loop_oggSize, Decoder::oggVorbisPlayer, Role::loop,
      2, embeddedaudio::loopSampleRate, embeddedaudio::musicLoopFrames, minus6dBFS, -26.0, -14.0 },
    { "mic_response", OndrelAudioData::mic_response_wav, OndrelAudioData::mic_response_wavSize, Decoder::wavResponse, Role::impulseResponse,
      1, embeddedaudio::responseSampleRate, embeddedaudio::micResponseFrames, belowFullScale, 0.0, 0.0 },
    { "speaker_response", OndrelAudioData::speaker_response_wav, OndrelAudioData::speaker_response_wavSize, Decoder::wavResponse, Role::impulseResponse,
      1, embeddedaudio::responseSampleRate, embeddedaudio::speakerResponseFrames, belowFullScale, 0.0, 0.0 },
};

std::unique_ptr<juce::AudioFormatReader> openReader (const EmbeddedAudioCase& c)
{
    // The false flag makes the stream read the embedded bytes in place rather than copy them.
    auto stream = std::make_unique<juce::MemoryInputStream> (c.data, static_cast<size_t> (c.size), false);

    switch (c.decoder)
    {
        case Decoder::oggVorbisPlayer:
            // true hands the stream to the reader, which deletes it even if the format cannot open
            // it; release() gives up ownership first so it is deleted only once.
            return std::unique_ptr<juce::AudioFormatReader> (juce::OggVorbisAudioFormat().createReaderFor (stream.release(), true));
        case Decoder::flacPlayer:
            return std::unique_ptr<juce::AudioFormatReader> (juce::FlacAudioFormat().createReaderFor (stream.release(), true));
        case Decoder::wavResponse:
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            // The manager tries each registered basic format on the stream and returns the first
            // reader that opens it.
            return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (std::move (stream)));
        }
    }
    // Reached only for a value outside the enum; the null reader then fails the test's ASSERT_NE.
    return {};
}

double rmsDb (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    // Mean square in decibels: a constant 0.1 gives 0.01, or -20 dB. Silence gives minus infinity,
    // which fails the lower bound.
    return 10.0 * std::log10 (sum / count);
}

// Plain sum of squares over from..to-1, not divided by the count, so a unit-energy response sums
// to 1.
double energy (const float* samples, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return sum;
}

/** The jump from the last frame back to the first, against the RMS of the ordinary
    sample-to-sample steps within 20 ms on either side of the seam. */
double seamJumpInTypicalSteps (const float* samples, int count, int neighbourhood)
{
    double sumOfSquaredSteps = 0.0;
    int steps = 0;
    auto addStep = [&] (int i) {
        const double step = samples[i + 1] - samples[i];
        sumOfSquaredSteps += step * step;
        ++steps;
    };
    // With n = neighbourhood, this takes the last n - 1 steps before the end and the first n - 1
    // after the start; at 48 kHz, n = 960 and 1918 steps are taken; count must be at least n.
    for (int i = count - neighbourhood; i < count - 1; ++i)
        addStep (i);
    for (int i = 0; i < neighbourhood - 1; ++i)
        addStep (i);

    const double typicalStep = std::sqrt (sumOfSquaredSteps / steps);
    // A seam jump of 0.03 where the typical step is 0.01 scores 3, the limit that the loop check
    // sets.
    return std::abs (samples[0] - samples[count - 1]) / typicalStep;
}

int indexOfPeak (const float* samples, int count)
{
    // max_element returns the first of equal maxima, so ties go to the earliest sample.
    const auto* loudest = std::max_element (samples, samples + count, [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return static_cast<int> (loudest - samples);
}

void expectSeamlessLoopAtItsLevel (const EmbeddedAudioCase& c, const float* samples)
{
    EXPECT_GE (rmsDb (samples, c.frames), c.minRmsDb);
    EXPECT_LE (rmsDb (samples, c.frames), c.maxRmsDb);
    // A click at the seam stands far above the neighbouring steps (a motor loop cut a few
    // hundred frames short jumps by more than 10 of them); 3 still admits an ordinary step.
    EXPECT_LT (seamJumpInTypicalSteps (samples, c.frames, static_cast<int> (0.02 * c.sampleRate)), 3.0);
}

void expectUnitResponseWithLeadingTap (const EmbeddedAudioCase& c, const float* samples)
{
    // Unit energy up to 24-bit rounding.
    EXPECT_NEAR (energy (samples, 0, c.frames), 1.0, 1.0e-4);
    // At a 48 kHz rate, for example, the peak must fall within the first 48 frames.
    EXPECT_LT (indexOfPeak (samples, c.frames), static_cast<int> (0.001 * c.sampleRate)) << "main tap within the first millisecond";
    // frames * 9 / 10 rounds down, so the tail checked is the last tenth or slightly more.
    EXPECT_LT (energy (samples, c.frames * 9 / 10, c.frames), 1.0e-6) << "the response dies away before it is cut off";
}

class EmbeddedAudioFile : public testing::TestWithParam<EmbeddedAudioCase>
{
};

TEST_P (EmbeddedAudioFile, DecodesWithTheFormatAndLevelsThePlugInExpects)
{
    const auto& c = GetParam();
    const auto reader = openReader (c);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (static_cast<int> (reader->numChannels), c.channels);
    EXPECT_EQ (reader->sampleRate, c.sampleRate);
    // Asserted rather than expected, because the buffer and the read below are sized from
    // c.frames.
    ASSERT_EQ (reader->lengthInSamples, c.frames);

    juce::AudioBuffer<float> audio (c.channels, c.frames);
    // Reads from the file's start into buffer sample 0; the two flags let the reader fill both
    // left and right channels.
    ASSERT_TRUE (reader->read (&audio, 0, c.frames, 0, true, true));

    for (int channel = 0; channel < c.channels; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        const float* samples = audio.getReadPointer (channel);
        EXPECT_LT (audio.getMagnitude (channel, 0, c.frames), c.peakLimit);

        if (c.role == Role::loop)
            expectSeamlessLoopAtItsLevel (c, samples);
        else
            expectUnitResponseWithLeadingTap (c, samples);
    }

    if (c.role == Role::impulseResponse)
    {
        // Only the responses are held to 24 bits; the loops are judged by their levels alone.
        EXPECT_EQ (reader->bitsPerSample, 24u);
    }
}

// Each instance is named after its case, such as .../hiss_loop, so case names must stay valid
// test-name characters, as letters, digits and underscores are.
INSTANTIATE_TEST_SUITE_P (EmbeddedAudio, EmbeddedAudioFile, testing::ValuesIn (embeddedAudioCases),
                          [] (const testing::TestParamInfo<EmbeddedAudioCase>& param) { return std::string (param.param.name); });

} // namespace
