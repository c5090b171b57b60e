#include "dsp/LoopLibrary.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kestrin
{
namespace
{
constexpr int decodeChunkFrames = 65536;
// Garbage that passes as a header may claim any length; nothing we carry comes near this.
constexpr juce::int64 longestFileFrames = 1 << 27;
constexpr int mostChannels = 64;
} // namespace

std::shared_ptr<LoopLibrary> LoopLibrary::getInstance()
{
    static std::mutex instanceMutex;
    static std::weak_ptr<LoopLibrary> instance;

    const std::lock_guard<std::mutex> lock (instanceMutex);
    auto library = instance.lock();
    if (library == nullptr)
    {
        library.reset (new LoopLibrary());
        instance = library;
    }
    return library;
}

LoopLibrary::LoopLibrary() : juce::Thread ("FilePlaybackThread") {}

LoopLibrary::~LoopLibrary()
{
    // The decoder looks for the exit flag between chunks, so it ends within one chunk's work.
    // A bounded stop would kill it by force when that outlasts the bound, and a killed thread
    // takes the whole process down.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

std::shared_ptr<const SharedLoop> LoopLibrary::request (const void* data, size_t numBytes, int fileType)
{
    std::shared_ptr<SharedLoop> loop;
    bool startDecoder = false;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& known : loops)
            if (known->isFor (data, numBytes, fileType))
                return known;

        loop = std::make_shared<SharedLoop> (data, numBytes, fileType);
        loops.push_back (loop);
        startDecoder = ! decoderActive;
        decoderActive = true;
    }

    if (startDecoder)
    {
        // A decoder that found nothing more to do is on its way out; let it finish first.
        waitForThreadToExit (-1);
        startThread (juce::Thread::Priority::normal);
    }

    return loop;
}

bool LoopLibrary::waitUntilDecoded (int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (std::all_of (loops.begin(), loops.end(), [] (const auto& loop) { return loop->isFinished(); }))
                return true;
        }

        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void LoopLibrary::run()
{
    while (auto loop = nextToDecode())
    {
        auto decoded = decode (*loop);
        if (threadShouldExit())
            return;

        loop->loop = std::move (decoded);
        loop->finished.store (true, std::memory_order_release);
    }
}

std::shared_ptr<SharedLoop> LoopLibrary::nextToDecode()
{
    const std::lock_guard<std::mutex> lock (mutex);

    for (const auto& loop : loops)
        if (! loop->isFinished())
            return loop;

    // Decided under the lock, so a request that comes after this starts a new decoder.
    decoderActive = false;
    return nullptr;
}

std::unique_ptr<DecodedLoop> LoopLibrary::decode (const SharedLoop& file)
{
    juce::AudioFormat* format = file.type == SharedLoop::oggVorbisFile ? static_cast<juce::AudioFormat*> (&oggFormat)
                              : file.type == SharedLoop::flacFile      ? static_cast<juce::AudioFormat*> (&flacFormat)
                                                                       : nullptr;
    if (format == nullptr || file.bytes == nullptr || file.size == 0)
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (
        format->createReaderFor (new juce::MemoryInputStream (file.bytes, file.size, false), true));
    if (reader == nullptr)
        return {};

    const auto frames = reader->lengthInSamples;
    const auto channels = static_cast<int> (reader->numChannels);
    if (frames <= 0 || frames > longestFileFrames || channels <= 0 || channels > mostChannels || ! (reader->sampleRate > 0.0))
        return {};

    auto loop = std::make_unique<DecodedLoop>();
    loop->sampleRate = reader->sampleRate;

    try
    {
        loop->samples.setSize (channels, static_cast<int> (frames));
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }

    loop->samples.clear();

    // In chunks, so that a library let go while decoding stops quickly.
    for (int start = 0; start < static_cast<int> (frames); start += decodeChunkFrames)
    {
        if (threadShouldExit())
            return {};

        const auto count = std::min (decodeChunkFrames, static_cast<int> (frames) - start);
        reader->read (&loop->samples, start, count, start, true, true);
    }

    return loop;
}
} // namespace kestrin
