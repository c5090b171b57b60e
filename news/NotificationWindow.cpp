#include "news/NotificationWindow.h"

namespace kestrin
{
namespace
{
// The panel style shared with the about panel and the value bubbles.
const juce::Colour panelFill { 0xf2d2d2d2 };
const juce::Colour panelOutline { 0x73969696 };
const juce::Colour dimming { 0x73000000 };
constexpr float panelCorner = 7.0f;

constexpr int gapBelowAnchor = 24;
constexpr int viewportInset = 4;
constexpr int viewportWidth = 294;
constexpr int listInset = 6;
constexpr int listWidth = 282;
} // namespace

NotificationWindow::NotificationWindow()
{
    setAlwaysOnTop (true);
}

NotificationWindow::~NotificationWindow()
{
    // The viewport must not outlive its viewed list; the window keeps ownership of both.
    viewport.setViewedComponent (nullptr, false);
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchorX = x;
    anchorY = y;
    resized();
}

void NotificationWindow::resized()
{
    panelX = anchorX - panelWidth;
    panelY = anchorY + gapBelowAnchor;

    addAndMakeVisible (viewport, 0);
    viewport.setBounds (panelX + viewportInset, panelY + viewportInset, viewportWidth, panelHeight - 2 * viewportInset);
    viewport.setScrollBarThickness (scrollBarThickness);
    list.setBounds (panelX + listInset, panelY + listInset, listWidth, list.getNumRows() * NotificationList::rowHeight);
    viewport.setViewedComponent (&list, false);
}

void NotificationWindow::addNotification (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& category)
{
    list.addEntry (title, text, link, category);
}

void NotificationWindow::clearNotifications()
{
    list.clearEntries();
}

void NotificationWindow::showNotifications()
{
    const auto rows = list.getNumRows();
    widthAdjust = rows <= 2 ? -10 : 0;
    panelHeight = rows < 2 ? 66 : 130;

    // Up to two rows fit; a third brings the scroll bar, and nothing scrolls without it.
    viewport.setScrollBarsShown (rows > 2, false, false, false);

    resized();
    repaint();

    animator.fadeIn (this, fadeMs);
    clicks = 0;
    clicksToClose = 1;
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    ++clicks;

    if (clicks >= clicksToClose && getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs); // fades a proxy image when showing; hides this at once
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (dimming);

    const juce::Rectangle<float> panel ((float) panelX + 0.5f, (float) panelY + 0.5f,
                                        (float) (panelWidth + widthAdjust - 1), (float) (panelHeight - 1));
    g.setColour (panelFill);
    g.fillRoundedRectangle (panel, panelCorner);
    g.setColour (panelOutline);
    g.drawRoundedRectangle (panel, panelCorner, 1.0f);
}
} // namespace kestrin
