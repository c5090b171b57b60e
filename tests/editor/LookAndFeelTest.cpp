/*
 * Checks KestrinLookAndFeel without opening a window. It works out contrast ratios from the
 * colours the look-and-feel returns, checks which colours are fully transparent, and checks the
 * typefaces and fonts it picks by style and by component name. It also checks the popup-menu
 * options it gives combo boxes. Drawing tests go through paintInto, which paints into a cleared
 * offscreen image, so any pixel still at alpha 0 was never painted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editor/KestrinLookAndFeel.h"
#include "resources/layout/TopBarLayout.h"

using kestrin::KestrinLookAndFeel;

namespace
{
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // The last argument clears the ARGB image, so every pixel starts at alpha 0 and tests can read
    // "alpha 0" as "nothing drawn here".
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace

TEST (KestrinLookAndFeel, TextStandsOutFromWhatItIsDrawnOn)
{
    // Contrast ratios as the web's accessibility guidelines define them: at least 4.5 for text,
    // 3 for marks that are not text. Translucent fills are seen over black, the darkest the
    // editor gets beneath a bubble.
    KestrinLookAndFeel lookAndFeel;
    // Looks each colour up by id in the look-and-feel's own table, so the rows below test exactly
    // what the widgets will draw with.
    const auto colour = [&] (int id) { return lookAndFeel.findColour (id); };
    const auto menuPanel = colour (juce::PopupMenu::highlightedBackgroundColourId);
    // The bubble is seen at 0.94 opacity over black, and the button fill is then blended at 0.9
    // over that bubble, so each row compares against the colour that actually ends up on screen.
    const auto bubble = juce::Colours::black.overlaidWith (colour (juce::BubbleComponent::backgroundColourId).withMultipliedAlpha (0.94f));
    const auto button = bubble.overlaidWith (colour (juce::TextButton::buttonColourId).withMultipliedAlpha (0.9f));

    struct Row
    {
        const char* what;
        juce::Colour foreground, background;
        double leastContrast;
    };
    const Row rows[] = {
        { "menu item", colour (juce::PopupMenu::textColourId), menuPanel, 4.5 },
        { "highlighted menu item", colour (juce::PopupMenu::highlightedTextColourId), menuPanel.darker (0.06f), 4.5 },
        { "menu section header", colour (juce::PopupMenu::headerTextColourId), menuPanel, 4.5 },
        { "padlock icon in a menu", colour (juce::Label::textColourId), menuPanel, 3.0 },
        { "value bubble", colour (juce::TooltipWindow::textColourId), bubble, 4.5 },
        { "tooltip", colour (juce::TooltipWindow::textColourId), colour (juce::TooltipWindow::backgroundColourId), 4.5 },
        { "typed value", colour (juce::TextEditor::textColourId), bubble, 4.5 },
        { "selected typed value", colour (juce::TextEditor::highlightedTextColourId), colour (juce::TextEditor::highlightColourId), 4.5 },
        { "caret", colour (juce::CaretComponent::caretColourId), bubble, 3.0 },
        { "toggle button", colour (juce::ToggleButton::textColourId), bubble, 4.5 },
        { "text button", colour (juce::TextButton::textColourOffId), button, 4.5 },
        { "preset name in the top bar", colour (juce::ComboBox::textColourId), topBarLayout::colours::boxFill, 4.5 },
        { "preset box arrow", colour (juce::ComboBox::arrowColourId), topBarLayout::colours::boxFill, 3.0 },
    };

    const auto luminance = [] (juce::Colour c)
    {
        // Turns one 8-bit channel into linear light: very dark values scale straight down, and the
        // rest follow a power curve. For example, byte 0 gives 0 and byte 255 gives 1.
        const auto linear = [] (juce::uint8 byte)
        {
            const auto v = byte / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        // Weights the three linear channels into one relative luminance. Pure white comes out as 1
        // and pure black as 0, so white on black scores (1 + 0.05) / (0 + 0.05) = 21, the highest
        // ratio possible.
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };

    for (const auto& row : rows)
    {
        // The luminance formula ignores alpha, so a translucent foreground would score a contrast
        // it does not really have.
        EXPECT_TRUE (row.foreground.isOpaque()) << row.what;
        const auto a = luminance (row.foreground), b = luminance (row.background);
        EXPECT_GE ((std::max (a, b) + 0.05) / (std::min (a, b) + 0.05), row.leastContrast) << row.what;
    }

    // Marks that must be told apart from their surroundings without being text.
    const auto apart = [] (juce::Colour a, juce::Colour b)
    {
        // Gives the largest difference on any single channel, in 0 to 255 steps. If the panel is
        // 0xd2d2d2, as the menu-item test below expects, darkening it gives 0xc6c6c6, which is 12
        // apart and passes the 10 needed.
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
    };
    EXPECT_GE (apart (menuPanel.darker (0.06f), menuPanel), 10) << "the highlighted menu item";
    EXPECT_GE (apart (colour (juce::TextEditor::highlightColourId), bubble), 24) << "the selection in the typed value";
}

TEST (KestrinLookAndFeel, PanelsDrawnByTheWidgetsShowNoBoxAroundThem)
{
    // Menus, the typed value's field and the news list draw on rounded panels of their own: the
    // components behind them stay clear, so no square corner or frame shows around a panel.
    KestrinLookAndFeel lookAndFeel;
    // The id is printed in hex on failure so a failing colour can be matched to its JUCE constant.
    for (const auto id : { (int) juce::PopupMenu::backgroundColourId, (int) juce::TextEditor::backgroundColourId,
                           (int) juce::TextEditor::outlineColourId, (int) juce::TextEditor::focusedOutlineColourId,
                           (int) juce::ListBox::backgroundColourId })
        EXPECT_TRUE (lookAndFeel.findColour (id).isTransparent()) << std::hex << id;
}

TEST (KestrinLookAndFeel, TypefacesByStyleAndLabelFontsByName)
{
    KestrinLookAndFeel lookAndFeel;
    const auto regular = KestrinLookAndFeel::getRegularTypeface();
    const auto bold = KestrinLookAndFeel::getBoldTypeface();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_NE (regular.get(), bold.get());
    // A second call must hand back the same object, so the typeface is built once and shared by
    // every caller.
    EXPECT_EQ (KestrinLookAndFeel::getRegularTypeface().get(), regular.get()) << "created once per process";

    // Only the plain bold style maps to the bold face. Every other style shown, including bold
    // italic and bold underlined, falls back to the regular face.
    const std::pair<int, juce::Typeface*> styles[] = {
        { juce::Font::bold, bold.get() },
        { juce::Font::plain, regular.get() },
        { juce::Font::bold | juce::Font::italic, regular.get() },
        { juce::Font::bold | juce::Font::underlined, regular.get() },
        { juce::Font::italic, regular.get() },
    };
    for (const auto& [style, face] : styles)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f, style)).get(), face) << style;

    // The label's name picks its font: "pluginName" gets the bold face at 27 with 0.01 extra
    // kerning, whatever size the label itself asks for.
    juce::Label pluginName ("pluginName");
    pluginName.setFont (juce::Font (11.0f));
    const auto nameFont = lookAndFeel.getLabelFont (pluginName);
    EXPECT_EQ (nameFont.getTypefacePtr().get(), bold.get());
    EXPECT_FLOAT_EQ (nameFont.getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (nameFont.getExtraKerningFactor(), 0.01f);

    juce::Label ignoring ("ignoreFont");
    const juce::Font own ("Serif", 19.0f, juce::Font::italic);
    ignoring.setFont (own);
    // A label named "ignoreFont" gets back exactly the font it was given, family and style
    // included.
    EXPECT_EQ (lookAndFeel.getLabelFont (ignoring), own);

    juce::Label caption ("caption");
    caption.setFont (juce::Font (13.5f, juce::Font::bold));
    const auto captionFont = lookAndFeel.getLabelFont (caption);
    EXPECT_EQ (captionFont.getTypefacePtr().get(), bold.get());
    // A "caption" label keeps its own size in points but has its typeface swapped for the bold
    // one.
    EXPECT_NEAR (captionFont.getHeightInPoints(), caption.getFont().getHeightInPoints(), 1.0e-3);
}

TEST (KestrinLookAndFeel, ComboBoxFontsAndMenuParents)
{
    KestrinLookAndFeel lookAndFeel;
    juce::ComboBox noiseType ("NoiseType"), preset ("Preset");
    // Combo boxes are told apart by name: "NoiseType" gets 16 px text and "Preset" gets 14 px.
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (noiseType).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (preset).getHeight(), 14.0f);

    juce::Label label;
    label.setSize (10, 22);
    // The label's height (22 here) sets the item height of the Preset popup, and the NoiseType
    // popup may spread into at most two columns.
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (noiseType, label).getMaximumNumColumns(), 2);
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (preset, label).getStandardItemHeight(), 22);

    juce::Component outer, target, elsewhere;
    outer.addChildComponent (target);
    // With no parent given, the target's parent is chosen, so the menu opens inside the editor. An
    // explicit parent wins, and a target with no parent at all gives nullptr.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&target)), &outer)
        << "menus open inside the editor";

    juce::Component lonely;
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&lonely)
                                                                 .withParentComponent (&elsewhere)),
               &elsewhere);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&lonely)), nullptr)
        << "a desktop menu window";
}

TEST (KestrinLookAndFeel, HighlightedInactiveMenuItemKeepsItsPanel)
{
    KestrinLookAndFeel lookAndFeel;
    const auto item = paintInto (200, 24, [&] (juce::Graphics& g)
    {
        // The flags ask for an item that is highlighted but not active. It must still draw its
        // darkened panel, which is inset 5 px from each side.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, false, true, false, false, "Item", {}, nullptr, nullptr);
    });
    EXPECT_EQ (item.getPixelAt (190, 12).getARGB(), 0xffc6c6c6) << "0xd2d2d2 darkened by 0.06";
    EXPECT_EQ (item.getPixelAt (2, 12).getAlpha(), 0) << "the panel is inset by 5";

    const auto separator = paintInto (200, 10, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    // Row of the separator line, worked out with the same rounding the drawing code is expected to
    // use.
    const auto lineRow = juce::roundToInt (0.5f * 10.0f - 0.5f);
    // 0.3 of 255 is 76.5, and the stored 8-bit alpha comes out as 76.
    EXPECT_EQ (separator.getPixelAt (100, lineRow).getAlpha(), 76) << "0x202020 at alpha 0.3";
    EXPECT_EQ (separator.getPixelAt (100, lineRow - 1).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (100, lineRow + 1).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (3, lineRow).getAlpha(), 0) << "inset by 5";
}

TEST (KestrinLookAndFeel, ButtonBackgroundNeedsMoreThanOnePixel)
{
    KestrinLookAndFeel lookAndFeel;
    juce::TextButton button;
    // A button only 1 px wide or 1 px tall draws no background at all. Both orientations are
    // checked against the top-left pixel.
    for (const auto& size : { juce::Point<int> (1, 20), juce::Point<int> (20, 1) })
    {
        button.setSize (size.x, size.y);
        const auto image = paintInto (20, 20, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, false);
        });
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }

    button.setSize (20, 20);
    const auto drawn = paintInto (20, 20, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, false);
    });
    // Red at alpha 0.9 gives 229.5, which the 8-bit pixel stores as 230.
    EXPECT_EQ (drawn.getPixelAt (10, 10).getAlpha(), 230) << "alpha times 0.9 while enabled";
}

TEST (KestrinLookAndFeel, CornerMarkIsLightGreyAndBrightensUnderTheMouse)
{
    KestrinLookAndFeel lookAndFeel;
    // Returns the most opaque pixel of the painted corner mark, standing for the mark's own colour
    // at its strongest.
    auto brightest = [&] (bool mouseOver)
    {
        const auto image = paintInto (24, 24, [&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 24, 24, mouseOver, false); });
        juce::Colour best;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };

    const auto idle = brightest (false);
    const auto hovered = brightest (true);
    // At rest the mark reaches only alpha 76, about 0.3 of full. Under the mouse it is fully
    // opaque.
    EXPECT_EQ (idle.getAlpha(), 76);
    EXPECT_EQ (hovered.getAlpha(), 255);
    EXPECT_EQ (hovered.withAlpha ((juce::uint8) 255).getARGB(), 0xffd3d3d3);

    // The mark lies along the right and bottom edges.
    const auto image = paintInto (24, 24, [&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 24, 24, true, false); });
    // A pixel near the bottom-right is painted while one near the top-left is not, which places
    // the mark in the corner the resizer sits in.
    EXPECT_GT (image.getPixelAt (20, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
}
