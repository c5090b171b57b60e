/*
 * Builds tiny encoded audio files in memory for tests. encodeTinyFile fills a float buffer from
 * the caller's sampleAt callback and writes it through a writer on a MemoryOutputStream over the
 * returned block; tinyFlac and tinyOgg only choose the format.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace testsupport
{
/** Encodes a few frames into an in-memory FLAC (24-bit) or Ogg Vorbis file. `sampleAt`
    gives the value of a channel at a frame. */
inline juce::MemoryBlock encodeTinyFile (juce::AudioFormat& format,
                                         double sampleRate,
                                         int numChannels,
                                         int numFrames,
                                         const std::function<float (int channel, int frame)>& sampleAt)
{
    juce::AudioBuffer<float> audio (numChannels, numFrames);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            audio.setSample (channel, frame, sampleAt (channel, frame));

    juce::MemoryBlock file;
    const auto bitDepth = format.getPossibleBitDepths().getLast();
    // The highest quality index, or 0 when the format lists no options; with three options it is
    // 2.
    const auto quality = format.getQualityOptions().isEmpty() ? 0 : format.getQualityOptions().size() - 1;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (file, false), sampleRate, (unsigned int) numChannels,
                                bitDepth, {}, quality));

    // With no writer, nothing is encoded and the block is returned as the stream left it.
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, numFrames);

    // Must come before the return: destroying the writer flushes its last bytes into `file`, and
    // returning earlier would hand back an unfinished file.
    writer.reset(); // finishes the file
    return file;
}

inline juce::MemoryBlock tinyFlac (double sampleRate, int numChannels, int numFrames,
                                   const std::function<float (int, int)>& sampleAt)
{
    juce::FlacAudioFormat flac;
    return encodeTinyFile (flac, sampleRate, numChannels, numFrames, sampleAt);
}

inline juce::MemoryBlock tinyOgg (double sampleRate, int numChannels, int numFrames,
                                  const std::function<float (int, int)>& sampleAt)
{
    juce::OggVorbisAudioFormat ogg;
    return encodeTinyFile (ogg, sampleRate, numChannels, numFrames, sampleAt);
}
} // namespace testsupport
