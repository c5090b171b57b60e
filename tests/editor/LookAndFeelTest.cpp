#include <gtest/gtest.h>

#include "editor/KestrinLookAndFeel.h"

using kestrin::KestrinLookAndFeel;

namespace
{
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace

TEST (KestrinLookAndFeel, ColourTable)
{
    KestrinLookAndFeel lookAndFeel;
    const std::pair<int, juce::uint32> rows[] = {
        { juce::PopupMenu::backgroundColourId, 0x00000000 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2 },
        { juce::Label::textColourId, 0xff202020 },
        { juce::ComboBox::textColourId, 0xffd2d2d2 },
        { juce::BubbleComponent::backgroundColourId, 0xf2d2d2d2 },
        { juce::BubbleComponent::outlineColourId, 0x73969696 },
        { juce::TextButton::buttonColourId, 0x80d2d2d2 },
        { juce::TextEditor::highlightColourId, 0xffa1a1a1 },
        { juce::CaretComponent::caretColourId, 0xff535353 },
        { juce::Slider::backgroundColourId, 0xff18191a },
    };
    for (const auto& [id, argb] : rows)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << std::hex << id;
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
    EXPECT_EQ (KestrinLookAndFeel::getRegularTypeface().get(), regular.get()) << "created once per process";

    const std::pair<int, juce::Typeface*> styles[] = {
        { juce::Font::bold, bold.get() },
        { juce::Font::plain, regular.get() },
        { juce::Font::bold | juce::Font::italic, regular.get() },
        { juce::Font::bold | juce::Font::underlined, regular.get() },
        { juce::Font::italic, regular.get() },
    };
    for (const auto& [style, face] : styles)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f, style)).get(), face) << style;

    juce::Label pluginName ("pluginName");
    pluginName.setFont (juce::Font (11.0f));
    const auto nameFont = lookAndFeel.getLabelFont (pluginName);
    EXPECT_EQ (nameFont.getTypefacePtr().get(), bold.get());
    EXPECT_FLOAT_EQ (nameFont.getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (nameFont.getExtraKerningFactor(), 0.01f);

    juce::Label ignoring ("ignoreFont");
    const juce::Font own ("Serif", 19.0f, juce::Font::italic);
    ignoring.setFont (own);
    EXPECT_EQ (lookAndFeel.getLabelFont (ignoring), own);

    juce::Label caption ("caption");
    caption.setFont (juce::Font (13.5f, juce::Font::bold));
    const auto captionFont = lookAndFeel.getLabelFont (caption);
    EXPECT_EQ (captionFont.getTypefacePtr().get(), bold.get());
    EXPECT_NEAR (captionFont.getHeightInPoints(), caption.getFont().getHeightInPoints(), 1.0e-3);
}

TEST (KestrinLookAndFeel, ComboBoxFontsAndMenuParents)
{
    KestrinLookAndFeel lookAndFeel;
    juce::ComboBox noiseType ("NoiseType"), preset ("Preset");
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (noiseType).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (preset).getHeight(), 14.0f);

    juce::Label label;
    label.setSize (10, 22);
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (noiseType, label).getMaximumNumColumns(), 2);
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (preset, label).getStandardItemHeight(), 22);

    juce::Component outer, target, elsewhere;
    outer.addChildComponent (target);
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
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, false, true, false, false, "Item", {}, nullptr, nullptr);
    });
    EXPECT_EQ (item.getPixelAt (190, 12).getARGB(), 0xffc6c6c6) << "0xd2d2d2 darkened by 0.06";
    EXPECT_EQ (item.getPixelAt (2, 12).getAlpha(), 0) << "the panel is inset by 5";

    const auto separator = paintInto (200, 10, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    const auto lineRow = juce::roundToInt (0.5f * 10.0f - 0.5f);
    EXPECT_EQ (separator.getPixelAt (100, lineRow).getAlpha(), 76) << "0x202020 at alpha 0.3";
    EXPECT_EQ (separator.getPixelAt (100, lineRow - 1).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (100, lineRow + 1).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (3, lineRow).getAlpha(), 0) << "inset by 5";
}

TEST (KestrinLookAndFeel, ButtonBackgroundNeedsMoreThanOnePixel)
{
    KestrinLookAndFeel lookAndFeel;
    juce::TextButton button;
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
    EXPECT_EQ (drawn.getPixelAt (10, 10).getAlpha(), 230) << "alpha times 0.9 while enabled";
}

TEST (KestrinLookAndFeel, CornerMarkIsLightGreyAndBrightensUnderTheMouse)
{
    KestrinLookAndFeel lookAndFeel;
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
    EXPECT_EQ (idle.getAlpha(), 76);
    EXPECT_EQ (hovered.getAlpha(), 255);
    EXPECT_EQ (hovered.withAlpha ((juce::uint8) 255).getARGB(), 0xffd3d3d3);

    // The mark lies along the right and bottom edges.
    const auto image = paintInto (24, 24, [&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 24, 24, true, false); });
    EXPECT_GT (image.getPixelAt (20, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
}
