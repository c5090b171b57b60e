// The image button as a switch and as a push button: clicks on mouse down, the wheel, the lock
// menu and badge, the image scale and the images it shows.

#include <gtest/gtest.h>

#include "core/KestrinParameters.h"
#include "editor/KestrinButton.h"
#include "editor/ParameterLock.h"
#include "support/ControlDriving.h"
#include "support/MessageLoop.h"

using testsupport::mouseEventOn;

namespace
{
// An image of a single colour, 134 x 134 by default, which makes a 67 x 67 switch at image scale
// 2.
juce::Image solid (juce::Colour colour, int width = 134, int height = 134)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

struct Clicks : juce::Button::Listener
{
    // Each click records the toggle state at that moment, so tests can check both how many clicks
    // fired and which state each one saw.
    void buttonClicked (juce::Button* button) override { states.add (button->getToggleState() ? "on" : "off"); }
    juce::StringArray states;
};

/** A panel switch as the window sets it up: 67 x 67 at (48, 120) in a parent. */
struct PanelSwitch
{
    PanelSwitch()
    {
        parent.setSize (400, 400);
        parent.addAndMakeVisible (button);
        // Red is the off image and green is the on image; scale 2 is set after setup and halves
        // the 134-pixel images to 67 x 67 at (48, 120).
        button.setupSwitch (&parameter, solid (juce::Colours::red), solid (juce::Colours::green), 48, 120);
        button.addListeners (&clicks, nullptr);
        button.setImageScale (2);
    }

    // The destructor body runs before the members are destroyed, and clicks is destroyed before
    // button, so the listener must be removed here or the button would keep a pointer to a
    // destroyed object.
    ~PanelSwitch() { button.removeListener (&clicks); }

    void press (juce::ModifierKeys held)
    {
        // The fake desktop's held modifiers are kept in step with the event, so it reports the
        // same buttons the event carries.
        desktop.held = held;
        button.mouseDown (mouseEventOn (button, { 10.0f, 10.0f }, held));
    }

    void release()
    {
        desktop.held = {};
        button.mouseUp (mouseEventOn (button, { 10.0f, 10.0f }, {}));
    }

    juce::Colour shownColour()
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }

    // Members are destroyed in reverse order, so the button goes before its parent, its parameter
    // and the fake desktop.
    testsupport::FakeDesktop desktop;
    kestrin::KestrinParameterBool parameter { { "Mic", 1 }, false, nullptr, { "off", "on" } };
    juce::Component parent;
    kestrin::KestrinButton button;
    Clicks clicks;
};

const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (KestrinButton, SwitchTogglesOnMouseDownAndShowsItsStateImage)
{
    PanelSwitch s;
    EXPECT_EQ (s.button.getBounds(), juce::Rectangle<int> (48, 120, 67, 67));
    EXPECT_EQ (s.button.getTitle(), "Mic");
    EXPECT_TRUE (s.button.lockEnabled);
    EXPECT_EQ (s.shownColour(), juce::Colours::red);

    s.press (left);
    EXPECT_EQ (s.clicks.states, juce::StringArray ({ "on" })) << "the click fires on the press";
    EXPECT_EQ (s.shownColour(), juce::Colours::green);
    s.release();
    EXPECT_EQ (s.clicks.states.size(), 1);
    EXPECT_EQ (s.shownColour(), juce::Colours::green) << "the image follows the state, not the press";

    s.press (left);
    EXPECT_EQ (s.shownColour(), juce::Colours::red);
    s.release();

    // A parameter change picked up by refreshFromParameter sets the toggle state without notifying
    // the listeners.
    s.parameter.setValue (1.0f);
    s.button.refreshFromParameter();
    EXPECT_TRUE (s.button.getToggleState());
    EXPECT_EQ (s.clicks.states.size(), 2) << "a refresh is no click";

    EXPECT_FALSE (s.button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "Return does not click";
}

TEST (KestrinButton, PushButtonShowsItsPressedImageUntilShortlyAfterRelease)
{
    testsupport::FakeDesktop desktop;
    Clicks clicks;
    kestrin::KestrinButton button;
    button.setVisible (true);
    button.setupPushButton (solid (juce::Colours::blue, 62, 50), solid (juce::Colours::white, 62, 50), 10, 20, &clicks);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (10, 20, 62, 50)) << "normal image size until scaled";
    button.setImageScale (2);
    // The bounds follow the image size until a scale is set; at scale 2 the 62 x 50 images give 31
    // x 25.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (10, 20, 31, 25));

    button.mouseDown (mouseEventOn (button, { 5.0f, 5.0f }, left));
    EXPECT_EQ (clicks.states.size(), 1);
    EXPECT_TRUE (button.getToggleState());
    // The held modifiers are cleared before mouseUp, so the fake desktop reports no button down.
    desktop.held = {};
    button.mouseUp (mouseEventOn (button, { 5.0f, 5.0f }, {}));
    EXPECT_TRUE (button.getToggleState()) << "still pressed just after release";
    // Release starts an 80 ms timer instead of clearing the state; running the timer's handler
    // directly clears the state and stops the timer without firing a second click.
    EXPECT_EQ (button.getTimerInterval(), 80);
    button.timerCallback();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_EQ (clicks.states.size(), 1);
    button.removeListener (&clicks);
}

