#pragma once

#include "core/platform/SettingsStore.h"
#include "news/KestrinTopNotificationAmount.h"
#include "news/NotificationWindow.h"
#include "news/PluginNotifications.h"

namespace kestrin
{
/** The notifications button's action: fills the window with the news entries (or a fixed
    entry when the news are off or there are none), shows it, and, when the news are on,
    clears the badge and the unread flag. Runs on the message thread; `settings` is the plug-in
    window's own store. */
void openNotifications (NotificationWindow& window, KestrinTopNotificationAmount& badge,
                        PluginNotifications& news, SettingsStore& settings);

/** The fixed entries. */
namespace fixednotifications
{
    inline constexpr const char* newsOffTitle = "Notifications are off.";
    inline constexpr const char* newsOffText = "Turn news on in the options menu to see what is new here.";
    inline constexpr const char* newsOffCategory = "system";
    inline constexpr const char* noNewsTitle = "All is quiet.";
    inline constexpr const char* noNewsText = "There is nothing new. Ondrel is up to date today.";
    inline constexpr const char* noNewsCategory = "smiley";
} // namespace fixednotifications
} // namespace kestrin
