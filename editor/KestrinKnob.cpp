/*
 * A film-strip rotary slider bound to one host parameter, with a lock menu, a fading value bubble
 * and a text-entry bubble. The mouse handlers sort each press by modifier: Alt resets to the
 * default, Shift opens text entry, a left press starts a drag and a right press opens the menu.
 * pressStartedDrag records which of these happened, so later drags move the knob only after a real
 * drag start. The bubbles are created lazily, parented to bubbleParent and placed from the knob's
 * bounds and offsets. refreshFromParameter pulls the parameter in but yields while the mouse is
 * down.
 */
#include "editor/KestrinKnob.h"

#include "editor/DesktopHooks.h"
#include "editor/KestrinKnobBubbles.h"
#include "editor/ParameterLock.h"

#include <cmath>

namespace kestrin
{
KestrinKnob::KestrinKnob()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      LockableControl (*this, *this)
{
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

KestrinKnob::~KestrinKnob()
{
    // The bubbles hold a reference to this knob, so they are destroyed first, while the knob is
    // still whole.
    valueBubble.reset();
    editValueBubble.reset();
    contextMenu.setLookAndFeel (nullptr);
}

void KestrinKnob::setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& strip, int frames, int x, int y)
{
    if (parameterToUse != nullptr)
        parameter = parameterToUse;

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (parameter != nullptr)
    {
        // Float parameters have 2147483647 steps, so the knob moves freely.
        setKnobRange (0.0, 1.0, 1.0 / (double) parameter->getNumSteps());
        setValue (parameter->getValue(), juce::dontSendNotification);
        setDoubleClickReturnValue (true, parameter->getDefaultValue());

        // Display-only knobs keep every menu feature off, so a right-click on them opens nothing.
        if (bubbleStyle != DisplayOnly)
        {
            lockEnabled = true;
            editValueEnabled = true;
            randomLockEnabled = true;
            setTitle (parameter->getName (50));
        }
    }
    else
    {
        // Unbound knobs get a fine 0.001 grid and start at 0.5, which a double-click also
        // restores.
        setKnobRange (0.0, 1.0, 0.001);
        setValue (0.5, juce::dontSendNotification);
        setDoubleClickReturnValue (true, 0.5);
    }

    setFilmStrip (strip, frames);
    placeAt (x, y);
}

void KestrinKnob::setFilmStrip (const juce::Image& strip, int frames)
{
    filmStrip.set (strip, frames);
    repaint();
}

void KestrinKnob::placeAt (int x, int y)
{
    setBounds (filmStrip.boundsAt (x, y));
}

void KestrinKnob::setDoubleResolution()
{
    filmStrip.imageScale = 2;
    placeAt (getX(), getY());
    placeLockBadge();
}

void KestrinKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    // Kept for frame lookup, which needs the span as well as the minimum.
    rangeLength = maximum - minimum;
}

void KestrinKnob::refreshFromParameter()
{
    // Skipping while pressed keeps a value read back from the host from fighting the drag under
    // the mouse.
    if (parameter == nullptr || mouseIsDown)
        return;

    const auto parameterValue = (double) parameter->getValue();
    if (getValue() != parameterValue)
        setValue (parameterValue, juce::dontSendNotification);
}

void KestrinKnob::stepFrameBackward()
{
    // The value is treated as a frame number. At value 0 the frame becomes -1 and wraps to
    // numFrames - 1, so a 24-frame strip goes to 23.
    auto frame = (int) getValue() - 1;
    if (frame < 0)
        frame = filmStrip.numFrames - 1;
    setValue (frame, juce::dontSendNotification);
}

int KestrinKnob::getCurrentFrameIndex() const noexcept
{
    return filmStrip.frameIndexFor (getValue(), getMinimum(), rangeLength);
}

void KestrinKnob::setValueAndNotifyNow (double newValue)
{
    setValue (newValue, juce::sendNotificationSync);
}

//==============================================================================
void KestrinKnob::setLocked (bool shouldBeLocked)
{
    // Without lockEnabled the knob's own lock stays as it was; with only randomLockEnabled set,
    // just the randomizer's lock follows.
    if (lockEnabled)
    {
        locked = shouldBeLocked;
        randomLocked = shouldBeLocked;
    }
    updateBadge();

    if (randomLockEnabled)
        randomLocked = shouldBeLocked;
}

