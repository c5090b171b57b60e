/*
 * Builds the editor's look-and-feel. The constructor copies the colour table into the
 * look-and-feel once, and each drawing override later reads those colours back through findColour.
 * Two embedded typefaces are created lazily in function-local statics, and every font request goes
 * through getTypefaceForFont, which picks between them. Menus, tooltips, buttons, toggles and the
 * corner resizer are drawn here. Tooltip sizing and tooltip drawing both use layoutTooltipText, so
 * the box fits the text that is drawn. Component names set elsewhere choose font sizes, menu
 * columns and the component a menu opens in.
 */
#include "editor/KestrinLookAndFeel.h"

#include "editor/EmbeddedArt.h"

namespace kestrin
{
namespace
{
juce::Typeface::Ptr loadTypeface (const char* resourceName)
{
    const auto data = embeddedArt::find (resourceName);
    // A missing resource trips the assertion in debug builds; release builds fall back to the
    // default typeface, so text still renders.
    jassert (data.size > 0);
    if (data.size == 0)
        return juce::Font::getDefaultTypefaceForFont (juce::Font());
    // Builds a typeface from the in-memory font data rather than from an installed font.
    return juce::Typeface::createSystemTypefaceFor (data.data, data.size);
}

// Pairs a colour ID with its packed ARGB value so the constructor can apply the whole table in one
// loop.
struct ColourEntry
{
    int id;
    juce::uint32 argb;
};

// Menus draw their own rounded panel, so the menu background itself is transparent.
constexpr ColourEntry colourTable[] = {
    { juce::PopupMenu::backgroundColourId, 0x00000000 },
    { juce::PopupMenu::textColourId, 0xff202020 },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2 },
    { juce::PopupMenu::highlightedTextColourId, 0xff151515 },
    { juce::PopupMenu::headerTextColourId, 0xff202020 },
    { juce::Label::textColourId, 0xff202020 },
    { juce::Label::textWhenEditingColourId, 0xff202020 },
    { juce::ComboBox::textColourId, 0xffd2d2d2 },
    { juce::ComboBox::arrowColourId, 0xffd2d2d2 },
    { juce::BubbleComponent::backgroundColourId, KestrinLookAndFeel::panelFill },
    { juce::BubbleComponent::outlineColourId, KestrinLookAndFeel::panelOutline },
    { juce::TooltipWindow::backgroundColourId, 0xffd2d2d2 },
    { juce::TooltipWindow::textColourId, 0xff202020 },
    { juce::TextButton::buttonColourId, 0x80d2d2d2 },
    { juce::TextButton::buttonOnColourId, 0xff3b3b3b },
    { juce::TextButton::textColourOffId, 0xff000000 },
    { juce::TextButton::textColourOnId, 0xff202020 },
    { juce::ToggleButton::textColourId, 0xff202020 },
    { juce::ToggleButton::tickColourId, 0xff202020 },
    { juce::TextEditor::backgroundColourId, 0x00000000 },
    { juce::TextEditor::textColourId, 0xff202020 },
    { juce::TextEditor::outlineColourId, 0x00000000 },
    { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
    { juce::TextEditor::highlightColourId, 0xffa1a1a1 },
    { juce::TextEditor::highlightedTextColourId, 0xff181818 },
    { juce::CaretComponent::caretColourId, 0xff535353 },
    { juce::ScrollBar::thumbColourId, 0xffa1a1a1 },
    { juce::ListBox::backgroundColourId, 0x00000000 },
    { juce::ListBox::textColourId, 0xff202020 },
    { juce::Slider::thumbColourId, 0xff788593 },
    { juce::Slider::trackColourId, 0xff35495e },
    { juce::Slider::backgroundColourId, 0xff18191a },
};

// Exact, case-sensitive comparison against each candidate; an empty list gives false.
bool isOneOf (const juce::String& name, std::initializer_list<const char*> names)
{
    for (auto* candidate : names)
        if (name == candidate)
            return true;
    return false;
}

// Reads only the component's own click flag; the flag for its children is ignored.
bool takesClicksItself (const juce::Component& component)
{
    bool itself = false, children = false;
    component.getInterceptsMouseClicks (itself, children);
    return itself;
}
} // namespace

KestrinLookAndFeel::KestrinLookAndFeel (juce::String product)
    : productName (std::move (product))
{
    // Entries are applied in table order, so if an ID appeared twice the later value would win.
    for (const auto& entry : colourTable)
        setColour (entry.id, juce::Colour (entry.argb));

    // Alert windows then use the platform's native dialogs instead of this look-and-feel's
    // drawing.
    setUsingNativeAlertWindows (true);
}

juce::Typeface::Ptr KestrinLookAndFeel::getRegularTypeface()
{
    // The static is initialised once per process and shared by every instance, so the font data is
    // parsed only on first use.
    static const juce::Typeface::Ptr face = loadTypeface (embeddedArt::regularFont);
    return face;
}

juce::Typeface::Ptr KestrinLookAndFeel::getBoldTypeface()
{
    static const juce::Typeface::Ptr face = loadTypeface (embeddedArt::boldFont);
    return face;
}

juce::Font KestrinLookAndFeel::regularFont (float height, float extraKerning)
{
    juce::Font font (getRegularTypeface());
    font.setHeight (height);
    // The kerning factor is a fraction of the font height: at 16 px a factor of 0.01 adds 0.16 px
    // between characters.
    font.setExtraKerningFactor (extraKerning);
    return font;
}

juce::Font KestrinLookAndFeel::boldFont (float height, float extraKerning)
{
    juce::Font font (getBoldTypeface());
    font.setHeight (height);
    font.setExtraKerningFactor (extraKerning);
    return font;
}

juce::Typeface::Ptr KestrinLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The flags are compared for equality, so only plain bold maps to the bold face; bold plus
    // italic or underline falls back to the regular face.
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

//==============================================================================
void KestrinLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                               bool isHighlighted, bool isDown)
{
    // An opaque colour becomes 90 % opaque when the button is enabled and 50 % when disabled;
    // hovering darkens it a further 15 %.
    auto baseColour = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    if (isHighlighted)
        baseColour = baseColour.darker (0.15f);

    // One pixel is taken off each size so the 1 px stroke at the half-pixel offset stays inside
    // the bounds: a 40×20 button gives a path from (0.5,0.5) to (39.5,19.5). A button 1 px wide or
    // smaller is skipped.
    const auto width = button.getWidth() - 1;
    const auto height = button.getHeight() - 1;
    if (width <= 0 || height <= 0)
        return;

    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    juce::Path path;
    // A corner is rounded only when neither of its two sides is connected; a button connected on
    // the left gets square top-left and bottom-left corners.
    path.addRoundedRectangle (0.5f, 0.5f, (float) width, (float) height, 3.0f, 3.0f,
                              ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    g.setColour (baseColour);
    g.fillPath (path);

    // The outline reuses the off-state text colour, darkened by 20 % while the button is pressed.
    auto outline = findColour (juce::TextButton::textColourOffId);
    g.setColour (isDown ? outline.darker (0.2f) : outline);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

juce::Font KestrinLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The size is fixed at 16 px whatever the button height.
    return regularFont (16.0f);
}

void KestrinLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // For a 100×30 button, yIndent = min(4, 15) = 4 and indent = min(2 + 30/8, 16) = 5, so the
    // text gets a 90×22 area; text that does not fit is cut off with an ellipsis.
    const auto yIndent = juce::jmin (4, juce::roundToInt (0.5f * (float) height));
    const auto indent = juce::jmin (2 + juce::jmin (width, height) / 8, juce::roundToInt (font.getHeight()));

    g.drawText (button.getButtonText(), indent, yIndent, width - 2 * indent, height - 2 * yIndent,
                juce::Justification::centred, true);
}

void KestrinLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    if (button.hasKeyboardFocus (true))
    {
        // The table sets this colour fully transparent, so the focus rectangle is invisible unless
        // another colour is set on the button.
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    const auto height = (float) button.getHeight();
    // For a 24 px button the font is min(14, 18) = 14 and the tick area is 15.4 px square, centred
    // vertically and placed 4 px from the left.
    const auto fontSize = juce::jmin (14.0f, 0.75f * height);
    const auto tickWidth = 1.1f * fontSize;

    drawTickBox (g, button, 4.0f, (height - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    // Two product names, compared case-insensitively, get 14 px text; every other product gets 16
    // px.
    const auto smallText = productName.equalsIgnoreCase ("Vextil") || productName.equalsIgnoreCase ("Morvane");
    g.setFont (regularFont (smallText ? 14.0f : 16.0f));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto tick = (int) tickWidth;
    // The text starts 5 px right of the tick area, leaves a 7 px margin on the right and may wrap
    // onto up to 10 lines.
    g.drawFittedText (button.getButtonText(), tick + 5, 0, button.getWidth() - tick - 7, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void KestrinLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                      bool ticked, bool, bool, bool)
{
    // Draws a circle, not a box. Its diameter is 0.7 of the given width, it sits 2 px left of x
    // and is centred vertically: for w = h = 15.4, the diameter is 10.78 and the top is at y +
    // 2.81. The enabled, highlight and pressed flags are ignored.
    const auto diameter = 0.7f * w;
    const juce::Rectangle<float> box (x - 2.0f, y + 0.5f + (h - diameter) * 0.5f, diameter, diameter);

    g.setColour (component.findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (box, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        // The ticked dot is inset 3 px on each side. The jmax keeps its size at zero rather than
        // negative when the diameter is under 6.
        const auto inner = juce::jmax (diameter - 6.0f, 0.0f);
        g.fillEllipse (box.getX() + 3.0f, box.getY() + 3.0f, inner, inner);
    }
}

//==============================================================================
void KestrinLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    // Fills with the highlight colour at popupOpacity, because the table leaves the menu's own
    // background colour transparent.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (popupOpacity));
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (juce::Colour (panelOutline));
    g.drawRoundedRectangle (area, 2.0f, 1.0f);
}

void KestrinLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Coordinates below are relative to the item's top-left corner.
    const juce::Graphics::ScopedSaveState saved (g);
    // The scoped state saved above restores this origin, the clip and any opacity change when the
    // method returns.
    g.setOrigin (area.getPosition());
    const auto width = area.getWidth();
    const auto height = area.getHeight();

    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (isSeparator)
    {
        g.reduceClipRegion (0, 0, width, height);
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        // The separator is a 1 px line inset 5 px at each end, placed near half height: for a 9 px
        // item it is at y = 4. The jmin keeps it inside very short items.
        const auto y = juce::jmin (height, juce::roundToInt (0.5f * (float) height - 0.5f));
        g.fillRect (5, y, juce::jmax (0, width - 10), 1);
        return;
    }

    // A colour passed in by the caller overrides the table's menu text colour.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    // A highlighted item keeps its panel even when it is inactive; only its text fades.
    if (isHighlighted)
    {
        // The highlight panel is inset 5 px horizontally and 3 px vertically. Its highlighted text
        // colour replaces even a caller-supplied text colour.
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .darker (popupHighlightDarkening)
                         .withAlpha (popupOpacity));
        g.fillRoundedRectangle (5.0f, 3.0f, (float) (width - 10), (float) (height - 6), 3.0f);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);
    if (! isActive)
        g.setOpacity (0.3f);

    // Reserves a square column on the left for the icon or tick. For a 200×24 item, side is 22 and
    // 176 px remain, and the text starts at x = 30.
    const auto side = juce::jmin (juce::jmax (0, width - 2), juce::jmax (0, height - 2));
    const auto widthAfterIcon = width - 2 - side;

    if (icon != nullptr)
    {
        // The icon fits a box at (9,5) that is side − 8 wide and height − 10 tall. It is centred
        // and only ever shrunk, never enlarged.
        icon->drawWithin (g, juce::Rectangle<float> (9.0f, 5.0f, (float) juce::jmax (side - 8, 0), (float) juce::jmax (height - 10, 0)),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // For a 22 px column in a 24 px item, the 6 px dot's corner lands at (14, 8) plus
        // popupTickOffset.
        const auto x = (float) juce::jmax (side - 2, 0) * 0.5f + 4.0f;
        const auto y = (float) juce::jmax (height - 4, 0) * 0.5f - 2.0f + popupTickOffset;
        g.fillEllipse (x, y, 6.0f, 6.0f);
    }

    auto textWidth = widthAfterIcon;
    if (hasSubMenu)
    {
        // The arrow's height is 0.65 of the font ascent and its width is 0.6 of that, pointing
        // right and ending 6 px plus its own size from the right edge. The text loses the arrow's
        // width, capped at what remains so the width never goes negative.
        const auto arrow = 0.65f * font.getAscent();
        const auto removed = juce::jmin (widthAfterIcon, (int) arrow);
        textWidth = widthAfterIcon - removed;
        const auto x0 = (float) (width - 6 - removed);
        const auto middle = (float) height * 0.5f;

        juce::Path triangle;
        triangle.addTriangle (x0, middle - arrow * 0.5f, x0, middle + arrow * 0.5f, x0 + 0.6f * arrow, middle);
        g.fillPath (triangle);
    }

    // Another 9 px is kept clear on the right, capped at the available width: a 200×24 item
    // without a submenu gets a 167×22 text area at x = 30. The text is fitted on one line.
    const juce::Rectangle<int> textArea (side + 8, 0, textWidth - juce::jmin (textWidth, 9), height - 2);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        // The shortcut is drawn at 75 % of the menu font's height, right-aligned in the same area
        // as the item text.
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (popupOpacity);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea.toFloat(), juce::Justification::centredRight, true);
    }
}

void KestrinLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont (boldFont (16.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The header is drawn in a box that is 80 % of the area's height and aligned bottom-left, so a
    // 30 px area puts the text in the top 24 px, indented 12 px.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

juce::Font KestrinLookAndFeel::getPopupMenuFont()
{
    return regularFont (16.0f, 0.01f);
}

juce::Component* KestrinLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
    {
        // For this target, the menu opens in the component four levels above it; if the chain is
        // shorter, the general rule below applies.
        if (target->getName() == "MaterialSwitch")
        {
            auto* ancestor = target;
            for (int level = 0; level < 4 && ancestor != nullptr; ++level)
                ancestor = ancestor->getParentComponent();
            if (ancestor != nullptr)
                return ancestor;
        }

        // Menus open inside the editor rather than as desktop windows: in the target's parent,
        // or above it while that parent takes no clicks of its own. Such a parent only groups
        // controls (the window's top bar and control panel); the menu would be clipped to the
        // thin bar or lie under the window's other parts.
        if (auto* parent = target->getParentComponent())
        {
            // Climbs until a component takes clicks itself or has no parent; that topmost
            // component is returned even if it takes no clicks.
            while (! takesClicksItself (*parent) && parent->getParentComponent() != nullptr)
                parent = parent->getParentComponent();
            return parent;
        }
    }

    // Used when there is no target, or the target has no parent; JUCE shows the menu as a desktop
    // window when this is null.
    return options.getParentComponent();
}

//==============================================================================
juce::Font KestrinLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Four exact, case-sensitive names get 16 px text; every other combo box gets 14 px.
    const auto large = isOneOf (box.getName(), { "SpringType", "NoiseType", "Type", "MaterialSwitch" });
    return regularFont (large ? 16.0f : 14.0f, 0.01f);
}

void KestrinLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text label starts 1 px in from the left, spans the box's width and is inset 1 px at the
    // top and bottom.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options KestrinLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The popup is at least as wide as the box, and its items are as tall as the label: a 30 px
    // box gives 28 px items. Only the name checked here gets up to two columns.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (box.getName() == "NoiseType" ? 2 : 1)
        .withStandardItemHeight (label.getHeight());
}

juce::Font KestrinLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto name = label.getName();
    if (name == "pluginName")
        return boldFont (27.0f, 0.01f);

    const auto own = label.getFont();
    if (name == "ignoreFont")
        return own;

    // Keeps the label's point height but swaps in the embedded face through getTypefaceForFont.
    // Any style other than exact bold therefore ends up in the regular face.
    return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
}

juce::Font KestrinLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    juce::Font font (14.0f, juce::Font::plain);
    font.setExtraKerningFactor (0.01f);
    return font;
}

//==============================================================================
void KestrinLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool isMouseOver, bool)
{
    // The icon is parsed from embedded data on every paint; if parsing fails, nothing is drawn.
    const auto svg = embeddedArt::find (embeddedArt::cornerIcon);
    auto corner = juce::Drawable::createFromImageData (svg.data, svg.size);
    if (corner == nullptr)
        return;

    // The icon is stretched into the area inset 2 px on each side. A corner of 4 px or less keeps
    // the icon's own size.
    if (width - 4 > 0 && height - 4 > 0)
        corner->setTransformToFit ({ 2.0f, 2.0f, (float) (width - 4), (float) (height - 4) }, juce::RectanglePlacement::stretchToFit);

    // One product name gets a darker grey. Away from the mouse the colour drops to 30 % alpha; the
    // dragging flag is ignored.
    auto colour = juce::Colour (productName.equalsIgnoreCase ("Lurvik") ? 0xff555555 : 0xffd3d3d3);
    if (! isMouseOver)
        colour = colour.withAlpha (0.3f);

    // Only the icon's black parts take the new colour, so the icon art must use black for the
    // parts that should be tinted.
    corner->replaceColour (juce::Colours::black, colour);
    corner->draw (g, 1.0f);
}

