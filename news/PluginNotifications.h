#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

#include "core/platform/SettingsStore.h"
#include "news/NewsDocument.h"
#include "news/NewsDownload.h"
#include "news/NewsServer.h"

namespace kestrin
{
/** Fetches the product's news document on its own thread ("TervaloPN"), keeps the last good
    copy in the news cache file, and turns it into notification entries and an unread flag.

    The editor reads the entries (a copy, under a lock) and reads and clears the unread flag
    (an atomic) on the message thread while the news thread may be writing them.

    Everything the news thread touches lives in a share of its own, which the thread holds
    too. The destructor only asks the pass to stop and returns: whatever stopping costs
    (tearing the download down, joining its worker, a name lookup that never answers) the news
    thread pays, and it finishes by itself on its own share. So that its code is still there
    when it does, a pass keeps the module that holds it loaded until the process ends. A
    thread is never ended by force: that aborts the host. */
class PluginNotifications
{
public:
    /** The news thread's steps that may wait on the disk or the network. */
    enum class Step
    {
        download,
        downloadStop, // tearing down a download that a stop cut short
        cacheWrite,
        cacheRead
    };

    /** What tests change: the server (a loopback one), the time-outs and the clock, and a
        call before each step, where a test can hold the thread. */
    struct Options
    {
        NewsServer server = NewsServer::tervalo();
        int connectionTimeoutMs = 10000;
        std::function<juce::int64()> currentTimeMillis = [] { return juce::Time::currentTimeMillis(); };
        std::function<void (Step)> beforeStep;
    };

    /** The product text names the product on the news server. */
    explicit PluginNotifications (const juce::String& productText);
    PluginNotifications (const juce::String& productText, Options options);
    ~PluginNotifications();

    /** Reads the news switch; when it is on, parses a fresh cache at once (so the badge is
        right before the download ends) and starts the download thread. At most once. */
    void checkAndStart();

    /** Rebuilds the entries from the cache file; may set the unread flag. */
    void parseNewsFile();

    static bool isNewerVersion (const juce::String& candidate, const juce::String& current);

    int getUnread() const noexcept;
    void clearUnread() noexcept;
    int getNumEntries() const;
    juce::Array<NotificationItem> getEntries() const;
    /** Empty, or why the last download failed. */
    juce::String getStatusText() const;
    /** True while the news thread's pass has not ended. */
    bool isThreadRunning() const noexcept;

    /** The global setting that switches the news on and off; the options menu writes it. */
    static constexpr const char* newsSwitchKey = "TV-pn1";
    static constexpr const char* productVersion = "1.2.5";
    static constexpr double maxCacheAgeHours = 36.0;

private:
    struct Shared;

    double cacheAgeHours (const juce::File& cache) const;

    SettingsStore settings; // the constructing thread's and the message thread's, never the news thread's
    const std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};
} // namespace kestrin
