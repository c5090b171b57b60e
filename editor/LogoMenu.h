#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The menu under the logo: the maker's site and its pages on outside services. The addresses
    are fixed here; nothing read from a file or the network can change where they lead. */
namespace logomenu
{
struct Page
{
    const char* text;
    const char* icon; // embedded resource name of the item's black SVG icon
    const char* address;
};

/** In menu order; a separator follows the first. */
inline constexpr Page pages[] = {
    { "www.tervalo.com", "logo_svg", "https://www.tervalo.com/" },
    { "Join our Discord server", "discordIcon_svg", "https://discord.gg/tervalo" },
    { "Follow us on Instagram", "instagramIcon_svg", "https://www.instagram.com/tervalo/" },
    { "Follow us on Bluesky", "blueskyIcon_svg", "https://bsky.app/profile/tervalo.com" },
    { "Follow us on Facebook", "facebookIcon_svg", "https://www.facebook.com/tervalo/" },
    { "Watch us on Youtube", "youtubeIcon_svg", "https://www.youtube.com/@tervalo" },
};

/** Empties the menu and fills it with the pages; each item opens its page through `open`. */
void fill (juce::PopupMenu& menu, std::function<void (const juce::URL&)> open);
} // namespace logomenu
