/*
 * Unit tests for four small editor widgets, each driven directly without a window or a real
 * pointer. The label's cursor and click callback, the top box's drawn rows read back from a
 * snapshot, the loading overlay's dot animation stepped by calling its timer by hand, and the
 * bubble's click-to-hide with its change broadcast are each checked. pressOn builds the synthetic
 * mouse events all of them take.
 */
#include <gtest/gtest.h>

#include "editor/KestrinBubble.h"
#include "editor/KestrinLabel.h"
#include "editor/KestrinTopBox.h"
#include "editor/LoadingOverlay.h"

namespace
{
// Builds a left-button press from the main mouse source at a local point, with the component as
// both event and originator, press time equal to event time and a click count of 1; the default
// (2, 2) falls inside any component sized here.
juce::MouseEvent pressOn (juce::Component& component, juce::Point<float> position = { 2.0f, 2.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

// Change messages arrive asynchronously, so the count is only current after pending messages have
// been dispatched.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

// Clicks fire on mouseDown rather than mouseUp, so the two presses below give two clicks.
TEST (KestrinLabel, ClicksOnlyWithAnAction)
{
    KestrinLabel label ("caption", "DIRTY");
    label.mouseEnter (pressOn (label));
    label.mouseDown (pressOn (label));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    int clicks = 0;
    label.onClick = [&] { ++clicks; };
    label.mouseEnter (pressOn (label));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    label.mouseDown (pressOn (label));
    label.mouseDown (pressOn (label));
    EXPECT_EQ (clicks, 2);
}

TEST (KestrinTopBox, FillIsThreePixelsShorterAndTheSecondOutlineOneLower)
{
    kestrin::KestrinTopBox box;
    box.fillColour = juce::Colours::red;
    box.outlineColour = juce::Colours::blue;
    box.secondOutlineColour = juce::Colours::lime;
    // A height of 29 gives rows 0 to 28, the rows the checks below read.
    box.setSize (60, 29);

    const auto image = box.createComponentSnapshot (box.getLocalBounds());
    // The fill ends at y = 27, where the first outline runs; the second outline runs at y = 28,
    // so it alone reaches into the last row.
    EXPECT_EQ (image.getPixelAt (30, 14), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (30, 25), juce::Colours::red);
    // Only the channel each outline adds is checked, so an outline blended with the fill still
    // passes.
    EXPECT_GT (image.getPixelAt (30, 27).getBlue(), 0);
    EXPECT_GT (image.getPixelAt (30, 28).getGreen(), 0);
    // No blue or red in row 28 shows that neither the first outline nor the fill reaches it.
    EXPECT_EQ (image.getPixelAt (30, 28).getBlue(), 0);
    EXPECT_EQ (image.getPixelAt (30, 28).getRed(), 0);
}

TEST (LoadingOverlay, DotsCycleOverFourTicks)
{
    kestrin::LoadingOverlay overlay;
    // The fifth tick gives "." again after "", so the cycle is four ticks long.
    const char* expected[] = { ".", "..", "...", "", "." };
    for (auto* dots : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.dots, dots);
    }
    EXPECT_LE (juce::String (kestrin::LoadingOverlay::caption).length(), 7);

    overlay.setSize (300, 200);
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    // 0.55 × 255 = 140.25, which is why 140 is expected with a tolerance of 1.
    EXPECT_NEAR (image.getPixelAt (150, 20).getAlpha(), 140, 1) << "0.55 of the grey cover";
}

TEST (KestrinBubble, ClickFadesAVisibleBubbleOnce)
{
    juce::Component parent;
    parent.setSize (200, 100);
    kestrin::KestrinBubble bubble (0.99f);
    // addChildComponent leaves the bubble hidden, which the first checks rely on.
    parent.addChildComponent (bubble);
    bubble.setBounds (10, 10, 80, 30);
    ChangeCounter changes;
    bubble.addChangeListener (&changes);

    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);
    bubble.mouseDown (pressOn (bubble));
    // Flushes the bubble's queued change message so that the count below is final.
    bubble.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0) << "nothing to hide at alpha 0";

    bubble.setVisible (true);
    bubble.setAlpha (0.99f);
    bubble.setText ("Hello");
    bubble.mouseDown (pressOn (bubble));
    bubble.dispatchPendingMessages();
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (changes.count, 1);
    // The counter is declared after the bubble and so is destroyed first; removing it here keeps
    // the bubble from holding a pointer to it.
    bubble.removeChangeListener (&changes);
}
