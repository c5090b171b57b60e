#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

#include "dsp/ValueSmoother.h"

namespace kestrin
{
/** Plays an audio file held in memory (FLAC or Ogg Vorbis) as an endless loop at the host
    rate, with linear interpolation and a smoothed gain.

    The file is decoded once, on the player's own "FilePlaybackThread", and only when the
    audio thread first asks for samples: a loop that is never heard is never decoded. The
    thread itself is created by loadFromMemory() on the caller's thread and sleeps until the
    audio thread raises an atomic flag, so the audio thread never creates a thread, takes a
    lock or waits. Until the decoded file is handed over the player is silent.

    The bytes given to loadFromMemory() are not copied and must outlive the player. */
class Playback : private juce::Thread
{
public:
    enum FileType
    {
        oggVorbisFile = 1,
        flacFile = 2
    };

    explicit Playback (juce::int64 randomSeed = juce::Time::currentTimeMillis());
    ~Playback() override;

    /** Message thread, before processing starts. Unknown type codes keep the previous reader. */
    void loadFromMemory (const void* data, size_t numBytes, int fileType);

    /** Not while the audio thread runs; the gain ramp becomes 10 ms and jumps to its target. */
    void prepare (double sampleRate) noexcept;

    /** A whole frame in [1, length - 101]; nothing happens before a file has been decoded. */
    void randomiseStartPosition() noexcept;

    void setSpeed (double newSpeed) noexcept;

    /** Audio thread: adds the loop into both channels; a mono file feeds both equally. */
    void addToBlock (float* left, float* right, int numSamples) noexcept;

    /** Audio thread: the next sample of the first channel. */
    float getNextSample() noexcept;

    /** Restarts the random start positions from a fixed seed (for tests). */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    bool isReady() const noexcept { return ready.load (std::memory_order_relaxed); }
    bool isLoaded() const noexcept { return loaded.load (std::memory_order_relaxed); }
    bool isLoaderRunning() const noexcept { return isThreadRunning(); }

    enum LoadState : int32_t
    {
        idle = -1,
        finished = 0,
        pending = 1,
        decoding = 2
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
    std::atomic<int32_t> loadState { idle };
    ValueSmoother gain = makeUnityGain();
    bool looping = false;

private:
    static constexpr double speedNeverSeen = 0.0123456;
    static constexpr double slowestRatio = 0.001;

    struct DecodedFile
    {
        int32_t numChannels = 0;
        int32_t length = 0;
        double sampleRate = 0.0;
        bool succeeded = false;
    };

    static ValueSmoother makeUnityGain() noexcept
    {
        ValueSmoother smoother;
        smoother.current = smoother.target = 1.0f;
        return smoother;
    }

    void run() override;
    DecodedFile decode();
    void pollLoadState() noexcept;
    void takeOverDecodedFile() noexcept;
    double limitedRatio (double newSpeed) const noexcept;
    bool framesAround (int& frame, int& nextFrame, float& fraction) const noexcept;
    double interpolate (int channel, int frame, int nextFrame, float fraction) const noexcept;
    bool advance() noexcept;

    juce::AudioBuffer<float> buffer;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::OggVorbisAudioFormat oggFormat;
    juce::FlacAudioFormat flacFormat;
    juce::Random random;

    std::atomic<bool> ready { false };
    std::atomic<bool> loaded { false };
    std::atomic<bool> decodeDone { false };
    DecodedFile decoded; // written by the loader before decodeDone, read after it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playback)
};
} // namespace kestrin
