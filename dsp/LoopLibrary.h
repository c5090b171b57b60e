#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrin
{
/** A whole audio file decoded into memory: the samples and the rate they were recorded at. */
struct DecodedLoop
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** One embedded file as the process shares it: decoded once, then read by every player that
    plays it. Nothing in it changes after decoding, so the audio threads of any number of
    instances read it without a lock. */
class SharedLoop
{
public:
    enum FileType
    {
        oggVorbisFile = 1,
        flacFile = 2
    };

    SharedLoop (const void* data, size_t numBytes, int fileType) noexcept
        : bytes (data), size (numBytes), type (fileType)
    {
    }

    /** True once decoding has been tried; from then on decoded() never changes. Any thread. */
    bool isFinished() const noexcept { return finished.load (std::memory_order_acquire); }

    /** The samples, or null while decoding is still to come or when the file could not be read. */
    const DecodedLoop* decoded() const noexcept { return isFinished() ? loop.get() : nullptr; }

    bool isFor (const void* data, size_t numBytes, int fileType) const noexcept
    {
        return bytes == data && size == numBytes && type == fileType;
    }

private:
    friend class LoopLibrary;

    const void* bytes;
    size_t size;
    int type;
    std::unique_ptr<DecodedLoop> loop; // written by the decoder before `finished`
    std::atomic<bool> finished { false };
};

/** The process's decoded loops. Every file is decoded once, on one background thread
    ("FilePlaybackThread") that runs only while there is something to decode and then ends;
    every player of the file shares the result. The library lives while any player holds it:
    the last one to let go stops a decode under way and frees the samples.

    The bytes handed to request() are not copied and must stay valid while the library lives
    (the product passes its embedded resources). */
class LoopLibrary : private juce::Thread
{
public:
    /** The process's library, made on first use. */
    static std::shared_ptr<LoopLibrary> getInstance();

    ~LoopLibrary() override;

    /** The shared loop of these bytes; its decoding is started if it is new. Never call it on
        the audio thread: it may start the decoder. */
    std::shared_ptr<const SharedLoop> request (const void* data, size_t numBytes, int fileType);

    /** Waits up to the given time for every requested file to be decoded; true when none is
        left. For tests and tools that need the loops in place before the first block. */
    bool waitUntilDecoded (int timeoutMs) const;

    /** True while the decoder thread runs; it ends once nothing is left to decode. */
    bool isDecoderRunning() const { return isThreadRunning(); }

private:
    LoopLibrary();

    void run() override;
    std::shared_ptr<SharedLoop> nextToDecode();
    std::unique_ptr<DecodedLoop> decode (const SharedLoop& file);

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<SharedLoop>> loops;
    bool decoderActive = false;
    juce::OggVorbisAudioFormat oggFormat;
    juce::FlacAudioFormat flacFormat;
};
} // namespace kestrin
