// Synthesises every embedded sound of the plug-in from fixed seeds and writes it as WAV into
// the folder given as the only argument. The build's `ondrel-generate-audio` target runs it
// and encodes the loops to FLAC and Ogg Vorbis.

#include "EmbeddedAudioDesign.h"
#include "Sounds.h"
#include "WavWriter.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    using namespace generator;
    const std::string folder = std::string (argv[1]) + "/";
    constexpr int loopRate = embeddedaudio::loopSampleRate;
    constexpr int responseRate = embeddedaudio::responseSampleRate;

    const bool written = writeWav (folder + "hiss_loop.wav", { makeHissLoop() }, loopRate, 16)
                         && writeWav (folder + "motor_loop.wav", { makeMotorLoop() }, loopRate, 16)
                         && writeWav (folder + "music_loop.wav", makeMusicLoop(), loopRate, 24)
                         && writeWav (folder + "mic_response.wav", { makeMicResponse() }, responseRate, 24)
                         && writeWav (folder + "speaker_response.wav", { makeSpeakerResponse() }, responseRate, 24);

    if (! written)
    {
        std::cerr << "could not write into " << folder << "\n";
        return 1;
    }
    return 0;
}
