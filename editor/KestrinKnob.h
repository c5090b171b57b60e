#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/FilmStrip.h"
#include "editor/ParameterLock.h"

namespace kestrin
{
/** The framework's rotary control: a slider that paints itself from a film strip and is bound
    to one host parameter. It never talks to the host during a drag: the window listens to it
    and turns its drags into gestures, and reads the parameter back into it on its refresh tick.
    Lock changes leave it as action messages to the window.

    Besides the plain slider it has a fading value bubble while it is pressed, dragged, wheeled
    or reset; a text-entry bubble (Shift-click or "Edit Value"); a right-click menu with the
    parameter lock; a padlock badge while locked; and an option that swaps the mouse buttons.

    Display-only knobs (the reel images and the level meter) have no parameter, bubble or menu;
    the window moves their value itself. Message thread only. */
class KestrinKnob : public juce::Slider,
                    public juce::ActionBroadcaster,
                    public LockableControl
{
public:
    enum BubbleStyle
    {
        ValueBubble,
        DisplayOnly
    };

    class KestrinBubbleKnob;
    class KestrinBubbleEditValueKnob;

    KestrinKnob();
    ~KestrinKnob() override;

    /** Binds the parameter (may be null), sets the range, the value and the double-click
        default from it, takes the film strip and places the knob at (x, y). */
    void setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& strip, int frames, int x, int y);

    void setFilmStrip (const juce::Image& strip, int frames);

    /** Bounds (x, y) with the frame size divided by the image scale. */
    void placeAt (int x, int y);

    /** For strips stored at twice the design resolution: halves the knob in place and puts the
        lock badge at its top-left corner. */
    void setDoubleResolution();

    void setKnobRange (double minimum, double maximum, double interval);

    /** Takes the parameter's value unless the knob is pressed; no notification. */
    void refreshFromParameter();

    /** One frame back, wrapping from the first to the last; no notification. */
    void stepFrameBackward();

    int getCurrentFrameIndex() const noexcept;

    /** Locks or unlocks the knob (only while its lock is enabled) and the randomizer's lock
        with it; the badge follows. */
    void setLocked (bool shouldBeLocked);


    /** Sets the value from code and tells the listeners before returning, so the window has
        set the parameter before its next refresh tick could read the old value back. */
    void setValueAndNotifyNow (double newValue);

    //==============================================================================
    /** Shows the value bubble with the current value's text, or updates it. */
    void showValueBubble();

    /** Shows the text-entry bubble with the parameter's text, focused and selected. */
    void showEditValueBubble();

    /** Applies a typed value through the parameter's own text conversion, as one host gesture.
        Text that holds no value (no digit, no "inf") leaves the parameter as it is. */
    void applyTypedText (const juce::String& text);

    /** Whether a typed text holds a value at all. */
    static bool textHoldsAValue (const juce::String& text);

    /** Rebuilds the context menu for the knob's present flags. */
    void rebuildContextMenu();

    /** What a chosen item of the context menu does. */
    void handleMenuResult (int itemId);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    juce::String getTextFromValue (double value) override;

    //==============================================================================
    juce::AudioProcessorParameter* parameter = nullptr;
    BubbleStyle bubbleStyle = ValueBubble;
    bool swapMouseButtons = false;
    FilmStrip filmStrip;
    double rangeLength = 1.0;
    bool mouseIsDown = false;

    bool editValueEnabled = false;
    bool randomLockEnabled = false;
    bool randomLocked = false;

    juce::PopupMenu contextMenu;

    juce::Component* bubbleParent = nullptr;
    float bubbleMaxAlpha = 0.95f;
    float bubbleOffsetX = 0.0f;
    float bubbleOffsetY = 0.0f;
    int editBubbleWidth = -1;

    /** Created on first use; the owner may delete them, and they come back on next use. */
    std::unique_ptr<KestrinBubbleKnob> valueBubble;
    std::unique_ptr<KestrinBubbleEditValueKnob> editValueBubble;

    static constexpr int bubbleFadeMs = 300;

private:
    /** The buttons of this press, read at this moment, with the swap applied. */
    bool isRightPress() const;
    void startEditBubbleTimer (int milliseconds);
    void applyLock (bool shouldBeLocked) override { setLocked (shouldBeLocked); }

    // A press that opened the menu, reset the value or opened the text entry starts no drag,
    // so the drags that follow it must not move the knob.
    bool pressStartedDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinKnob)
};
} // namespace kestrin
