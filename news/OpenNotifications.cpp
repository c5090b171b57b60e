/*
 * Rebuilds the window's rows on every open; with the news off it shows only the fixed off entry
 * and returns before the badge and unread flag are touched.
 */
#include "news/OpenNotifications.h"

namespace kestrin
{
void openNotifications (NotificationWindow& window, KestrinTopNotificationAmount& badge,
                        PluginNotifications& news, SettingsStore& settings)
{
    using namespace fixednotifications;

    // Rows append in the order added, so the old rows go first.
    window.clearNotifications();
    settings.loadGlobal();

    if (! settings.getGlobalBool (PluginNotifications::newsSwitchKey, true))
    {
        // The badge and the unread flag wait until the news are on again.
        window.addNotification (newsOffTitle, newsOffText, "#", newsOffCategory);
        window.showNotifications();
        return;
    }

    const auto entries = news.getEntries();
    for (const auto& entry : entries)
        window.addNotification (entry.title, entry.text, entry.link, entry.category);

    if (entries.isEmpty())
        window.addNotification (noNewsTitle, noNewsText, "#", noNewsCategory);

    window.showNotifications();

    // Resizes the badge to 11 x 16 at its current position, then zeroes its count.
    badge.setBounds (badge.getX(), badge.getY(), 11, 16);
    badge.setCount (0);
    news.clearUnread();
}
} // namespace kestrin
