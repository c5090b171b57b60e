// The knob's own behaviour, outside the window: drags and resets as its listeners see them, the
// swapped mouse buttons, the value bubble and its timers, the text entry and the lock menu.

#include <gtest/gtest.h>

#include "core/KestrinParameters.h"
#include "editor/KestrinKnob.h"
#include "editor/KestrinKnobBubbles.h"
#include "editor/KestrinLookAndFeel.h"
#include "editor/ParameterLock.h"
#include "support/ControlDriving.h"
#include "support/MessageLoop.h"

using testsupport::mouseEventOn;

namespace
{
// Records slider callbacks in the order they arrive. A run of back-to-back value changes collapses
// into one "value", so a whole gesture compares as { "start", "value", "end" } however many steps
// it moved.
struct SliderEvents : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { add ("value"); }
    void sliderDragStarted (juce::Slider*) override { add ("start"); }
    void sliderDragEnded (juce::Slider*) override { add ("end"); }

    void add (const juce::String& event)
    {
        // A "value" is dropped only when it comes straight after another "value". The first event,
        // and any value after "start" or "end", is kept.
        if (! (event == "value" && events.size() > 0 && events[events.size() - 1] == "value"))
            events.add (event);
    }

    juce::StringArray events;
};

// Counts what reaches the parameter itself. Tests add the three counters together to prove that
// nothing at all was sent.
struct ParameterEvents : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++values; }
    // Each gesture callback raises begins or ends depending on the starting flag.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0, values = 0;
};

// Collects, in arrival order, the strings the knob broadcasts to its action listeners.
struct Messages : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

/** A panel knob as the window sets it up: 81 x 81 at (100, 200) in a parent that also holds
    its bubbles, with the bubbles 31 px above its top. */
struct PanelKnob
{
    PanelKnob()
    {
        // The look-and-feel is set on the parent before the knob is added, so the knob and the
        // bubbles placed in that parent draw with it.
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (400, 400);
        parent.addAndMakeVisible (knob);
        // Sets the knob up on the parameter at (100, 200) with a cleared image whose height is 129
        // times its width, matching the 129 passed after it.
        knob.setup (&parameter, juce::Image (juce::Image::RGB, 162, 162 * 129, true), 129, 100, 200);
        knob.bubbleParent = &parent;
        knob.bubbleMaxAlpha = 0.94f;
        knob.setDoubleResolution();
        // With the 81 px knob height described above, this offset is -117.
        knob.bubbleOffsetY = (float) -(36 + knob.getHeight());
        knob.addListener (&sliderEvents);
        knob.addActionListener (&messages);
    }

    // sliderEvents and messages are declared after the knob, so they are destroyed before it.
    // Removing them here means the knob never holds listeners that are already gone.
    ~PanelKnob()
    {
        knob.removeListener (&sliderEvents);
        knob.removeActionListener (&messages);
        parent.setLookAndFeel (nullptr);
    }

    void press (juce::ModifierKeys held, juce::Point<float> at = { 40.0f, 40.0f })
    {
        // The held buttons are stored on the fake desktop first, so the later drag and release
        // report the same buttons.
        desktop.held = held;
        knob.mouseDown (mouseEventOn (knob, at, held, 1, at));
    }

    void dragTo (juce::Point<float> to, juce::Point<float> from = { 40.0f, 40.0f })
    {
        // `from` is the mouse-down position, so the knob measures the drag as the distance from
        // the press.
        knob.mouseDrag (mouseEventOn (knob, to, desktop.held, 1, from));
    }

    void release (juce::Point<float> at = { 40.0f, 40.0f })
    {
        // Mouse buttons are stripped from the modifiers, as a real mouse-up reports them.
        knob.mouseUp (mouseEventOn (knob, at, desktop.held.withoutMouseButtons(), 1, at));
    }

    testsupport::FakeDesktop desktop;
    kestrin::KestrinLookAndFeel lookAndFeel;
    // With a range of 0 to 1 and a default of 0.5, the knob's value and the parameter's normalised
    // value are the same number, so the tests compare them directly.
    kestrin::KestrinParameterFloat parameter { { "Hiss", 1 }, 0.5f, nullptr, kestrin::percent, { 0.0f, 1.0f } };
    juce::Component parent;
    kestrin::KestrinKnob knob;
    SliderEvents sliderEvents;
    Messages messages;
};

