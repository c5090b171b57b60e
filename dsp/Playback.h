#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

#include "dsp/LoopLibrary.h"
#include "dsp/ValueSmoother.h"

namespace kestrin
{
/** Plays an audio file held in memory (FLAC or Ogg Vorbis) as an endless loop at the host
    rate, with linear interpolation and a smoothed gain.

    The file is decoded once per process, off the audio thread, by the LoopLibrary, and every
    player of the same bytes reads the one decoded copy. A player whose file is still being
    decoded is silent; it starts from the file's first frame at the first sample step after
    decoding has finished (or at the next prepare()). The audio thread never waits, locks or
    allocates here.

    The bytes given to loadFromMemory() are not copied and must outlive the player. */
class Playback
{
public:
    enum FileType
    {
        oggVorbisFile = SharedLoop::oggVorbisFile,
        flacFile = SharedLoop::flacFile
    };

    explicit Playback (juce::int64 randomSeed = juce::Time::currentTimeMillis());
    ~Playback();

    /** Before processing starts. Unknown type codes keep the previous file. */
    void loadFromMemory (const void* data, size_t numBytes, int fileType);

    /** Not while the audio thread runs; the gain ramp becomes 10 ms and jumps to its target.
        A file decoded by now is taken over here, so a random start can follow at once. */
    void prepare (double sampleRate) noexcept;

    /** A whole frame in [1, length - 101]; nothing happens before a file has been taken over. */
    void randomiseStartPosition() noexcept;

    void setSpeed (double newSpeed) noexcept;

    /** Audio thread: adds the loop into both channels; a mono file feeds both equally. */
    void addToBlock (float* left, float* right, int numSamples) noexcept;

    /** addToBlock for one frame. */
    void addFrame (float& left, float& right) noexcept
    {
        pollLoadState();
        if (! ready)
            return;

        const auto g = gain.next();
        if (g <= 0.0f)
            return; // a muted loop pauses where it is

        int frame = 0, nextFrame = 0;
        float fraction = 0.0f;
        if (! framesAround (frame, nextFrame, fraction))
            return;

        const auto first = static_cast<float> (interpolate (0, frame, nextFrame, fraction));
        const auto second = numChannels > 1 ? static_cast<float> (interpolate (1, frame, nextFrame, fraction)) : first;
        left += first * g;
        right += second * g;
        advance();
    }

    /** Audio thread: the next sample of the first channel. Inline, since the wire engine
        asks for one sample at a time. */
    float getNextSample() noexcept
    {
        pollLoadState();
        if (! ready)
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

    /** getNextSample for each of numSamples samples in turn. Once the file is taken over, the
        position and the gain stay in registers between the rare wraps of the loop. */
    void getNextSamples (float* samples, int numSamples) noexcept
    {
        if (loadState == pending || ! ready)
        {
            for (int i = 0; i < numSamples; ++i)
                samples[i] = getNextSample();

            return;
        }

        const auto* firstChannel = channels[0];
        const auto end = static_cast<double> (length);
        const auto step = ratio;
        auto runGain = gain;
        auto runPosition = position;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = runGain.next();
            samples[i] = 0.0f;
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

            const auto value = static_cast<float> (firstChannel[nextFrame] * static_cast<double> (fraction) + firstChannel[frame] * (1.0 - fraction));
            runPosition += step;

            if (runPosition >= end)
            {
                position = runPosition;
                const auto wrapped = wrapPosition();
                runPosition = position;

                if (! wrapped)
                    continue;
            }

            samples[i] = value * g;
        }

        position = runPosition;
        gain = runGain;
    }

    /** Restarts the random start positions from a fixed seed (for tests). */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** The player plays: its file is decoded and taken over. */
    bool isReady() const noexcept { return ready; }
    /** The file's decoding has been tried (whether or not it could be read). */
    bool isDecodeFinished() const noexcept { return loop != nullptr && loop->isFinished(); }
    /** The decoded file, shared with every other player of the same bytes. */
    const DecodedLoop* getDecodedLoop() const noexcept { return loop != nullptr ? loop->decoded() : nullptr; }

    enum LoadState : int32_t
    {
        idle = -1,
        finished = 0,
        pending = 1
    };

    double position = 0.0;
    double ratio = 1.0;
    double speed = 1.0;
    double lastSpeed = speedNeverSeen;
    double hostSampleRate = 44100.0;
    double fileSampleRate = 44100.0;
    double baseRatio = 1.0;
    int32_t numChannels = 0;
    int32_t length = 0;
    int32_t loadState = idle;
    ValueSmoother gain = makeUnityGain();
    bool looping = false;

private:
    static constexpr double speedNeverSeen = 0.0123456;
    static constexpr double slowestRatio = 0.001;

    static ValueSmoother makeUnityGain() noexcept
    {
        ValueSmoother smoother;
        smoother.current = smoother.target = 1.0f;
        return smoother;
    }

    void pollLoadState() noexcept
    {
        if (loadState == pending && loop->isFinished())
            takeOverDecodedFile();
    }

    void takeOverDecodedFile() noexcept;
    double limitedRatio (double newSpeed) const noexcept;

    bool framesAround (int& frame, int& nextFrame, float& fraction) const noexcept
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

    double interpolate (int channel, int frame, int nextFrame, float fraction) const noexcept
    {
        const auto* samples = channels[channel];
        return samples[nextFrame] * static_cast<double> (fraction) + samples[frame] * (1.0 - fraction);
    }

    bool advance() noexcept
    {
        position += ratio;

        if (position >= static_cast<double> (length))
            return wrapPosition();

        return true;
    }

    bool wrapPosition() noexcept;

    std::shared_ptr<LoopLibrary> library;
    std::shared_ptr<const SharedLoop> loop;
    const float* channels[2] {};
    juce::Random random;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playback)
};
} // namespace kestrin
