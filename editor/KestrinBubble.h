#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrin
{
/** A speech bubble that its owner fades in and that fades out when clicked. It starts hidden,
    always on top and fully transparent; each hide that had something to hide sends a change
    message. */
class KestrinBubble : public juce::Component,
                      public juce::ChangeBroadcaster
{
public:
    explicit KestrinBubble (float maximumAlpha);

    void setText (const juce::String& newText);

    /** Fades a proxy out over 300 ms and hides the bubble at once; nothing when it is already
        fully transparent. */
    void hide();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Font font;
    juce::String text;
    float maxAlpha;
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinBubble)
};
} // namespace kestrin