const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (KestrinKnob, DragsRightOrUpRaiseLeftOrDownLower)
{
    struct Case
    {
        float dx, dy;
        double change;
    };
    // 250 pixels of rightward plus upward movement span the whole range.
    const Case cases[] = { { 50, 0, 0.2 }, { 0, -50, 0.2 }, { -25, 0, -0.1 }, { 0, 25, -0.1 }, { 30, -20, 0.2 }, { 500, 0, 0.5 } };
    // Right and up movement add together: 30 right and 20 up make 50 px, which is +0.2. 500 px
    // right would be +2.0, but the value stops at the top of the range, 1.0, a change of only 0.5.
    for (const auto& c : cases)
    {
        PanelKnob k;
        k.press (left);
        k.dragTo ({ 40.0f + c.dx, 40.0f + c.dy });
        EXPECT_NEAR (k.knob.getValue(), 0.5 + c.change, 1.0e-6) << c.dx << ", " << c.dy;
        EXPECT_TRUE (k.knob.mouseIsDown);
        k.release();
        EXPECT_FALSE (k.knob.mouseIsDown);
        // Each press, drag and release must show up to the listeners as exactly one start and one
        // end around the changes.
        EXPECT_EQ (k.sliderEvents.events, juce::StringArray ({ "start", "value", "end" }));
    }
}

TEST (KestrinKnob, AltClickAndDoubleClickReturnToTheDefault)
{
    {
        PanelKnob k;
        k.knob.setValue (0.9, juce::dontSendNotification);
        // The Alt-press jumps straight to the 0.5 default on mouse-down and reports it as a full
        // gesture. The drag that follows moves nothing.
        k.press (left.withFlags (juce::ModifierKeys::altModifier));
        EXPECT_NEAR (k.knob.getValue(), 0.5, 1.0e-9);
        k.dragTo ({ 140.0f, 40.0f });
        EXPECT_NEAR (k.knob.getValue(), 0.5, 1.0e-9) << "an Alt-click starts no drag";
        k.release();
        EXPECT_EQ (k.sliderEvents.events, juce::StringArray ({ "start", "value", "end" }));
    }
    {
        PanelKnob k;
        k.knob.setValue (0.1, juce::dontSendNotification);
        // A double click (click count 2) resets to the default as its own start, value and end.
        k.knob.mouseDoubleClick (mouseEventOn (k.knob, { 40.0f, 40.0f }, left, 2));
        EXPECT_NEAR (k.knob.getValue(), 0.5, 1.0e-9);
        EXPECT_EQ (k.sliderEvents.events, juce::StringArray ({ "start", "value", "end" }));
    }
}

TEST (KestrinKnob, SwappedButtonsOpenTheMenuWithTheLeftAndTurnWithTheRight)
{
    PanelKnob k;
    k.knob.swapMouseButtons = true;

    // With the buttons swapped, a left press only opens the menu: no drag begins and no slider
    // event is sent.
    k.press (left);
    EXPECT_EQ (k.desktop.menusShown, 1);
    k.release();
    EXPECT_NEAR (k.knob.getValue(), 0.5, 1.0e-9);
    EXPECT_TRUE (k.sliderEvents.events.isEmpty());

    k.press (right);
    k.dragTo ({ 90.0f, 40.0f });
    k.release();
    // A 50 px drag to the right with the right button turns the knob from 0.5 to 0.7, and no extra
    // menu opens.
    EXPECT_NEAR (k.knob.getValue(), 0.7, 1.0e-6);
    EXPECT_EQ (k.desktop.menusShown, 1);

    k.knob.swapMouseButtons = false;
    k.press (right);
    EXPECT_EQ (k.desktop.menusShown, 2);
    k.dragTo ({ 140.0f, 40.0f });
    k.release();
    EXPECT_NEAR (k.knob.getValue(), 0.7, 1.0e-6) << "dragging on from a menu press does not turn the knob";
}

