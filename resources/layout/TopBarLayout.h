#pragma once

#include <juce_graphics/juce_graphics.h>

/** The top bar's layout: the 46-pixel strip along the window's upper edge, in the 950 x 669
    design space. The push buttons take their size from their images (drawn at half their pixel
    size), so only their positions are written here; the preset group follows the preset box.
    Tests read these. */
namespace topBarLayout
{
constexpr int height = 46;

/** The invisible button over logo and product name that opens the logo menu. */
const juce::Rectangle<int> logoArea { 0, 0, 230, height };
const juce::Rectangle<float> logo { 5.0f, 6.0f, 35.0f, 35.0f };
const juce::Rectangle<int> productName { 39, 1, 150, height };

//==============================================================================
// The preset group: arrows, box, save, delete, randomizer, on a rounded box.
const juce::Rectangle<int> presetGroupBox { 315, 10, 322, 29 };
constexpr juce::Point<int> previousPreset { 317, 11 };
constexpr juce::Point<int> nextPreset { 317, 25 };
constexpr int presetBoxY = 11;
constexpr int presetBoxWidth = 202, presetBoxHeight = 25;

/** Save, delete and randomizer sit this far right of the preset box's right edge. */
constexpr int saveOffset = 1, deleteOffset = 33, randomizerOffset = 65;

//==============================================================================
// The utility group: notifications with their badge, options, Bypass.
const juce::Rectangle<int> utilityGroupBox { 850, 10, 92, 29 };
constexpr juce::Point<int> notifications { 855, 14 };
constexpr juce::Point<int> options { 885, 14 };
constexpr juce::Point<int> bypass { 915, 14 };

/** The badge sits on the bell's upper right; the news panel hangs from the bell. */
const juce::Rectangle<int> badge { notifications.x + 12, notifications.y - 3, 11, 16 };
constexpr juce::Point<int> notificationAnchor { notifications.x + 19, notifications.y + 3 };

//==============================================================================
/** Both group boxes: a dark fill, a black outline and a faint line under the box. */
namespace colours
{
    const juce::Colour boxFill { 0xff232323 };
    const juce::Colour boxOutline { 0xff0a0a0b };
    const juce::Colour boxUnderline = juce::Colour (0xff333535).withAlpha (0.7f);
    const juce::Colour text { 0xffd2d2d2 };
    const juce::Colour menuIcon { 0xff202020 };
} // namespace colours
} // namespace topBarLayout
