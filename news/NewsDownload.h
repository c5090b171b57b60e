#pragma once

#include <juce_core/juce_core.h>

#include "news/NewsServer.h"

namespace kestrin
{
/** One download of the news document. It follows redirects itself, so every address it
    visits passes the server's rule; it accepts only an HTTP 200 answer of bounded size that
    arrived whole; and another thread can cancel it at any moment (the stream is torn down,
    so a stalled server never holds the caller for longer than the stream's poll interval). */
class NewsDownload
{
public:
    struct Result
    {
        bool succeeded = false;
        juce::String text;    // the answer, when it succeeded
        juce::String failure; // why it did not, otherwise
    };

    NewsDownload (NewsServer server, int connectionTimeoutMs);

    Result fetch (const juce::String& productText);

    /** Stops a running fetch and every later one. Safe from any thread. */
    void cancel();

    static constexpr int maxResponseBytes = 64 * 1024;
    static constexpr int maxRedirects = 5;
    /** Shown when no answer arrived at all (68 characters). */
    static constexpr const char* unreachableText = "Could not reach the Tervalo news server. News will be checked later.";

private:
    std::unique_ptr<juce::WebInputStream> open (const juce::String& address);
    void release (std::unique_ptr<juce::WebInputStream>& stream);
    Result readBody (juce::WebInputStream& stream);
    bool isCancelled() const;

    const NewsServer server;
    const int connectionTimeoutMs;

    mutable juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr; // guarded by streamLock
    bool cancelled = false;                       // guarded by streamLock
};
} // namespace kestrin
