/*
 * An image button used either as a switch that mirrors a two-state host parameter or as a push
 * button that shows its pressed image briefly. Left clicks go to the framework button, which
 * toggles or clicks and tells the listeners. Right or Ctrl clicks open an asynchronous lock menu
 * built from the shared lock items. A push button fakes its pressed look with the toggle state: it
 * is set on mouse down and cleared by an 80 ms timer after release. Painting draws whichever image
 * the toggle state picks, scaled to fit with its proportions kept.
 */
#include "editor/KestrinButton.h"

#include "editor/DesktopHooks.h"
#include "editor/ParameterLock.h"

namespace kestrin
{
KestrinButton::KestrinButton()
    : LockableControl (*this, *this)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

KestrinButton::~KestrinButton()
{
    // Stopping the timer first means no pending push-button release runs during teardown, and the
    // menu then drops its look-and-feel pointer.
    stopTimer();
    contextMenu.setLookAndFeel (nullptr);
}

void KestrinButton::setupSwitch (juce::AudioProcessorParameter* parameterToUse, const juce::Image& offImage,
                                 const juce::Image& onImage, int x, int y)
{
    setBounds (x, y, 50, 50);
    setImagePair (offImage, onImage);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    if (parameterToUse != nullptr)
    {
        lockEnabled = true;
        parameter = parameterToUse;
        // Values above the midpoint count as on, so 0.7 shows on and 0.3 shows off; no
        // notification goes out, so binding never sends a click.
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (50));
    }
    else
    {
        // Without a parameter the switch is unbound, so refreshFromParameter does nothing and this
        // set-up enables no lock.
        parameter = nullptr;
    }

    // Resizes the button from the 50 by 50 placeholder to the image size divided by the current
    // scale.
    setImageScale (imageScale);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

void KestrinButton::setupPushButton (const juce::Image& upImage, const juce::Image& pressedImage, int x, int y,
                                     juce::Button::Listener* listener)
{
    setBounds (x, y, 50, 50);
    setImagePair (upImage, pressedImage);
    if (listener != nullptr)
        addListener (listener); // the listener list ignores one that is already there
    setTriggeredOnMouseDown (true);
}

void KestrinButton::setImagePair (const juce::Image& upImage, const juce::Image& pressedImage)
{
    const auto clear = juce::Colours::transparentBlack;
    setImages (true, true, true, upImage, 1.0f, clear, {}, 1.0f, clear, pressedImage, 1.0f, clear, 0.0f);
    // An invalid up image records a zero size, so setImageScale later gives the button no area and
    // paintButton draws nothing.
    imageWidth = upImage.isValid() ? upImage.getWidth() : 0;
    imageHeight = upImage.isValid() ? upImage.getHeight() : 0;
}

void KestrinButton::setImageScale (int scale)
{
    // Example: a 120 by 90 image at scale 3 gives a 40 by 30 button; a scale of 5 falls back to 1
    // and gives 120 by 90.
    if (scale < 1 || scale > 3)
        scale = 1;

    imageScale = scale;
    setBounds (getX(), getY(), imageWidth / scale, imageHeight / scale);
    placeLockBadge();
}

void KestrinButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void KestrinButton::refreshFromParameter()
{
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

juce::Image KestrinButton::getCurrentImage() const
{
    if (getToggleState())
    {
        const auto down = getDownImage(); // falls back to the normal image when there is none
        return down.isValid() ? down : getNormalImage();
    }
    return getNormalImage();
}

void KestrinButton::paintButton (juce::Graphics& g, bool, bool)
{
    auto image = getCurrentImage();
    if (! image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Scaled to the button with its proportions kept, centred.
    const auto imageRatio = (float) image.getHeight() / (float) image.getWidth();
    const auto buttonRatio = (float) getHeight() / (float) getWidth();
    auto width = getWidth();
    auto height = getHeight();
    // Example: a 100 by 50 image in a 50 by 50 button has ratio 0.5, below the button's 1.0, so it
    // is drawn 50 by 25 at a y offset of 12.
    if (imageRatio > buttonRatio)
        width = juce::roundToInt ((float) height / imageRatio);
    else
        height = juce::roundToInt ((float) width * imageRatio);

    getLookAndFeel().drawImageButton (g, &image, (getWidth() - width) / 2, (getHeight() - height) / 2, width, height,
                                      juce::Colours::transparentBlack, 1.0f, *this);
}

//==============================================================================
void KestrinButton::lock()
{
    locked = true;
    updateBadge();
}

void KestrinButton::unlock()
{
    locked = ! lockEnabled;
    updateBadge();
}

void KestrinButton::visibilityChanged()
{
    updateBadge();
}

void KestrinButton::rebuildLockMenu()
{
    contextMenu.clear();
    if (lockEnabled)
        addLockItems (contextMenu);
}

void KestrinButton::handleMenuResult (int itemId)
{
    handleLockMenuItem (itemId);
}

void KestrinButton::lookAndFeelChanged()
{
    juce::ImageButton::lookAndFeelChanged();
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
void KestrinButton::mouseDown (const juce::MouseEvent& event)
{
    // Modifiers are read live rather than from the event. With the swap option on, a left press
    // opens the menu and a right press acts as a plain click.
    const auto held = desktop::currentModifiers()();
    auto rightPress = held.isRightButtonDown();
    if (swapMouseButtons)
        rightPress = ! rightPress;

    if (! rightPress && ! held.isCtrlDown())
    {
        // A push button shows its pressed image from here until just after release.
        if (! getClickingTogglesState())
            setToggleState (true, juce::dontSendNotification);
        juce::ImageButton::mouseDown (event);
        return;
    }

    // A right or Ctrl press on a control without a lock does nothing at all, not even press the
    // button.
    if (! lockEnabled)
        return;

    rebuildLockMenu();
    // The menu returns asynchronously. If the button is deleted before a choice arrives, the safe
    // pointer becomes null and the result is dropped.
    juce::Component::SafePointer<KestrinButton> safeThis (this);
    desktop::showMenu() (contextMenu, parameterLock::menuOptionsAt (*this, event.getScreenPosition()),
                         [safeThis] (int itemId)
                         {
                             if (auto* button = safeThis.getComponent())
                                 button->handleMenuResult (itemId);
                         });
}

void KestrinButton::mouseUp (const juce::MouseEvent& event)
{
    const auto held = desktop::currentModifiers()();
    // Only a plain release of a push button schedules clearing its pressed image; switches keep
    // the state their click gave them.
    if (! held.isRightButtonDown() && ! held.isCtrlDown() && ! getClickingTogglesState())
        startTimer (pushReleaseMs);

    juce::ImageButton::mouseUp (event);
}

void KestrinButton::timerCallback()
{
    // One-shot: the timer stops as soon as the pressed look is cleared.
    setToggleState (false, juce::dontSendNotification);
    stopTimer();
}

void KestrinButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A change reaches the listeners as a click, so the window sets the parameter.
    if (wheel.deltaY > wheelThreshold || wheel.deltaX < -wheelThreshold)
        setToggleState (true, juce::sendNotification);
    else if (wheel.deltaY < -wheelThreshold || wheel.deltaX > wheelThreshold)
        setToggleState (false, juce::sendNotification);
}
} // namespace kestrin
