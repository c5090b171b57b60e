#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label that can act as a button: the panel's clickable captions and the product name.
    Everything but the click is juce::Label's, drawn with the look-and-feel's font rules. */
class KestrinLabel : public juce::Label
{
public:
    using juce::Label::Label;

    /** Called on a press of any mouse button; while empty the label ignores presses. */
    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinLabel)
};
