#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrin
{
/** The three row icons and the category words that pick them. */
namespace notificationicons
{
    enum class Kind
    {
        download, // an arrow into a tray
        face,     // a round face
        paper     // a newspaper, for everything else
    };

    inline constexpr const char* downloadKeyword = "update";
    inline constexpr const char* faceKeyword = "smiley";

    /** The icon for a category (keywords compared ignoring case; download wins). */
    Kind kindFor (const juce::String& category);

    /** The icon's embedded SVG text. */
    juce::String embeddedSvg (Kind kind);

    /** The icon as a drawable, or null when its artwork is missing or unreadable. */
    std::unique_ptr<juce::Drawable> create (Kind kind);
} // namespace notificationicons
} // namespace kestrin
