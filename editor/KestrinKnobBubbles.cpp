/*
 * Two bubbles that a knob shows just below itself, both built on a fading base that is always on
 * top and starts hidden at zero alpha. The value bubble lets clicks through and sizes itself
 * around one line of text. The edit bubble holds a text editor whose Return key applies the typed
 * value to the knob's parameter. Fades run through each bubble's component animator over the
 * knob's 300 ms fade time.
 */
#include "editor/KestrinKnobBubbles.h"

#include <cmath>

namespace kestrin
{
namespace
{
    constexpr float cornerSize = 7.0f;
    constexpr juce::uint32 fieldTextColour = 0xff202020;
} // namespace

//==============================================================================
FadingKnobBubble::FadingKnobBubble (float maximumAlpha)
    : maxAlpha (maximumAlpha)
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

void FadingKnobBubble::fadeIn()
{
    stopTimer();
    // Only a fully transparent bubble starts a fade-in, so repeated calls during a drag do not
    // restart it; the timer is still stopped.
    if (getAlpha() != 0.0f)
        return;

    setVisible (true);
    animator.animateComponent (this, getBounds(), maxAlpha, KestrinKnob::bubbleFadeMs, false, 1.0, 1.0);
}

void FadingKnobBubble::fadeOut()
{
    stopTimer();
    if (getAlpha() <= 0.0f && ! isVisible())
        return;

    if (isShowing() && getAlpha() > 0.0f)
    {
        // A proxy image fades out, and the real bubble is hidden straight after.
        animator.animateComponent (this, getBounds(), 0.0f, KestrinKnob::bubbleFadeMs, true, 1.0, 1.0);
    }
    else
    {
        // Nothing to fade (off screen, or a fade-in that has not begun): clear it now, so the
        // next showing fades in again.
        animator.cancelAnimation (this, false);
        setAlpha (0.0f);
    }
    setVisible (false);
}

void FadingKnobBubble::paintPanel (juce::Graphics& g, const juce::Component& colourSource) const
{
    // The panel is inset by one pixel so its one-pixel outline stays inside the component.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (colourSource.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (colourSource.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

//==============================================================================
KestrinKnob::KestrinBubbleKnob::KestrinBubbleKnob (KestrinKnob& owner, float maximumAlpha)
    : FadingKnobBubble (maximumAlpha),
      knob (owner),
      font (owner.getLookAndFeel().getSliderPopupFont (owner))
{
    // Clicks and drags pass through the bubble to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

void KestrinKnob::KestrinBubbleKnob::setText (const juce::String& newText)
{
    finishAnimation();
    text = newText;

    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    // Centred under the knob: for a knob at x 100 that is 60 wide, with text 40 wide, x is 100 +
    // (60 - 60) / 2 = 100, and then the offset is added.
    const auto x = knob.getX() + (knob.getWidth() - (textWidth + 20)) / 2 + (int) knob.bubbleOffsetX;
    const auto y = knob.getBottom() + 5 + (int) knob.bubbleOffsetY;
    // 25 for the 14 px font.
    const auto bubbleHeight = 3 - (int) (font.getHeight() * -1.6f);
    setBounds (x, y, textWidth + 21, bubbleHeight);
    repaint();
}

void KestrinKnob::KestrinBubbleKnob::paint (juce::Graphics& g)
{
    paintPanel (g, knob);
    g.setFont (font);
    g.setColour (knob.findColour (juce::TooltipWindow::textColourId));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
KestrinKnob::KestrinBubbleEditValueKnob::KestrinBubbleEditValueKnob (KestrinKnob& owner, float maximumAlpha)
    : FadingKnobBubble (maximumAlpha),
      knob (owner)
{
    // The bubble and its field both take keyboard focus so the text entry can receive keys.
    setWantsKeyboardFocus (true);

    addAndMakeVisible (field);
    field.setJustification (juce::Justification::centred);
    field.setFont (juce::Font (14.0f, juce::Font::plain));
    field.setColour (juce::TextEditor::textColourId, juce::Colour (fieldTextColour));
    field.setText ("0", juce::dontSendNotification);
    field.setWantsKeyboardFocus (true);
    field.addListener (this);
}

KestrinKnob::KestrinBubbleEditValueKnob::~KestrinBubbleEditValueKnob()
{
    field.removeListener (this);
}

void KestrinKnob::KestrinBubbleEditValueKnob::setText (const juce::String& newText)
{
    // Example: with no fixed width, a knob 40 px wide at x 100 and a resulting width of 60, the
    // bubble starts at 100 - 10 = 90, centred on the knob.
    const auto width = knob.editBubbleWidth > 0 ? knob.editBubbleWidth : juce::jmax (minimumWidth, knob.getWidth());
    const auto x = knob.getX() + (int) knob.bubbleOffsetX - (width - knob.getWidth()) / 2;
    const auto y = knob.getBottom() + 5 + (int) knob.bubbleOffsetY;
    setBounds (x, y, width, height);
    // The field sits two pixels higher than the panel.
    field.setBounds (0, -2, width, height);
    field.setText (newText, juce::dontSendNotification);
    repaint();
}

void KestrinKnob::KestrinBubbleEditValueKnob::focusAndSelectAll()
{
    field.grabKeyboardFocus();
    field.selectAll();
}

void KestrinKnob::KestrinBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintPanel (g, knob);
}

void KestrinKnob::KestrinBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    knob.applyTypedText (field.getText());
    // The field then shows what the parameter now holds. That can differ from the typed text, and
    // it is the unchanged value if the input was rejected.
    if (knob.parameter != nullptr)
        field.setText (knob.parameter->getText (knob.parameter->getValue(), 12), juce::dontSendNotification);
    // Reselected so another value can be typed straight away.
    focusAndSelectAll();
}

void KestrinKnob::KestrinBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Escape only starts the bubble's timer, with a shorter 250 ms than the 500 ms a lost focus
    // gets.
    startTimer (250);
}

void KestrinKnob::KestrinBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    startTimer (500);
}
} // namespace kestrin