TEST (KestrinKnob, ValueBubbleAboveThePanelKnobFollowsTheValueAndFades)
{
    PanelKnob k;
    k.press (left);
    auto* bubble = k.knob.valueBubble.get();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &k.parent);
    EXPECT_TRUE (bubble->isVisible());
    bubble->finishAnimation();
    EXPECT_NEAR (bubble->getAlpha(), 0.94f, 1.0f / 255.0f) << "alpha is kept in eight bits";

    const auto width = (int) std::ceil (bubble->font.getStringWidthFloat (bubble->text));
    EXPECT_EQ (bubble->text, k.parameter.getText (0.5f, 4));
    // The bubble is its text width plus 21 wide, 25 tall, 31 px above the knob's top, and centred
    // by integer division. For example, text 40 px wide gives x = 100 + (81 - 60) / 2 = 110.
    EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (100 + (81 - (width + 20)) / 2, 200 - 31, width + 21, 25));

    k.dragTo ({ 65.0f, 40.0f });
    EXPECT_EQ (bubble->text, k.parameter.getText ((float) k.knob.getValue(), 4));
    EXPECT_NE (bubble->text, k.parameter.getText (0.5f, 4));

    k.release();
    // Releasing arms a 500 ms hide timer. timerCallback is then called directly rather than
    // waiting for it to fire.
    EXPECT_TRUE (bubble->isTimerRunning());
    EXPECT_EQ (bubble->getTimerInterval(), 500);
    bubble->timerCallback();
    EXPECT_FALSE (bubble->isVisible());
    EXPECT_EQ (bubble->getAlpha(), 0.0f) << "a bubble that was not on screen is clear at once";

    // The next press fades the same bubble in again.
    k.press (left);
    // A later press shows the same bubble object again instead of creating a new one.
    EXPECT_EQ (k.knob.valueBubble.get(), bubble);
    EXPECT_TRUE (bubble->isVisible());
    k.release();

    // The mouse leaving the knob also arms the 500 ms hide.
    k.knob.mouseExit (mouseEventOn (k.knob, { 0.0f, 0.0f }, {}));
    EXPECT_EQ (bubble->getTimerInterval(), 500);
}

TEST (KestrinKnob, WheelBubbleStaysUntilTheMouseLeavesOrForSixHundredMilliseconds)
{
    PanelKnob k;
    // One wheel step is reported as a complete gesture of its own and raises the value.
    k.knob.mouseWheelMove (mouseEventOn (k.knob, { 40.0f, 40.0f }, {}), testsupport::wheel (0.0f, 0.1f));
    EXPECT_GT (k.knob.getValue(), 0.5);
    EXPECT_EQ (k.sliderEvents.events, juce::StringArray ({ "start", "value", "end" }));
    ASSERT_NE (k.knob.valueBubble, nullptr);
    EXPECT_TRUE (k.knob.valueBubble->isVisible());
    EXPECT_FALSE (k.knob.valueBubble->isTimerRunning()) << "a bubble the wheel brings up has no hide timer";

    k.knob.mouseWheelMove (mouseEventOn (k.knob, { 40.0f, 40.0f }, {}), testsupport::wheel (0.0f, -0.1f));
    // A second wheel step arms a 600 ms hide, where a released drag arms 500.
    EXPECT_TRUE (k.knob.valueBubble->isTimerRunning());
    EXPECT_EQ (k.knob.valueBubble->getTimerInterval(), 600);
}

TEST (KestrinKnob, DisplayOnlyKnobsShowNoBubbleAndOfferNoMenu)
{
    testsupport::FakeDesktop desktop;
    juce::Component parent;
    // No parameter and an empty image. Neither button should show a bubble or a menu on a
    // display-only knob.
    kestrin::KestrinKnob meter;
    parent.addAndMakeVisible (meter);
    meter.bubbleStyle = kestrin::KestrinKnob::DisplayOnly;
    meter.setup (nullptr, {}, 20, 0, 0);
    meter.bubbleParent = &parent;

    meter.mouseDown (mouseEventOn (meter, {}, left));
    meter.mouseUp (mouseEventOn (meter, {}, {}));
    // The right button is put on the desktop before the right press, as PanelKnob::press would do.
    desktop.held = right;
    meter.mouseDown (mouseEventOn (meter, {}, right));
    EXPECT_EQ (meter.valueBubble, nullptr);
    EXPECT_EQ (desktop.menusShown, 0);
}

