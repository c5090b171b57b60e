#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

#include "core/SettingsStore.h"
#include "news/NewsDocument.h"
#include "news/NewsDownload.h"
#include "news/NewsServer.h"

namespace kestrin
{
/** Fetches the product's news document on its own thread ("TervaloPN"), keeps the last good
    copy in the news cache file, and turns it into notification entries and an unread flag.

    The editor reads the entries (a copy, under a lock) and reads and clears the unread flag
    (an atomic) on the message thread while this thread may be writing them. */
class PluginNotifications : public juce::Thread
{
public:
    /** What tests change: the server (a loopback one), the time-outs and the clock. */
    struct Options
    {
        NewsServer server = NewsServer::tervalo();
        int connectionTimeoutMs = 10000;
        /** How long the destructor waits for the thread once the download is cancelled. */
        int stopTimeoutMs = 4000;
        std::function<juce::int64()> currentTimeMillis = [] { return juce::Time::currentTimeMillis(); };
    };

    /** The product text names the product on the news server. */
    explicit PluginNotifications (const juce::String& productText);
    PluginNotifications (const juce::String& productText, Options options);
    ~PluginNotifications() override;

    /** Reads the news switch; when it is on, parses a fresh cache at once (so the badge is
        right before the download ends) and starts the download thread. */
    void checkAndStart();

    /** Rebuilds the entries from the cache file; may set the unread flag. */
    void parseNewsFile();

    static bool isNewerVersion (const juce::String& candidate, const juce::String& current);

    int getUnread() const noexcept { return unread.load(); }
    void clearUnread() noexcept { unread.store (0); }
    int getNumEntries() const;
    juce::Array<NotificationItem> getEntries() const;
    /** Empty, or why the last download failed. */
    juce::String getStatusText() const;

    /** The global setting that switches the news on and off; the options menu writes it. */
    static constexpr const char* newsSwitchKey = "TV-pn1";
    static constexpr const char* productVersion = "1.2.5";
    static constexpr double maxCacheAgeHours = 36.0;

private:
    void run() override;
    bool writeCache (const juce::String& text);
    double cacheAgeHours (const juce::File& cache) const;
    void setStatusText (const juce::String& text);

    const juce::String productName;
    juce::String statusText;              // guarded by lock
    std::atomic<int> unread { 0 };
    SettingsStore settings;               // used by the constructing thread, then by this thread
    juce::Array<NotificationItem> entries; // guarded by lock
    mutable juce::CriticalSection lock;

    const Options options;
    NewsDownload download;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};
} // namespace kestrin
