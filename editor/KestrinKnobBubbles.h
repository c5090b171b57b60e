#pragma once

#include "editor/KestrinKnob.h"

namespace kestrin
{
/** What both bubbles of a knob share: they start hidden and clear, fade in over 300 ms to
    their maximum alpha (only from fully clear), and fade out through a proxy while the bubble
    itself hides at once. Their timer ends the shown state; starting it again replaces the
    earlier countdown. The panel is the shared rounded box of the editor's panels. */
class FadingKnobBubble : public juce::Component,
                         public juce::Timer
{
public:
    explicit FadingKnobBubble (float maximumAlpha);

    void fadeIn();
    void fadeOut();
    void timerCallback() override { fadeOut(); }

    /** Ends a running fade where it was heading. */
    void finishAnimation() { animator.cancelAnimation (this, true); }

    float maxAlpha;
    juce::ComponentAnimator animator;

protected:
    void paintPanel (juce::Graphics&, const juce::Component& colourSource) const;
};

/** The value bubble: the knob's value text, centred on one line, under (or, with the window's
    offsets, above) the knob. */
class KestrinKnob::KestrinBubbleKnob : public FadingKnobBubble
{
public:
    KestrinBubbleKnob (KestrinKnob& owner, float maximumAlpha);

    /** Ends any fade, takes the text and sizes the bubble to it. */
    void setText (const juce::String& newText);

    void paint (juce::Graphics&) override;

    KestrinKnob& knob;
    juce::Font font;
    juce::String text;
};

/** The text-entry bubble: a text field in the bubble's box. Return applies the typed value and
    keeps the bubble open; Escape closes it after 250 ms, losing the focus after 500 ms. */
class KestrinKnob::KestrinBubbleEditValueKnob : public FadingKnobBubble,
                                                 public juce::TextEditor::Listener
{
public:
    KestrinBubbleEditValueKnob (KestrinKnob& owner, float maximumAlpha);
    ~KestrinBubbleEditValueKnob() override;

    /** Places the bubble under the knob and shows the text, without notification. */
    void setText (const juce::String& newText);

    /** Focuses the field and selects all of its text. */
    void focusAndSelectAll();

    void paint (juce::Graphics&) override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override {}

    static constexpr int height = 28;
    static constexpr int minimumWidth = 50;

    KestrinKnob& knob;
    juce::TextEditor field;
};
} // namespace kestrin
