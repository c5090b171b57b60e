#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

#include "news/NewsServer.h"

namespace kestrin
{
/** One download of the news document. It follows redirects itself, so every address it
    visits passes the server's rule; it accepts only an HTTP 200 answer of bounded size that
    arrived whole; and another thread can stop it at any moment without waiting for anything.

    The connection runs on a worker thread that `fetch` starts and joins. A stop wakes the
    fetching thread, which tears the connection down and joins the worker itself: tearing a
    connection down can take as long as the system's name lookup (curl's clean-up waits for
    it), and that wait belongs to the thread that fetches, never to the one that stops. */
class NewsDownload
{
public:
    struct Result
    {
        bool succeeded = false;
        juce::String text;    // the answer, when it succeeded
        juce::String failure; // why it did not, otherwise
    };

    /** `beforeStopTeardown` is called on the fetching thread just before it tears down a
        connection that a stop cut short (tests hold the thread there). */
    NewsDownload (NewsServer server, int connectionTimeoutMs, std::function<void()> beforeStopTeardown = {});

    /** Blocks until the answer is in, or until a stop has ended the connection. */
    Result fetch (const juce::String& productText);

    /** Stops a running fetch and every later one. It only signals: it never waits and never
        touches the connection, so any thread may call it, a host's included. */
    void requestStop();

    static constexpr int maxResponseBytes = 64 * 1024;
    static constexpr int maxRedirects = 5;
    /** Shown when no answer arrived at all (68 characters). */
    static constexpr const char* unreachableText = "Could not reach the Tervalo news server. News will be checked later.";

private:
    Result fetchOnThisThread (const juce::String& productText);
    Result fetchAndSignal (const juce::String& productText);
    void tearDownStoppedConnection();
    std::unique_ptr<juce::WebInputStream> open (const juce::String& address);
    void release (std::unique_ptr<juce::WebInputStream>& stream);
    Result readBody (juce::WebInputStream& stream);

    const NewsServer server;
    const int connectionTimeoutMs;
    const std::function<void()> beforeStopTeardown;

    std::atomic<bool> stopRequested { false };
    juce::WaitableEvent wakeFetchingThread; // the worker is done, or a stop was requested

    juce::CriticalSection streamLock;             // the worker's and the fetching thread's, never a stopper's
    juce::WebInputStream* activeStream = nullptr; // guarded by streamLock
};
} // namespace kestrin
