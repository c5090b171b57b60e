#include "dsp/Playback.h"

#include <cmath>

namespace kestrin
{
namespace
{
constexpr int stopTimeoutMs = 1000;
// How often the idle loader looks for the audio thread's request. Decoding a loop takes far
// longer, and the loop is silent until then anyway.
constexpr int requestPollMs = 20;
constexpr int decodeChunkFrames = 65536;
// Garbage that passes as a header may claim any length; nothing we carry comes near this.
constexpr juce::int64 longestFileFrames = 1 << 27;
constexpr int mostChannels = 64;
} // namespace

Playback::Playback (juce::int64 randomSeed)
    : juce::Thread ("FilePlaybackThread"), random (randomSeed)
{
}

Playback::~Playback()
{
    stopThread (stopTimeoutMs);
}

void Playback::loadFromMemory (const void* data, size_t numBytes, int fileType)
{
    // A second load must not swap the reader under a loader that is still decoding.
    stopThread (stopTimeoutMs);
    ready = false;

    juce::AudioFormat* format = fileType == oggVorbisFile ? static_cast<juce::AudioFormat*> (&oggFormat)
                              : fileType == flacFile      ? static_cast<juce::AudioFormat*> (&flacFormat)
                                                          : nullptr;

    if (format != nullptr)
        reader.reset (format->createReaderFor (new juce::MemoryInputStream (data, numBytes, false), true));

    decodeDone = false;
    loaded = false;
    loadState = pending;
    startThread (juce::Thread::Priority::highest);
}

void Playback::prepare (double sampleRate) noexcept
{
    hostSampleRate = sampleRate;
    baseRatio = fileSampleRate / sampleRate;
    speed = static_cast<float> (speed);
    ratio = limitedRatio (speed);
    lastSpeed = speed;
    gain.reset (sampleRate, 0.01);
}

void Playback::randomiseStartPosition() noexcept
{
    const auto span = length - 100;
    if (span <= 0)
        return;

    const auto offset = span > 1 ? random.nextInt (span - 1) : 0;
    position = 1.0 + offset;
}

void Playback::setSpeed (double newSpeed) noexcept
{
    speed = newSpeed;
    if (newSpeed != lastSpeed)
    {
        ratio = limitedRatio (newSpeed);
        lastSpeed = newSpeed;
    }
}

void Playback::addToBlock (float* left, float* right, int numSamples) noexcept
{
    for (int k = 0; k < numSamples; ++k)
    {
        pollLoadState();
        if (! ready.load (std::memory_order_relaxed) || numChannels == 0)
            continue;

        const auto g = gain.next();
        if (g <= 0.0f)
            continue; // a muted loop pauses where it is

        int frame = 0, nextFrame = 0;
        float fraction = 0.0f;
        if (! framesAround (frame, nextFrame, fraction))
            continue;

        const auto first = static_cast<float> (interpolate (0, frame, nextFrame, fraction));
        const auto second = numChannels > 1 ? static_cast<float> (interpolate (1, frame, nextFrame, fraction)) : first;
        left[k] += first * g;
        right[k] += second * g;
        advance();
    }
}

float Playback::getNextSample() noexcept
{
    pollLoadState();
    if (! ready.load (std::memory_order_relaxed) || numChannels == 0)
        return 0.0f;

    const auto g = gain.next();
    if (g <= 0.0f)
        return 0.0f;

    int frame = 0, nextFrame = 0;
    float fraction = 0.0f;
    if (! framesAround (frame, nextFrame, fraction))
        return 0.0f;

    const auto value = static_cast<float> (interpolate (0, frame, nextFrame, fraction));
    return advance() ? value * g : 0.0f;
}

void Playback::run()
{
    while (loadState.load (std::memory_order_acquire) != decoding)
    {
        if (threadShouldExit())
            return;

        wait (requestPollMs);
    }

    decoded = decode();
    loaded = decoded.succeeded;
    decodeDone.store (true, std::memory_order_release);
}

Playback::DecodedFile Playback::decode()
{
    DecodedFile file;
    if (reader == nullptr || threadShouldExit())
        return file;

    const auto frames = reader->lengthInSamples;
    const auto channels = static_cast<int> (reader->numChannels);
    if (frames <= 0 || frames > longestFileFrames || channels <= 0 || channels > mostChannels)
        return file;

    try
    {
        buffer.setSize (channels, static_cast<int> (frames), false, false, true);
    }
    catch (const std::bad_alloc&)
    {
        return file;
    }

    buffer.clear();

    // In chunks, so that a player destroyed while decoding stops quickly.
    for (int start = 0; start < static_cast<int> (frames); start += decodeChunkFrames)
    {
        if (threadShouldExit())
            return file;

        const auto count = std::min (decodeChunkFrames, static_cast<int> (frames) - start);
        reader->read (&buffer, start, count, start, true, true);
    }

    file.numChannels = channels;
    file.length = static_cast<int32_t> (frames);
    file.sampleRate = reader->sampleRate;
    file.succeeded = file.sampleRate > 0.0;
    return file;
}

void Playback::pollLoadState() noexcept
{
    const auto state = loadState.load (std::memory_order_relaxed);

    if (state == pending)
    {
        lastSpeed = speedNeverSeen;
        loadState.store (decoding, std::memory_order_release); // the sleeping loader picks this up
    }
    else if (state == decoding && decodeDone.load (std::memory_order_acquire))
    {
        takeOverDecodedFile();
        loadState.store (finished, std::memory_order_relaxed);
    }
}

void Playback::takeOverDecodedFile() noexcept
{
    if (! decoded.succeeded)
        return;

    // The rates are taken here rather than on the loader, so a prepare() that came while
    // the file was decoding still sets the ratio.
    numChannels = decoded.numChannels;
    length = decoded.length;
    fileSampleRate = decoded.sampleRate;
    baseRatio = fileSampleRate / hostSampleRate;
    speed = static_cast<float> (speed);
    ratio = limitedRatio (speed);
    lastSpeed = speed;
    position = 0.0;
    ready = true;
}

double Playback::limitedRatio (double newSpeed) const noexcept
{
    const auto wanted = baseRatio * newSpeed;
    return wanted > slowestRatio ? wanted : slowestRatio;
}

bool Playback::framesAround (int& frame, int& nextFrame, float& fraction) const noexcept
{
    if (! (position >= 0.0 && position < static_cast<double> (length)))
        return false; // a player that does not loop has run out

    frame = static_cast<int> (position);
    fraction = static_cast<float> (position - frame);
    nextFrame = frame + 1;

    if (nextFrame >= length)
    {
        if (! looping)
            return false;

        nextFrame -= length; // the first frame follows the last
    }

    return true;
}

double Playback::interpolate (int channel, int frame, int nextFrame, float fraction) const noexcept
{
    const auto* samples = buffer.getReadPointer (channel);
    return samples[nextFrame] * static_cast<double> (fraction) + samples[frame] * (1.0 - fraction);
}

bool Playback::advance() noexcept
{
    position += ratio;

    if (position >= static_cast<double> (length))
    {
        if (! looping)
            return false;

        // Holds for any ratio, even one that steps over a whole short loop.
        position = std::fmod (position, static_cast<double> (length));
    }

    return true;
}
} // namespace kestrin
