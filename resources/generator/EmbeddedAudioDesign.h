#pragma once

/** The formats and lengths of the embedded sounds. The generator writes them and the
    embedded-audio tests hold the decoded files to them, so both read this one header. */
namespace embeddedaudio
{
constexpr int loopSampleRate = 48000;

constexpr int hissLoopFrames = 3 * loopSampleRate;
constexpr int motorLoopFrames = 4 * loopSampleRate;

constexpr double musicTempoBpm = 100.0;
constexpr int musicBeatsPerBar = 4;
constexpr int musicBars = 4;
constexpr int musicFramesPerBeat = static_cast<int> (loopSampleRate * 60.0 / musicTempoBpm);
constexpr int musicLoopFrames = musicBars * musicBeatsPerBar * musicFramesPerBeat;
static_assert (musicFramesPerBeat * musicTempoBpm == loopSampleRate * 60.0, "a beat must be a whole number of frames");

constexpr int responseSampleRate = 48000;
constexpr int micResponseFrames = 3050;
constexpr int speakerResponseFrames = 1977;
} // namespace embeddedaudio
