#include "news/PluginNotifications.h"

#include "core/platform/Platform.h"

namespace kestrin
{
namespace
{
constexpr const char* notANewsDocumentText = "The news server's answer is not a news document.";
constexpr const char* cacheNotWrittenText = "The news cache could not be written.";

/** Pins the module once per process, the first time a pass is about to start. */
bool keepOurModuleLoaded()
{
    static const bool kept = platform::keepThisModuleLoaded();
    return kept;
}
} // namespace

/** Everything the news thread touches. The thread holds a share, so the owner may go while a
    pass still runs. */
struct PluginNotifications::Shared
{
    Shared (const juce::String& productText, Options newsOptions)
        : productName (productText),
          options (std::move (newsOptions)),
          download (options.server, options.connectionTimeoutMs, [this] { goOnWith (Step::downloadStop); })
    {
    }

    void runPass (const juce::File& cache);
    void parse (const juce::File& cache);
    bool writeCache (const juce::File& cache, const juce::String& text);
    void setStatusText (const juce::String& text);

    /** Calls the test hook, then tells whether the pass should go on. */
    bool goOnWith (Step step)
    {
        if (options.beforeStep)
            options.beforeStep (step);
        return ! shouldExit.load();
    }

    const juce::String productName;
    const Options options;
    NewsDownload download;

    std::atomic<int> unread { 0 };
    std::atomic<bool> shouldExit { false };
    std::atomic<bool> passRunning { false };

    mutable juce::CriticalSection lock;
    juce::String statusText;               // guarded by lock
    juce::Array<NotificationItem> entries; // guarded by lock
};

PluginNotifications::PluginNotifications (const juce::String& productText)
    : PluginNotifications (productText, Options())
{
}

PluginNotifications::PluginNotifications (const juce::String& productText, Options newsOptions)
    : shared (std::make_shared<Shared> (productText, std::move (newsOptions)))
{
}

PluginNotifications::~PluginNotifications()
{
    // Only signals, never waits: a host destroys instances on its own thread, one after the
    // other, and a name lookup that never answers would hold each destroy as long as it takes.
    // The news thread tears its download down itself and finishes on its own share.
    shared->shouldExit = true;
    shared->download.requestStop();
}

void PluginNotifications::checkAndStart()
{
    {
        const juce::ScopedLock sl (shared->lock);
        shared->entries.clear();
    }

    settings.loadGlobal();
    settings.loadProduct();

    if (! settings.getGlobalBool (newsSwitchKey, true))
        return;

    const juce::File cache (settings.getNewsFile());

    if (! cache.existsAsFile())
        cache.getParentDirectory().createDirectory();
    else if (cacheAgeHours (cache) <= maxCacheAgeHours)
        shared->parse (cache);

    if (shared->passRunning.exchange (true))
        return;

    // A pass may outlive this instance, and the host may unload the module as soon as its
    // instances are gone: without its code kept loaded there is no pass.
    if (! keepOurModuleLoaded())
    {
        shared->passRunning = false;
        return;
    }

    const auto launched = juce::Thread::launch ([pass = shared, cache]
    {
        juce::Thread::setCurrentThreadName ("TervaloPN");
        pass->runPass (cache);
        pass->passRunning = false;
    });

    if (! launched)
        shared->passRunning = false;
}

double PluginNotifications::cacheAgeHours (const juce::File& cache) const
{
    // An unreadable modification time reads as 1970, far older than any fresh cache.
    const auto modified = cache.getLastModificationTime().toMilliseconds();
    return (double) (shared->options.currentTimeMillis() - modified) * 0.001 / 3600.0;
}

void PluginNotifications::Shared::runPass (const juce::File& cache)
{
    setStatusText ({});

    if (! goOnWith (Step::download))
        return;

    const auto answer = download.fetch (productName);

    if (shouldExit)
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

    if (! goOnWith (Step::cacheWrite))
        return;

    if (! writeCache (cache, answer.text))
        setStatusText (cacheNotWrittenText);

    if (! goOnWith (Step::cacheRead))
        return;

    parse (cache); // after a failed write this parses the older copy
}

bool PluginNotifications::Shared::writeCache (const juce::File& cache, const juce::String& text)
{
    const auto bytes = newsdocument::withCrLf (text).toStdString();

    // A partly written copy never replaces the cache, and the cache takes the name itself,
    // so a link of that name in the shared folder is never written through.
    return ! shouldExit && platform::replaceFileWithData (cache, bytes.data(), bytes.size());
}

void PluginNotifications::Shared::parse (const juce::File& cache)
{
    juce::Array<NotificationItem> found;

    // Read only when it is a regular file, and capped: the folder is shared by every user.
    if (const auto root = newsdocument::parseFile (cache))
    {
        found = newsdocument::itemsFor (*root, productVersion);

        if (newsdocument::marksUnread (*root, productVersion))
            unread.store (1);
    }

    const juce::ScopedLock sl (lock);
    entries.swapWith (found);
}

void PluginNotifications::Shared::setStatusText (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    statusText = text;
}

void PluginNotifications::parseNewsFile()
{
    shared->parse (juce::File (settings.getNewsFile()));
}

bool PluginNotifications::isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    return newsdocument::isNewerVersion (candidate, current);
}

int PluginNotifications::getUnread() const noexcept { return shared->unread.load(); }
void PluginNotifications::clearUnread() noexcept { shared->unread.store (0); }
bool PluginNotifications::isThreadRunning() const noexcept { return shared->passRunning.load(); }

int PluginNotifications::getNumEntries() const
{
    const juce::ScopedLock sl (shared->lock);
    return shared->entries.size();
}

juce::Array<NotificationItem> PluginNotifications::getEntries() const
{
    const juce::ScopedLock sl (shared->lock);
    return shared->entries;
}

juce::String PluginNotifications::getStatusText() const
{
    const juce::ScopedLock sl (shared->lock);
    return shared->statusText;
}
} // namespace kestrin