TEST (KestrinButton, RightOrCtrlClickOpensTheLockMenuAndSwapReversesIt)
{
    PanelSwitch s;
    // A right press, or a left press with Ctrl held, shows the lock menu without toggling; the
    // menu holds Lock, a separator, Lock All and Unlock All.
    s.press (right);
    EXPECT_EQ (s.desktop.menusShown, 1);
    s.press (left.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (s.desktop.menusShown, 2);
    EXPECT_TRUE (s.clicks.states.isEmpty()) << "neither toggles";
    EXPECT_EQ (s.desktop.lastTarget, &s.button);
    EXPECT_EQ (testsupport::describeMenu (s.desktop.lastMenu), juce::StringArray ({ "Lock#1+icon", "-", "Lock All#3", "Unlock All#4" }));

    // With swapMouseButtons set, the roles trade: a left press opens the menu and a right press
    // toggles.
    s.button.swapMouseButtons = true;
    s.press (left);
    EXPECT_EQ (s.desktop.menusShown, 3);
    s.press (right);
    EXPECT_EQ (s.clicks.states, juce::StringArray ({ "on" }));
}

TEST (KestrinButton, WheelTurnsTheSwitchOnAndOff)
{
    struct Case
    {
        float deltaX, deltaY;
        bool startOn, endOn;
    };
    // In these cases a delta of 0.02 on either axis flips the switch and 0.01 does nothing.
    // Positive Y or negative X turns it on, and negative Y or positive X turns it off. A turn
    // towards the state it already has changes nothing, and with {0.02, 0.02} the switch ends on.
    const Case cases[] = {
        { 0.0f, 0.02f, false, true },   { 0.0f, -0.02f, true, false }, { -0.02f, 0.0f, false, true },
        { 0.02f, 0.0f, true, false },   { 0.0f, 0.01f, false, false }, { 0.0f, -0.01f, true, true },
        { 0.01f, -0.01f, true, true },  { 0.0f, 0.5f, true, true },    { 0.02f, 0.02f, false, true },
    };
    for (const auto& c : cases)
    {
        // A fresh switch for each case, so the click count starts at zero.
        PanelSwitch s;
        s.button.setToggleState (c.startOn, juce::dontSendNotification);
        s.button.mouseWheelMove (mouseEventOn (s.button, {}, {}), testsupport::wheel (c.deltaX, c.deltaY));
        EXPECT_EQ (s.button.getToggleState(), c.endOn) << c.deltaX << ", " << c.deltaY;
        EXPECT_EQ (s.clicks.states.size(), c.startOn != c.endOn ? 1 : 0) << "a change reaches the listeners as a click";
    }
}

TEST (KestrinButton, LockMenuBadgeAndTheLockExemptSwitch)
{
    PanelSwitch s;
    struct Messages : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { received.add (message); }
        juce::StringArray received;
    } messages;
    s.button.addActionListener (&messages);

    s.press (right);
    // Picking the lock item locks the switch and shows a 13 x 13 badge in the parent, 2 pixels in
    // from the switch's corner at (48, 120).
    s.desktop.pick (kestrin::parameterLock::lockId);
    EXPECT_TRUE (s.button.locked);
    EXPECT_TRUE (s.button.lockBadge.isVisible());
    EXPECT_EQ (s.button.lockBadge.getParentComponent(), &s.parent);
    EXPECT_EQ (s.button.lockBadge.getBounds(), juce::Rectangle<int> (50, 122, 13, 13));

    // The badge's visibility follows the switch's visibility.
    s.button.setVisible (false);
    EXPECT_FALSE (s.button.lockBadge.isVisible());
    s.button.setVisible (true);
    EXPECT_TRUE (s.button.lockBadge.isVisible());

    s.press (right);
    EXPECT_EQ (testsupport::describeMenu (s.desktop.lastMenu)[0], "Unlock#2+icon");
    s.desktop.pick (kestrin::parameterLock::unlockId);
    EXPECT_FALSE (s.button.locked || s.button.lockBadge.isVisible());

    // JUCE delivers action messages asynchronously, so the message loop runs until both the lock
    // message and the unlock message have arrived.
    testsupport::runMessageLoopUntil ([&] { return messages.received.size() >= 2; });
    EXPECT_EQ (messages.received, juce::StringArray ({ "LockParameterUpdate", "LockParameterUpdate" }));
    s.button.removeActionListener (&messages);

    // A lock-exempt switch ignores unlock, hides its badge and opens no menu, so menusShown stays
    // at the 2 from the two earlier right presses.
    s.button.makeLockExempt();
    s.button.unlock();
    EXPECT_TRUE (s.button.locked) << "a lock-exempt switch stays locked";
    EXPECT_FALSE (s.button.lockBadge.isVisible());
    s.press (right);
    EXPECT_EQ (s.desktop.menusShown, 2) << "and offers no menu";
}

TEST (KestrinButton, ImageScaleAndMissingImages)
{
    kestrin::KestrinButton button;
    button.setupSwitch (nullptr, solid (juce::Colours::red, 90, 90), {}, 5, 6);
    EXPECT_FALSE (button.lockEnabled) << "no parameter, no lock";

    // Scales 0 and 4 leave the 90-pixel image at full size, like scale 1; scale 2 gives 45 and
    // scale 3 gives 30.
    const std::pair<int, int> scales[] = { { 0, 90 }, { 4, 90 }, { 1, 90 }, { 2, 45 }, { 3, 30 } };
    for (const auto& [scale, size] : scales)
    {
        button.setImageScale (scale);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, size, size)) << scale;
    }

    button.setToggleState (true, juce::dontSendNotification);
    // With no on image, the off image is shown even while the switch is on.
    EXPECT_EQ (button.getCurrentImage().getPixelAt (1, 1), juce::Colours::red) << "no on image: the off image shows";

    button.refreshFromParameter();
    EXPECT_TRUE (button.getToggleState()) << "without a parameter nothing is read";
}
