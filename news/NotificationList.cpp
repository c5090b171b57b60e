/*
 * Stacks rows top to bottom at a fixed height and grows the list to fit them. Each row shows a
 * bold title and its text beside an icon picked by category, and highlights while the mouse is
 * over it. It draws a divider below itself unless it is last, and a click opens its link only when
 * that link is a web link.
 */
#include "news/NotificationList.h"

#include "news/WebLinks.h"

namespace kestrin
{
namespace
{
const juce::Colour rowTextColour { 0xff202020 };
constexpr float rowFontHeight = 14.0f;
} // namespace

void NotificationList::addEntry (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& category)
{
    auto* row = rows.add (std::make_unique<NotificationEntry>());
    addAndMakeVisible (*row, 0);

    const auto count = rows.size();
    // Row n, counting from 1, sits at y = rowHeight * (n - 1), so the third row is at 2 *
    // rowHeight.
    row->setBounds (0, rowHeight * (count - 1), getWidth(), rowHeight);
    row->setContent (title, text, link, category);
    setBounds (0, 0, getWidth(), rowHeight * count);

    // Adding a row makes the row before it no longer last, so that row now draws its divider.
    if (count > 1)
        rows[count - 2]->isLast = false;
}

void NotificationList::clearEntries()
{
    rows.clear();
}

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& text, const juce::String& newLink,
                                                      const juce::String& category)
{
    // Clearing first means a repeated call replaces the text instead of appending to it.
    content.clear();
    content.append (title + "\n", juce::Font (rowFontHeight, juce::Font::bold), rowTextColour);
    content.append (text + "\n", juce::Font (rowFontHeight), rowTextColour);
    content.setJustification (juce::Justification::left);
    content.setWordWrap (juce::AttributedString::byWord);

    link = newLink;
    setMouseCursor (opensLink() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // The old icon is removed from the children before the assignment below deletes it.
    if (icon != nullptr)
        removeChildComponent (icon.get());

    icon = notificationicons::create (notificationicons::kindFor (category));

    if (icon != nullptr)
    {
        addAndMakeVisible (*icon, 0);
        // Fits the artwork into the 15-pixel square at (5, 5), to the left of the text, which
        // starts at x 26.
        icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
        icon->replaceColour (juce::Colours::black, rowTextColour);
        // Clicks on the icon pass through to the row, so they still open the link.
        icon->setInterceptsMouseClicks (false, false);
    }

    repaint();
}

bool NotificationList::NotificationEntry::opensLink() const
{
    return isWebLink (link);
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    // Only web links open: a news text must not start other programs through the browser.
    if (opensLink())
        webLinkOpener() (juce::URL (link.trim()));
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (hovered)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (0.08f).withAlpha ((juce::uint8) 242));
        // The highlight stops 6 pixels short of the bottom, so the divider drawn at height - 3
        // lies outside it.
        g.fillRoundedRectangle (0.0f, 0.0f, width, height - 6.0f, 7.0f);
    }

    content.draw (g, { 26.0f, 4.0f, width - 30.0f, height - 6.0f });

    if (! isLast)
    {
        g.setColour (rowTextColour);
        g.drawLine (0.0f, height - 3.0f, width, height - 3.0f, 1.0f);
    }
}
} // namespace kestrin