//==============================================================================
juce::TextLayout KestrinLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, getPopupMenuFont(), colour);

    juce::TextLayout layout;
    // Lines are balanced to even lengths within a 400 px maximum width, so a long tip wraps into
    // similar-length lines instead of one full line and a short one.
    layout.createLayoutWithBalancedLineLengths (attributed, 400.0f);
    return layout;
}

juce::Rectangle<int> KestrinLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                                           juce::Rectangle<int> parentArea)
{
    // The colour does not affect the measurement. Padding adds 18 px of width and 9 px of height,
    // so a 100×20 layout gives a 118×29 box.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const auto w = (int) (layout.getWidth() + 18.0f);
    const auto h = (int) (layout.getHeight() + 9.0f);

    // The tip goes to the side of the cursor away from the parent's centre: at (700,100) in an
    // 800×600 parent, x = 700 − 130 = 570 and y = 106. constrainedWithin then moves it fully
    // inside the parent.
    const auto x = position.x > parentArea.getCentreX() ? position.x - (w + 12) : position.x + 24;
    const auto y = position.y > parentArea.getCentreY() ? position.y - (h + 6) : position.y + 6;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void KestrinLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    // This outline colour is not in the table, so it comes from LookAndFeel_V4's defaults. It is
    // stroked on a half-pixel inset so the 1 px line stays inside the box.
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 3.0f, 1.0f);

    // The text is laid out again in the real colour and drawn over the whole box, centred, so the
    // padding added in getTooltipBounds splits evenly on each side.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}
} // namespace kestrin
