#include "news/NewsDownload.h"

namespace kestrin
{
namespace
{
NewsDownload::Result failed (const juce::String& reason)
{
    return { false, {}, reason };
}

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

NewsDownload::NewsDownload (NewsServer newsServer, int timeoutMs)
    : server (std::move (newsServer)), connectionTimeoutMs (timeoutMs)
{
}

NewsDownload::Result NewsDownload::fetch (const juce::String& productText)
{
    auto address = server.addressFor (productText);

    for (int redirects = 0; redirects <= maxRedirects; ++redirects)
    {
        if (! server.mayVisit (address))
            return failed ("The news server sent us to an address that is not allowed.");

        auto stream = open (address);
        if (stream == nullptr)
            return failed ("The news download was cancelled.");

        const bool connected = stream->connect (nullptr);
        const auto status = stream->getStatusCode();

        if (! connected || status <= 0 || isCancelled())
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

    while (! stream.isExhausted() && ! isCancelled())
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
    if (stream.isError() || isCancelled() || (announcedLength >= 0 && (juce::int64) body.getSize() != announcedLength))
        return failed ("The news server's answer was incomplete.");

    return { true, juce::String::createStringFromData (body.getData(), (int) body.getSize()), {} };
}

std::unique_ptr<juce::WebInputStream> NewsDownload::open (const juce::String& address)
{
    // Redirects are followed here, not inside the stream, so each address is checked first.
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
    stream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

    const juce::ScopedLock lock (streamLock);
    if (cancelled)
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

void NewsDownload::cancel()
{
    const juce::ScopedLock lock (streamLock);
    cancelled = true;

    if (activeStream != nullptr)
        activeStream->cancel();
}

bool NewsDownload::isCancelled() const
{
    const juce::ScopedLock lock (streamLock);
    return cancelled;
}
} // namespace kestrin
