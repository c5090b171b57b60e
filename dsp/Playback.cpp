/*
 * Plays a shared decoded loop. loadFromMemory asks the library for the file, and polls on the
 * audio thread take the decoded buffers over once decoding finishes. Each sample then steps a
 * fractional position by ratio and interpolates between neighbouring frames. The ratio is the file
 * rate over the host rate times the speed, and never falls below 0.001.
 */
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

    // An unknown type with an earlier loop makes that loop pending again, so it is taken over anew
    // on the next poll.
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

    // Example: length 1000 gives span 900 and offsets 0 to 898, so the position lands on a frame
    // from 1 to 899.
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
    if (loadState == pending || ! ready)
    {
        for (int k = 0; k < numSamples; ++k)
            addFrame (left[k], right[k]);

        return;
    }

    // Taken over, the file stays: the position and the gain stay in registers between the
    // rare wraps of the loop, with the same steps as addFrame.
    const auto* firstChannel = channels[0];
    const auto* secondChannel = numChannels > 1 ? channels[1] : channels[0];
    const auto end = static_cast<double> (length);
    const auto step = ratio;
    auto runGain = gain;
    auto runPosition = position;

    for (int k = 0; k < numSamples; ++k)
    {
        const auto g = runGain.next();
        // A muted gain skips the frame without advancing, so the loop pauses where it is.
        if (g <= 0.0f || ! (runPosition >= 0.0 && runPosition < end))
            continue;

        const auto frame = static_cast<int> (runPosition);
        const auto fraction = static_cast<float> (runPosition - frame);
        auto nextFrame = frame + 1;

        if (nextFrame >= length)
        {
            if (! looping)
                continue;

            nextFrame -= length;
        }

        // The fraction is rounded to float and weighted in double, the same arithmetic as
        // interpolate(), so both paths give equal samples.
        const auto first = static_cast<float> (firstChannel[nextFrame] * static_cast<double> (fraction) + firstChannel[frame] * (1.0 - fraction));
        const auto second = static_cast<float> (secondChannel[nextFrame] * static_cast<double> (fraction) + secondChannel[frame] * (1.0 - fraction));
        left[k] += first * g;
        right[k] += second * g;
        runPosition += step;

        // Without looping, the position stays past the end and every later frame is silent.
        if (runPosition >= end)
        {
            position = runPosition;
            wrapPosition();
            runPosition = position;
        }
    }

    position = runPosition;
    gain = runGain;
}

void Playback::takeOverDecodedFile() noexcept
{
    // Finished is set first, so an unreadable file is not polled again and ready stays false.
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
    // Each take-over starts at the first frame; randomiseStartPosition can move it afterwards.
    position = 0.0;
    ready = true;
}

double Playback::limitedRatio (double newSpeed) const noexcept
{
    const auto wanted = baseRatio * newSpeed;
    // Example: a 48000 Hz file, a 44100 Hz host and speed 0.5 give about 0.544. A speed of 0 or
    // less gives 0.001, so the loop still crawls forward.
    return wanted > slowestRatio ? wanted : slowestRatio;
}

bool Playback::wrapPosition() noexcept
{
    // A looping position wraps by fmod; for example, length 100 and position 250.5 give 50.5.
    // Otherwise the position is left as it is and false is returned.
    if (! looping)
        return false;

    // Holds for any ratio, even one that steps over a whole short loop.
    position = std::fmod (position, static_cast<double> (length));
    return true;
}
} // namespace kestrin