void KestrinKnob::visibilityChanged()
{
    updateBadge();
}

//==============================================================================
void KestrinKnob::showValueBubble()
{
    const auto text = getTextFromValue (getValue());

    if (valueBubble == nullptr)
    {
        // A new bubble always fades in. An existing one fades in only when below its target alpha,
        // and fadeIn itself returns unless the alpha is zero.
        valueBubble = std::make_unique<KestrinBubbleKnob> (*this, bubbleMaxAlpha);
        // A bubble without a parent is never shown.
        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*valueBubble);
        valueBubble->setText (text);
        valueBubble->fadeIn();
        return;
    }

    valueBubble->setText (text);
    if (bubbleMaxAlpha > valueBubble->getAlpha())
        valueBubble->fadeIn();
}

void KestrinKnob::showEditValueBubble()
{
    if (parameter == nullptr)
        return;

    // Twelve characters here, against four in the value bubble, so editing starts from the fuller
    // text.
    const auto text = parameter->getText (parameter->getValue(), 12);

    if (editValueBubble == nullptr)
    {
        editValueBubble = std::make_unique<KestrinBubbleEditValueKnob> (*this, bubbleMaxAlpha);
        if (bubbleParent != nullptr)
            bubbleParent->addChildComponent (*editValueBubble);
        editValueBubble->setText (text);
        editValueBubble->fadeIn();
    }
    else
    {
        if (bubbleMaxAlpha >= editValueBubble->getAlpha())
            editValueBubble->fadeIn();
        editValueBubble->setText (text);
    }

    // Selecting everything lets the first keystroke replace the shown value.
    editValueBubble->focusAndSelectAll();
}

void KestrinKnob::startEditBubbleTimer (int milliseconds)
{
    // This touches only an edit bubble that already exists; it never creates one.
    if (editValueEnabled && editValueBubble != nullptr)
        editValueBubble->startTimer (milliseconds);
}

bool KestrinKnob::textHoldsAValue (const juce::String& text)
{
    // Examples: "3 dB" and "-inf" pass, "abc" does not.
    return text.containsAnyOf ("0123456789") || text.containsIgnoreCase ("inf");
}

void KestrinKnob::applyTypedText (const juce::String& text)
{
    if (parameter == nullptr || ! textHoldsAValue (text))
        return;

    const auto newValue = parameter->getValueForText (text);
    // A NaN or infinite result from the conversion leaves the parameter untouched.
    if (! std::isfinite (newValue))
        return;

    // Hosts record a typed value like a short drag.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (newValue);
    parameter->endChangeGesture();
}

//==============================================================================
void KestrinKnob::rebuildContextMenu()
{
    contextMenu.clear();

    if (editValueEnabled)
    {
        // The separator appears only when both the edit item and the lock submenu are present.
        contextMenu.addItem (parameterLock::editValueId, "Edit Value", true, false);
        if (lockEnabled)
            contextMenu.addSeparator();
    }

    if (lockEnabled)
    {
        juce::PopupMenu lockMenu;
        lockMenu.setLookAndFeel (&getLookAndFeel());
        addLockItems (lockMenu);
        contextMenu.addSubMenu ("Parameter Lock", lockMenu, true);
    }
}

void KestrinKnob::handleMenuResult (int itemId)
{
    // Lock items are tried first; the edit item is handled only when the lock code did not claim
    // the id.
    if (! handleLockMenuItem (itemId) && itemId == parameterLock::editValueId)
        showEditValueBubble();
}

