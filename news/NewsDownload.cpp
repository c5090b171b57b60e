#include "news/NewsDownload.h"

#include <system_error>
#include <thread>

namespace kestrin
{
namespace
{
constexpr const char* cancelledText = "The news download was cancelled.";

NewsDownload::Result failed (const juce::String& reason)
{
    return { false, {}, reason };
}

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

NewsDownload::NewsDownload (NewsServer newsServer, int timeoutMs, std::function<void()> beforeTeardown)
    : server (std::move (newsServer)), connectionTimeoutMs (timeoutMs), beforeStopTeardown (std::move (beforeTeardown))
{
}

NewsDownload::Result NewsDownload::fetch (const juce::String& productText)
{
    if (stopRequested)
        return failed (cancelledText);

    Result result;
    std::thread worker;

    try
    {
        worker = std::thread ([this, &result, productText] { result = fetchAndSignal (productText); });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: a stop then waits for the connection's own time-out, on this thread.
        return fetchOnThisThread (productText);
    }

    wakeFetchingThread.wait();

    if (stopRequested)
        tearDownStoppedConnection();

    worker.join();
    return result;
}

NewsDownload::Result NewsDownload::fetchAndSignal (const juce::String& productText)
{
    juce::Thread::setCurrentThreadName ("TervaloPN fetch");
    Result result;

    try
    {
        result = fetchOnThisThread (productText);
    }
    catch (const std::exception&)
    {
        result = failed (unreachableText);
    }

    wakeFetchingThread.signal();
    return result;
}

void NewsDownload::requestStop()
{
    stopRequested = true;
    wakeFetchingThread.signal();
}

void NewsDownload::tearDownStoppedConnection()
{
    if (beforeStopTeardown)
        beforeStopTeardown();

    // The worker may be inside the stream's connect or read: cancelling ends them, and the
    // worker then sees the stop and leaves.
    const juce::ScopedLock lock (streamLock);
    if (activeStream != nullptr)
        activeStream->cancel();
}

NewsDownload::Result NewsDownload::fetchOnThisThread (const juce::String& productText)
{
    auto address = server.addressFor (productText);

    for (int redirects = 0; redirects <= maxRedirects; ++redirects)
    {
        if (! server.mayVisit (address))
            return failed ("The news server sent us to an address that is not allowed.");

        auto stream = open (address);
        if (stream == nullptr)
            return failed (cancelledText);

        const bool connected = stream->connect (nullptr);
        const auto status = stream->getStatusCode();

        if (! connected || status <= 0 || stopRequested)
        {
            release (stream);
            return failed (unreachableText);
        }

        if (isRedirect (status))
        {
            const auto location = stream->getResponseHeaders()["Location"];
            release (stream);

            if (location.isEmpty())
                return failed ("The news server sent a redirect without an address.");

            address = NewsServer::resolveRedirect (address, location);
            continue;
        }

        if (status != 200)
        {
            release (stream);
            return failed ("The news server answered with status " + juce::String (status) + ".");
        }

        auto result = readBody (*stream);
        release (stream);
        return result;
    }

    return failed ("The news server redirected too often.");
}

NewsDownload::Result NewsDownload::readBody (juce::WebInputStream& stream)
{
    const auto announcedLength = stream.getTotalLength();
    if (announcedLength > maxResponseBytes)
        return failed ("The news server's answer was too large.");

    juce::MemoryBlock body;
    char chunk[4096];

    while (! stream.isExhausted() && ! stopRequested)
    {
        const auto bytesRead = stream.read (chunk, (int) sizeof (chunk));
        if (bytesRead <= 0)
            break;

        if (body.getSize() + (size_t) bytesRead > (size_t) maxResponseBytes)
            return failed ("The news server's answer was too large.");

        body.append (chunk, (size_t) bytesRead);
    }

    // A dropped connection ends the stream early: the length check catches it when the
    // server announced a length, the stream's error when it did not.
    if (stream.isError() || stopRequested || (announcedLength >= 0 && (juce::int64) body.getSize() != announcedLength))
        return failed ("The news server's answer was incomplete.");

    return { true, juce::String::createStringFromData (body.getData(), (int) body.getSize()), {} };
}

std::unique_ptr<juce::WebInputStream> NewsDownload::open (const juce::String& address)
{
    // Redirects are followed here, not inside the stream, so each address is checked first.
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
    stream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

    // Checked under the lock the teardown takes: a stop either finds this stream there or is
    // seen here.
    const juce::ScopedLock lock (streamLock);
    if (stopRequested)
        return nullptr;

    activeStream = stream.get();
    return stream;
}

void NewsDownload::release (std::unique_ptr<juce::WebInputStream>& stream)
{
    {
        const juce::ScopedLock lock (streamLock);
        activeStream = nullptr;
    }
    stream.reset();
}
} // namespace kestrin
