#include "InputAudio.h"

#include "core/SampleRates.h"
#include "core/platform/Platform.h"

#include <utility>

namespace render
{
namespace
{
/** The file's bytes, counting what reads asked for beyond their end: the WAV reader fills that
    with silence, so it is the one sign that a header claims more than the file holds. */
class CountedBytes : public juce::MemoryInputStream
{
public:
    explicit CountedBytes (juce::MemoryBlock&& block) : juce::MemoryInputStream (std::move (block)) {}

    int read (void* destination, int maxBytes) override
    {
        const auto got = juce::MemoryInputStream::read (destination, maxBytes);
        missing += juce::jmax (0, maxBytes - juce::jmax (0, got));
        return got;
    }

    juce::int64 takeMissingBytes() noexcept { return std::exchange (missing, (juce::int64) 0); }

private:
    juce::int64 missing = 0;
};

/** The count the header holds: the WAV format keeps it in 16 bits, which JUCE widens as a
    signed number, so that 65,535 channels come back as 4,294,967,295. */
unsigned int channelsInHeader (const juce::AudioFormatReader& reader)
{
    return reader.numChannels & 0xffffu;
}

/** Whether the file's bytes hold every frame its header claims. */
bool holdsEveryFrame (juce::AudioFormatReader& reader, CountedBytes& bytes, juce::int64 fileBytes)
{
    const auto claimed = reader.lengthInSamples;
    const auto bytesPerFrame = juce::jmax ((juce::int64) 1, (juce::int64) reader.numChannels * reader.bitsPerSample / 8);

    // Checked first, so that no position past the file is ever computed from the claim.
    if (claimed < 0 || claimed > fileBytes / bytesPerFrame)
        return false;
    if (claimed == 0)
        return true;

    // The data lies in one piece, so a last frame read back whole shows that all of it is there.
    juce::AudioBuffer<float> lastFrame ((int) reader.numChannels, 1);
    bytes.takeMissingBytes();
    return reader.read (&lastFrame, 0, 1, claimed - 1, true, true) && bytes.takeMissingBytes() == 0;
}
} // namespace

std::unique_ptr<InputAudio> InputAudio::open (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();
    auto start = platform::readStartOfRegularFile (file, largestFileBytes);
    if (! start.readable)
    {
        error = "input is not a regular file that can be read: " + path;
        return nullptr;
    }
    if (start.hasMore)
    {
        error = "input file is larger than " + juce::String ((juce::int64) (largestFileBytes >> 20)) + " MiB: " + path;
        return nullptr;
    }

    const auto fileBytes = (juce::int64) start.bytes.getSize();
    auto stream = std::make_unique<CountedBytes> (std::move (start.bytes));
    auto& bytes = *stream;
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.get(), false));
    if (reader != nullptr)
        stream.release(); // the reader's now

    // A WAV file may wrap Ogg Vorbis, whose frames its bytes do not count.
    if (reader == nullptr || reader->getFormatName() != juce::WavAudioFormat().getFormatName())
        error = "cannot read input file as a WAV file: " + path;
    else if (reader->numChannels < 1 || reader->numChannels > 2)
        error = "input file must be mono or stereo, not " + juce::String (channelsInHeader (*reader)) + " channels";
    else if (! sampleRates::isSupportedSampleRate (reader->sampleRate))
        error = "input sample rate must be from " + juce::String ((juce::int64) sampleRates::lowestSupported) + " to "
              + juce::String ((juce::int64) sampleRates::highestSupported) + " Hz, not " + juce::String ((juce::int64) reader->sampleRate) + " Hz";
    else if (! holdsEveryFrame (*reader, bytes, fileBytes))
        error = "input file is cut short: its header claims " + juce::String (reader->lengthInSamples)
              + " frames, but its " + juce::String (fileBytes) + " bytes end before the last of them";

    if (error.isNotEmpty())
        return nullptr;
    return std::unique_ptr<InputAudio> (new InputAudio (std::move (reader)));
}

bool InputAudio::read (juce::AudioBuffer<float>& buffer, int numFrames, juce::int64 position)
{
    return reader->read (&buffer, 0, numFrames, position, true, true);
}
} // namespace render