void KestrinKnob::lookAndFeelChanged()
{
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
bool KestrinKnob::isRightPress() const
{
    const auto held = desktop::currentModifiers()();
    if (swapMouseButtons)
        return ! held.isRightButtonDown();
    return held.isRightButtonDown();
}

void KestrinKnob::mouseDown (const juce::MouseEvent& event)
{
    mouseIsDown = true;
    pressStartedDrag = false;
    const auto held = desktop::currentModifiers()();

    // Alt-click resets to the double-click value and returns with pressStartedDrag still false, so
    // the drag that follows does nothing.
    if (held.isAltDown())
    {
        if (isEnabled())
            juce::Slider::mouseDoubleClick (event);
        return;
    }

    if (held.isShiftDown() && editValueEnabled)
    {
        showEditValueBubble();
        return;
    }

    if (! isRightPress())
    {
        startEditBubbleTimer (250);
        if (bubbleStyle == ValueBubble)
            showValueBubble();
        pressStartedDrag = true;
        juce::Slider::mouseDown (event);
        return;
    }

    // Any press that counts as right lands here, including a left press with the swap on; if no
    // feature is enabled it is ignored.
    if (editValueEnabled || lockEnabled || randomLockEnabled)
    {
        rebuildContextMenu();
        // The menu is asynchronous; the safe pointer drops the result if the knob has been deleted
        // meanwhile.
        juce::Component::SafePointer<KestrinKnob> safeThis (this);
        desktop::showMenu() (contextMenu, parameterLock::menuOptionsAt (*this, event.getScreenPosition()),
                             [safeThis] (int itemId)
                             {
                                 if (auto* knob = safeThis.getComponent())
                                     knob->handleMenuResult (itemId);
                             });
    }
}

void KestrinKnob::mouseDrag (const juce::MouseEvent& event)
{
    mouseIsDown = true;
    if (isEnabled() && pressStartedDrag)
        juce::Slider::mouseDrag (event);

    if (bubbleStyle == ValueBubble)
    {
        // With Shift held, the value bubble is neither raised nor re-timed, which leaves a
        // Shift-click's text entry in charge.
        if (! desktop::currentModifiers()().isShiftDown())
        {
            startEditBubbleTimer (150);
            showValueBubble();
        }
        // A drag closes the text entry at once; a Shift-click that opened it starts none.
        if (pressStartedDrag && editValueEnabled && editValueBubble != nullptr)
            editValueBubble->fadeOut();
    }
}

void KestrinKnob::mouseUp (const juce::MouseEvent& event)
{
    mouseIsDown = false;
    // On release the value bubble gets a 500 ms timer instead of closing at once.
    if (bubbleStyle == ValueBubble && valueBubble != nullptr)
        valueBubble->startTimer (500);

    juce::Slider::mouseUp (event);
    pressStartedDrag = false;
}

void KestrinKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (event, wheel);

    if (bubbleStyle != ValueBubble)
        return;

    startEditBubbleTimer (150);
    if (valueBubble == nullptr)
    {
        // A bubble that the wheel brings up stays until the mouse leaves.
        showValueBubble();
        return;
    }
    // An existing bubble is refreshed and given 600 ms, longer than the 500 ms it gets after a
    // release.
    showValueBubble();
    valueBubble->startTimer (600);
}

void KestrinKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Only a double-click aimed at the knob itself resets it, and only while it is enabled.
    if (event.eventComponent == this && isEnabled())
        juce::Slider::mouseDoubleClick (event);

    if (bubbleStyle == ValueBubble && valueBubble != nullptr)
    {
        showValueBubble();
        valueBubble->startTimer (600);
    }
}

void KestrinKnob::mouseEnter (const juce::MouseEvent&)
{
    // Every hover sends the action listeners a fixed message saying the pointer is over a knob.
    sendActionMessage (parameterLock::knobNameMessage);
}

void KestrinKnob::mouseExit (const juce::MouseEvent&)
{
    if (bubbleStyle == ValueBubble && valueBubble != nullptr)
        valueBubble->startTimer (500);
}

//==============================================================================
void KestrinKnob::paint (juce::Graphics& g)
{
    // An empty strip paints nothing, so the knob stays transparent.
    if (! filmStrip.isEmpty())
        filmStrip.paintFrame (g, getCurrentFrameIndex());
}

juce::String KestrinKnob::getTextFromValue (double value)
{
    // Without a parameter the text is the fixed "na"; otherwise it is the parameter's own text
    // with a maximum length of four.
    if (parameter == nullptr)
        return "na";
    return parameter->getText ((float) value, 4);
}
} // namespace kestrin
