#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{
/** The input WAV file, read whole from a regular file only (a FIFO or a device in its place is
    never opened), and held to what it really is: mono or stereo, at a rate the plug-in runs at,
    with no more frames than its bytes hold. The rates are the plug-in's own (core/SampleRates.h). Anything else is refused with one line. */
class InputAudio
{
public:
    /** The largest input file: about an hour of stereo 24-bit audio at 48 kHz. */
    static constexpr size_t largestFileBytes = (size_t) 1 << 30;

    /** The file as audio, or null with the reason in `error`. */
    static std::unique_ptr<InputAudio> open (const juce::File& file, juce::String& error);

    int getNumChannels() const noexcept { return (int) reader->numChannels; }
    double getSampleRate() const noexcept { return reader->sampleRate; }
    juce::int64 getLengthInSamples() const noexcept { return reader->lengthInSamples; }

    /** Reads the frames from `position` on into the start of the buffer; false on a read error. */
    bool read (juce::AudioBuffer<float>& buffer, int numFrames, juce::int64 position);

private:
    explicit InputAudio (std::unique_ptr<juce::AudioFormatReader> wavReader) : reader (std::move (wavReader)) {}

    std::unique_ptr<juce::AudioFormatReader> reader;
};
} // namespace render