TEST (KestrinKnob, EditBubbleAppliesReadableTextAsOneGesture)
{
    struct Case
    {
        const char* typed;
        float expected; // normalised; negative: unchanged
    };
    // Number text is clamped to the range: -10 gives 0 and 250 gives 1. A trailing "%" is
    // accepted. Text with no number in it, including empty or blank text, leaves the value as it
    // was.
    const Case cases[] = {
        { "25", 0.25f }, { "25 %", 0.25f }, { "-10", 0.0f }, { "250", 1.0f },
        { "abc", -1.0f }, { "", -1.0f }, { "  ", -1.0f }, { "%", -1.0f },
    };

    for (const auto& c : cases)
    {
        PanelKnob k;
        // Set before the listener is attached, so only the commit made by Return is counted.
        k.parameter.setValue (0.5f);
        k.press (left.withFlags (juce::ModifierKeys::shiftModifier));
        auto* bubble = k.knob.editValueBubble.get();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (k.sliderEvents.events.size(), 0) << "a Shift-click starts no drag";
        EXPECT_EQ (k.knob.valueBubble, nullptr);
        EXPECT_TRUE (bubble->isVisible());
        EXPECT_EQ (bubble->field.getText(), k.parameter.getText (0.5f, 12));
        // The whole text starts selected, so typing replaces the shown value.
        EXPECT_EQ (bubble->field.getHighlightedRegion(), juce::Range<int> (0, bubble->field.getText().length())) << "all selected";
        // The entry bubble takes the knob's x and width, sits at y 169, and is 28 tall. Its field
        // sits 2 px above the bubble's top edge.
        EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (100, 169, 81, 28));
        EXPECT_EQ (bubble->field.getBounds(), juce::Rectangle<int> (0, -2, 81, 28));

        ParameterEvents heard;
        // The listener is attached only around the Return, so exactly that commit is heard: one
        // begin, one value and one end for a valid entry.
        k.parameter.addListener (&heard);

        bubble->field.setText (c.typed, juce::dontSendNotification);
        bubble->textEditorReturnKeyPressed (bubble->field);
        k.parameter.removeListener (&heard);

        const auto expected = c.expected < 0.0f ? 0.5f : c.expected;
        EXPECT_NEAR (k.parameter.getValue(), expected, 1.0e-6) << "typed: " << c.typed;
        EXPECT_EQ (bubble->field.getText(), k.parameter.getText (k.parameter.getValue(), 12)) << "shows the parameter's text again";
        EXPECT_TRUE (bubble->isVisible()) << "Return keeps the bubble open";
        if (c.expected < 0.0f)
            EXPECT_EQ (heard.begins + heard.values + heard.ends, 0) << "text without a value changes nothing: " << c.typed;
        else
            EXPECT_TRUE (heard.begins == 1 && heard.values == 1 && heard.ends == 1) << c.typed;
    }
}

