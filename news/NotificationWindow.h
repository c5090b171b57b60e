#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "news/NotificationList.h"

namespace kestrin
{
/** The panel that drops down under the top bar's notifications button and lists the news.
    The component covers the whole plug-in window and dims it; the panel's right edge sits at
    the anchor that the top bar gives. A press outside the list fades it out. */
class NotificationWindow : public juce::Component
{
public:
    NotificationWindow();
    ~NotificationWindow() override;

    void setAnchor (int x, int y);

    void addNotification (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& category);
    void clearNotifications();
    /** Sizes the panel for its rows and fades it in. */
    void showNotifications();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The drawn panel, in this component's coordinates. */
    juce::Rectangle<int> getPanelBounds() const noexcept { return { panelX, panelY, panelWidth + widthAdjust, panelHeight }; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    NotificationList& getList() noexcept { return list; }

    static constexpr int fadeMs = 35;
    static constexpr int scrollBarThickness = 12;

private:
    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;
    int panelWidth = 300;
    int panelHeight = 72;
    int widthAdjust = 0;
    int panelX = 1;
    int panelY = 1;
    int clicks = 0;
    int clicksToClose = 1;
    int anchorX = 0;
    int anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};
} // namespace kestrin
