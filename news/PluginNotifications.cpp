#include "news/PluginNotifications.h"

namespace kestrin
{
namespace
{
/** The cache is at most a capped answer with every line end doubled; anything larger in the
    shared folder was not written by us. */
constexpr juce::int64 maxCacheBytes = 2 * NewsDownload::maxResponseBytes;

constexpr const char* notANewsDocumentText = "The news server's answer is not a news document.";
} // namespace

PluginNotifications::PluginNotifications (const juce::String& productText)
    : PluginNotifications (productText, Options())
{
}

PluginNotifications::PluginNotifications (const juce::String& productText, Options newsOptions)
    : juce::Thread ("TervaloPN"),
      productName (productText),
      options (std::move (newsOptions)),
      download (options.server, options.connectionTimeoutMs)
{
}

PluginNotifications::~PluginNotifications()
{
    // A stalled server must not hold the host: cancel the stream, then wait a bounded time.
    signalThreadShouldExit();
    download.cancel();
    stopThread (options.stopTimeoutMs);
}

void PluginNotifications::checkAndStart()
{
    {
        const juce::ScopedLock sl (lock);
        entries.clear();
    }

    settings.loadGlobal();
    settings.loadProduct();

    if (! settings.getGlobalBool (newsSwitchKey, true))
        return;

    const juce::File cache (settings.getNewsFile());

    if (! cache.existsAsFile())
        cache.getParentDirectory().createDirectory();
    else if (cacheAgeHours (cache) <= maxCacheAgeHours)
        parseNewsFile();

    startThread();
}

double PluginNotifications::cacheAgeHours (const juce::File& cache) const
{
    // An unreadable modification time reads as 1970, far older than any fresh cache.
    const auto modified = cache.getLastModificationTime().toMilliseconds();
    return (double) (options.currentTimeMillis() - modified) * 0.001 / 3600.0;
}

void PluginNotifications::run()
{
    setStatusText ({});

    const auto answer = download.fetch (productName);

    if (threadShouldExit())
        return;

    if (! answer.succeeded)
    {
        setStatusText (answer.failure);
        return;
    }

    if (answer.text.containsIgnoreCase ("error"))
    {
        setStatusText (answer.text);
        return;
    }

    // Only a news document replaces the cache, so a broken answer never destroys a good copy.
    if (newsdocument::parse (answer.text) == nullptr)
    {
        setStatusText (notANewsDocumentText);
        return;
    }

    if (! writeCache (answer.text))
        setStatusText ("The news cache could not be written.");

    parseNewsFile(); // after a failed write this parses the older copy
}

bool PluginNotifications::writeCache (const juce::String& text)
{
    const juce::File cache (settings.getNewsFile());
    const juce::TemporaryFile temporary (cache, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (stream.openedOk())
        {
            const auto bytes = newsdocument::withCrLf (text).toStdString();
            written = stream.write (bytes.data(), bytes.size());
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }

    // A partly written copy never replaces the cache.
    return written && temporary.overwriteTargetFileWithTemporary();
}

void PluginNotifications::parseNewsFile()
{
    juce::Array<NotificationItem> found;
    const juce::File cache (settings.getNewsFile());

    if (cache.existsAsFile() && cache.getSize() <= maxCacheBytes)
    {
        if (const auto root = newsdocument::parse (cache.loadFileAsString()))
        {
            found = newsdocument::itemsFor (*root, productVersion);

            if (newsdocument::marksUnread (*root, productVersion))
                unread.store (1);
        }
    }

    const juce::ScopedLock sl (lock);
    entries.swapWith (found);
}

bool PluginNotifications::isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    return newsdocument::isNewerVersion (candidate, current);
}

int PluginNotifications::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries.size();
}

juce::Array<NotificationItem> PluginNotifications::getEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

juce::String PluginNotifications::getStatusText() const
{
    const juce::ScopedLock sl (lock);
    return statusText;
}

void PluginNotifications::setStatusText (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    statusText = text;
}
} // namespace kestrin