TEST (KestrinKnob, EditBubbleCloses)
{
    PanelKnob k;
    k.press (left.withFlags (juce::ModifierKeys::shiftModifier));
    auto* bubble = k.knob.editValueBubble.get();
    ASSERT_NE (bubble, nullptr);

    // Escape arms a 250 ms close, and losing focus then re-arms it at 500 ms. The direct
    // timerCallback closes the bubble either way.
    bubble->textEditorEscapeKeyPressed (bubble->field);
    EXPECT_EQ (bubble->getTimerInterval(), 250);
    bubble->textEditorFocusLost (bubble->field);
    EXPECT_EQ (bubble->getTimerInterval(), 500);
    bubble->timerCallback();
    EXPECT_FALSE (bubble->isVisible());

    // Shown again; the mouse moving a little during the Shift-click leaves it open, and a
    // drag closes it at once.
    k.press (left.withFlags (juce::ModifierKeys::shiftModifier));
    // A 1 px slip of the mouse during the Shift-click leaves the entry open, while the 10 px drag
    // after a plain press below closes it at once.
    k.dragTo ({ 41.0f, 40.0f });
    EXPECT_TRUE (bubble->isVisible());
    k.release();
    k.press (left);
    EXPECT_EQ (bubble->getTimerInterval(), 250) << "a plain press closes it soon";
    k.dragTo ({ 50.0f, 40.0f });
    EXPECT_FALSE (bubble->isVisible());

    // The RecStop Speed knob's entry is 66 wide and one pixel to the right.
    PanelKnob wide;
    wide.knob.editBubbleWidth = 66;
    wide.knob.bubbleOffsetX = 1.0f;
    wide.knob.bubbleOffsetY = (float) -(35 + 81);
    wide.knob.showEditValueBubble();
    // The -15 / 2 truncates to -7, so x is 100 + 1 + 7 = 108. y is 200 - 30 = 170 for this -116
    // offset.
    EXPECT_EQ (wide.knob.editValueBubble->getBounds(), juce::Rectangle<int> (100 + 1 - (66 - 81) / 2, 200 - 30, 66, 28));
}

TEST (KestrinKnob, ContextMenuAndLocks)
{
    PanelKnob k;
    k.press (right);
    EXPECT_EQ (k.desktop.menusShown, 1);
    // The menu is aimed at the knob itself and uses 24 px items.
    EXPECT_EQ (k.desktop.lastTarget, &k.knob);
    EXPECT_EQ (k.desktop.lastItemHeight, 24);
    EXPECT_EQ (testsupport::describeMenu (k.desktop.lastMenu),
               juce::StringArray ({ "Edit Value#8", "-", "[Parameter Lock]", "Lock#1+icon", "-", "Lock All#3", "Unlock All#4" }));
    EXPECT_EQ (k.knob.valueBubble, nullptr) << "a right press shows no value bubble";

    k.desktop.pick (kestrin::parameterLock::lockId);
    EXPECT_TRUE (k.knob.locked);
    EXPECT_TRUE (k.knob.randomLocked);
    EXPECT_TRUE (k.knob.lockBadge.isVisible());
    EXPECT_EQ (k.knob.lockBadge.getParentComponent(), &k.parent);
    // The lock badge goes into the parent, 2 px inside the knob's top-left corner at (100, 200),
    // and is 13 px square.
    EXPECT_EQ (k.knob.lockBadge.getBounds(), juce::Rectangle<int> (102, 202, 13, 13));

    k.press (right);
    EXPECT_EQ (testsupport::describeMenu (k.desktop.lastMenu)[3], "Unlock#2+icon");
    k.desktop.pick (kestrin::parameterLock::unlockId);
    EXPECT_FALSE (k.knob.locked || k.knob.randomLocked || k.knob.lockBadge.isVisible());

    // Lock All, Unlock All and a dismissed menu (id 0) are each picked in turn. None of them
    // changes the knob's own lock.
    for (const int id : { (int) kestrin::parameterLock::lockAllId, (int) kestrin::parameterLock::unlockAllId, 0 })
    {
        k.press (right);
        k.desktop.pick (id);
    }
    EXPECT_FALSE (k.knob.locked) << "lock-all is the window's to carry out";

    k.press (right);
    k.desktop.pick (kestrin::parameterLock::editValueId);
    ASSERT_NE (k.knob.editValueBubble, nullptr);
    EXPECT_TRUE (k.knob.editValueBubble->isVisible());

    // The messages arrive asynchronously, so the loop runs until four have come. Both single-knob
    // picks send an update, the two "all" picks send their own message, and the dismissed menu
    // sends nothing.
    testsupport::runMessageLoopUntil ([&] { return k.messages.received.size() >= 4; });
    EXPECT_EQ (k.messages.received, juce::StringArray ({ "LockParameterUpdate", "LockParameterUpdate", "LockParameterAll", "unLockParameterAll" }));
}

