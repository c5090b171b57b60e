#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrin
{
/** The framework's look-and-feel: the colour table, the two embedded Open Sans faces, the font
    rules by component name, and the drawing of menus, tooltips, buttons, combo boxes and the
    corner resizer. Everything else is LookAndFeel_V4's.

    It is never made the process's default look-and-feel, so a font made without a typeface
    (the slider popup's) keeps the platform's sans-serif face. Message thread only, or a thread
    that holds the message-manager lock. */
class KestrinLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** `productName` is the plug-in name fixed at build time; a few shared rules test it. */
    explicit KestrinLookAndFeel (juce::String productName = "Ondrel");

    /** Process-wide faces, created on first use and kept until the process exits. */
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    static juce::Font regularFont (float height, float extraKerning = 0.0f);
    static juce::Font boldFont (float height, float extraKerning = 0.0f);

    /** The tooltip text centred and word-wrapped in the menu font, balanced for 400 px. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isHighlighted, bool isDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) override {}
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int width, int height, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** How much the highlighted menu item's panel is darkened. */
    const float popupHighlightDarkening = 0.06f;
    /** Alpha of the menu panels, and the horizontal scale of shortcut-key text. */
    const float popupOpacity = 1.0f;
    /** Vertical offset of the dot that marks a ticked menu item. */
    const float popupTickOffset = 0.0f;

    /** The panel style shared by the about and notification panels and the value bubbles. */
    static constexpr juce::uint32 panelFill = 0xf2d2d2d2;
    static constexpr juce::uint32 panelOutline = 0x73969696;

private:
    const juce::String productName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinLookAndFeel)
};
} // namespace kestrin
