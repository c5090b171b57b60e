/*
 * Builds a whole WAV file in memory, a RIFF header, a 16-byte fmt chunk and a data chunk of
 * interleaved little-endian integer samples, then writes it in one go. The frame count comes from
 * the first channel.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace generator
{
namespace
{
    void appendLittleEndian (std::string& bytes, std::uint32_t value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            bytes.push_back (static_cast<char> ((value >> (8 * i)) & 0xff));
    }

    std::int32_t toPcm (double sample, int bitsPerSample)
    {
        // Full scale is 2^(bits−1): 32768 for 16 bits, so 1.0 rounds to 32768 and is clamped to
        // 32767, while −1.0 stays −32768.
        const double fullScale = static_cast<double> (1 << (bitsPerSample - 1));
        const double rounded = std::round (sample * fullScale);
        return static_cast<std::int32_t> (std::clamp (rounded, -fullScale, fullScale - 1.0));
    }
} // namespace

bool writeWav (const std::string& path, const std::vector<Signal>& channels, int sampleRate, int bitsPerSample)
{
    const auto numChannels = static_cast<std::uint32_t> (channels.size());
    const auto frames = static_cast<std::uint32_t> (channels.empty() ? 0 : channels.front().size());
    const auto bytesPerSample = static_cast<std::uint32_t> (bitsPerSample / 8);
    const std::uint32_t dataBytes = frames * numChannels * bytesPerSample;
    // The count is odd only when frames, channels and bytes per sample are all odd, e.g. mono
    // 24-bit with an odd frame count.
    const std::uint32_t padding = dataBytes % 2; // RIFF chunks end on an even byte

    std::string bytes = "RIFF";
    // 36 covers "WAVE", the 24-byte fmt chunk and the 8-byte data header; the pad byte counts here
    // but not in the data chunk's own size.
    appendLittleEndian (bytes, 36 + dataBytes + padding, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian (bytes, 16, 4);
    appendLittleEndian (bytes, 1, 2); // integer PCM
    appendLittleEndian (bytes, numChannels, 2);
    appendLittleEndian (bytes, static_cast<std::uint32_t> (sampleRate), 4);
    appendLittleEndian (bytes, static_cast<std::uint32_t> (sampleRate) * numChannels * bytesPerSample, 4);
    appendLittleEndian (bytes, numChannels * bytesPerSample, 2);
    appendLittleEndian (bytes, static_cast<std::uint32_t> (bitsPerSample), 2);
    bytes += "data";
    appendLittleEndian (bytes, dataBytes, 4);

    for (std::uint32_t frame = 0; frame < frames; ++frame)
        for (const auto& channel : channels)
            appendLittleEndian (bytes, static_cast<std::uint32_t> (toPcm (channel[frame], bitsPerSample)), static_cast<int> (bytesPerSample));

    if (padding != 0)
        bytes.push_back (0);

    std::ofstream file (path, std::ios::binary);
    file.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    // good() after the write reports a failed open or write as false.
    return file.good();
}
} // namespace generator