TEST (KestrinKnob, BadgeFollowsVisibilityAndARebuild)
{
    PanelKnob k;
    // The badge hides and shows with the knob's own visibility, and survives the knob being
    // rebuilt for a new resolution.
    k.knob.setLocked (true);
    EXPECT_TRUE (k.knob.lockBadge.isVisible());
    k.knob.setVisible (false);
    EXPECT_FALSE (k.knob.lockBadge.isVisible());
    k.knob.setVisible (true);
    EXPECT_TRUE (k.knob.lockBadge.isVisible());

    k.knob.setDoubleResolution();
    EXPECT_TRUE (k.knob.lockBadge.isVisible()) << "a rebuilt panel keeps showing the lock";
}

TEST (KestrinKnob, LockExemptKnobOffersEditValueAlone)
{
    PanelKnob k;
    k.knob.lockEnabled = false;
    k.knob.locked = true;
    // With the lock disabled, setLocked leaves the knob's flag untouched, never sets the random
    // lock and never shows the badge.
    k.knob.setLocked (false);
    EXPECT_TRUE (k.knob.locked) << "a knob without its lock enabled keeps it";
    EXPECT_FALSE (k.knob.randomLocked);
    EXPECT_FALSE (k.knob.lockBadge.isVisible());

    k.press (right);
    // Without a lock, the menu holds only the Edit Value item.
    EXPECT_EQ (testsupport::describeMenu (k.desktop.lastMenu), juce::StringArray ({ "Edit Value#8" }));
}

TEST (KestrinKnob, MenuResultAfterTheKnobIsGoneIsDropped)
{
    testsupport::FakeDesktop desktop;
    // The right button is held on the desktop for every press made by openMenu.
    desktop.held = right;
    kestrin::KestrinParameterFloat parameter ({ "Hiss", 1 }, 0.5f, nullptr, kestrin::percent, { 0.0f, 1.0f });
    juce::Component panel;
    const auto openMenu = [&] (kestrin::KestrinKnob& knob)
    {
        panel.addAndMakeVisible (knob);
        // The empty image and the position (0, 0) are enough here, since only the menu and its
        // result are checked.
        knob.setup (&parameter, {}, 129, 0, 0);
        knob.bubbleParent = &panel;
        knob.setDoubleResolution();
        knob.mouseDown (mouseEventOn (knob, {}, right));
    };

    // While the knob lives, what is picked reaches it.
    {
        kestrin::KestrinKnob knob;
        openMenu (knob);
        desktop.pick (kestrin::parameterLock::editValueId);
        ASSERT_NE (knob.editValueBubble, nullptr);
        EXPECT_EQ (knob.editValueBubble->getParentComponent(), &panel);
    }
    // Destroying the knob also removes from the panel the entry bubble it had placed there.
    EXPECT_EQ (panel.getNumChildComponents(), 0);

    // A menu still open when its knob goes away shows nothing and changes nothing.
    {
        kestrin::KestrinKnob knob;
        openMenu (knob);
    }
    // The menu's pending result is still held by the desktop after the knob that opened it has
    // been destroyed.
    ASSERT_TRUE (desktop.choose != nullptr) << "the menu is still open";
    ParameterEvents heard;
    parameter.addListener (&heard);
    desktop.pick (kestrin::parameterLock::editValueId);
    parameter.removeListener (&heard);

    EXPECT_EQ (panel.getNumChildComponents(), 0) << "no bubble and no badge without their knob";
    // Picking Edit Value from that menu reaches neither the panel nor the parameter.
    EXPECT_EQ (heard.begins + heard.values + heard.ends, 0);
    EXPECT_EQ (parameter.getValue(), 0.5f);
}

TEST (KestrinKnob, ValueSetFromCodeReachesTheListenersAtOnce)
{
    PanelKnob k;
    // A value set from code reaches the slider listeners straight away, as a lone "value" with no
    // start or end.
    k.knob.setValueAndNotifyNow (0.3);
    EXPECT_EQ (k.sliderEvents.events, juce::StringArray ({ "value" }));
}
