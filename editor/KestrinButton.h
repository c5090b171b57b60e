#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ParameterLock.h"

namespace kestrin
{
/** The framework's image button, in two set-ups:

    - a switch bound to a two-state host parameter: one image while off, another while on; it
      toggles on mouse down, follows the mouse wheel and offers a right-click lock menu with a
      padlock badge, like the knob's;
    - a push button: its pressed image shows from mouse down until 80 ms after release.

    It never talks to the host: the window listens to its clicks and sets the parameter, and
    reads the parameter back on its refresh tick. Message thread only. */
class KestrinButton : public juce::ImageButton,
                      public juce::ActionBroadcaster,
                      public juce::Timer,
                      public LockableControl
{
public:
    KestrinButton();
    ~KestrinButton() override;

    /** Binds the parameter (may be null), takes the off and on images and sits at (x, y). */
    void setupSwitch (juce::AudioProcessorParameter* parameterToUse, const juce::Image& offImage,
                      const juce::Image& onImage, int x, int y);

    void setupPushButton (const juce::Image& upImage, const juce::Image& pressedImage, int x, int y,
                          juce::Button::Listener* listener);

    /** Image pixels per component pixel (1 to 3; anything else is 1): sizes the button to its
        normal image divided by the scale and puts the badge at its top-left corner. */
    void setImageScale (int scale);

    void setImagePair (const juce::Image& upImage, const juce::Image& pressedImage);

    void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);

    /** Takes the parameter's state without notification. */
    void refreshFromParameter();

    /** The on image while on (the off image when there is none), else the off image; pressing
        or hovering does not change it. */
    juce::Image getCurrentImage() const;

    /** Locks the switch; the badge shows while the lock is enabled. */
    void lock();

    /** Unlocks it, unless its lock is disabled: a lock-exempt switch stays locked for good. */
    void unlock();

    void rebuildLockMenu();
    void handleMenuResult (int itemId);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void timerCallback() override;

    //==============================================================================
    juce::AudioProcessorParameter* parameter = nullptr;
    int imageScale = 1;
    int imageWidth = 1, imageHeight = 1;
    bool swapMouseButtons = false;
    juce::PopupMenu contextMenu;

    static constexpr int pushReleaseMs = 80;
    static constexpr float wheelThreshold = 0.01f;

protected:
    /** JUCE 7.0.5's image button picks its image privately, so the state image is drawn here. */
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    void applyLock (bool shouldBeLocked) override { shouldBeLocked ? lock() : unlock(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinButton)
};
} // namespace kestrin
