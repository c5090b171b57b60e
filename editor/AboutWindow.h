#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/KestrinBubble.h"

/** The about panel: product name, version, logo, four credit pairs and a notice, on a 240 x 360
    panel centred in a component that covers the whole window. It fades in when shown; a press
    anywhere but the logo fades it out. Presses on the logo are counted, and from the fourth on
    a speech bubble answers with a series of jokes. */
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    /** Lays out, fades in over 35 ms (unless already fully shown), and starts the counters and
        the bubble afresh. */
    void show();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The panel's box inside the component, and the logo's (the presses that count). */
    juce::Rectangle<int> getPanelBounds() const { return { panelX, panelY, panelWidth, panelHeight }; }
    juce::Rectangle<int> getLogoBounds() const { return { panelX, panelY + logoTop, panelWidth, logoHeight }; }

    int getLogoClicks() const noexcept { return logoClicks; }
    const kestrin::KestrinBubble& getBubble() const noexcept { return bubble; }

    static constexpr int fadeMs = 35;
    static constexpr int bubbleFadeInMs = 300;

private:
    void layOutLogo();
    void layOutLabels();
    void layOutBubble();
    void countLogoClick();
    void hideWindow();

    static constexpr int logoTop = 11;
    static constexpr int logoHeight = 48;

    std::unique_ptr<juce::Drawable> logo;
    juce::Label productName, version;
    juce::Label boldLine1, boldLine2, boldLine3, boldLine4;
    juce::Label plainLine1, plainLine2, plainLine3, plainLine4;
    juce::Label notice;
    kestrin::KestrinBubble bubble { 0.99f };
    juce::ComponentAnimator animator;

    const int panelWidth = 240;
    const int panelHeight = 360;
    int panelX = 1;
    int panelY = 1;
    int outsideClicks = 0;
    int outsideClicksToClose = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
