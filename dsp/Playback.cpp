#include "dsp/Playback.h"

#include <cmath>

namespace kestrin
{
Playback::Playback (juce::int64 randomSeed)
    : library (LoopLibrary::getInstance()), random (randomSeed)
{
}

Playback::~Playback() = default;

void Playback::loadFromMemory (const void* data, size_t numBytes, int fileType)
{
    ready = false;

    if (fileType == oggVorbisFile || fileType == flacFile)
        loop = library->request (data, numBytes, fileType);

    loadState = loop != nullptr ? pending : finished;
}

void Playback::prepare (double sampleRate) noexcept
{
    hostSampleRate = sampleRate;
    baseRatio = fileSampleRate / sampleRate;
    speed = static_cast<float> (speed);
    ratio = limitedRatio (speed);
    lastSpeed = speed;
    gain.reset (sampleRate, 0.01);

    if (loop != nullptr)
        pollLoadState();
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
        if (! ready)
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

void Playback::takeOverDecodedFile() noexcept
{
    loadState = finished;
    const auto* decoded = loop->decoded();
    if (decoded == nullptr)
        return; // unreadable: the player stays silent

    // The rates are taken here, so a prepare() that came while the file was decoding still
    // sets the ratio.
    numChannels = decoded->samples.getNumChannels();
    length = decoded->samples.getNumSamples();
    channels[0] = decoded->samples.getReadPointer (0);
    channels[1] = decoded->samples.getReadPointer (numChannels > 1 ? 1 : 0);
    fileSampleRate = decoded->sampleRate;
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

bool Playback::wrapPosition() noexcept
{
    if (! looping)
        return false;

    // Holds for any ratio, even one that steps over a whole short loop.
    position = std::fmod (position, static_cast<double> (length));
    return true;
}
} // namespace kestrin
