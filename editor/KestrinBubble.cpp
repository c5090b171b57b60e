/*
 * A tooltip-like bubble that paints a rounded panel with one line of centred text and hides when
 * clicked. Its owner fades it in. hide() fades a proxy out while the real component goes invisible
 * at once, then broadcasts a change so listeners learn it closed.
 */
#include "editor/KestrinBubble.h"

namespace kestrin
{
KestrinBubble::KestrinBubble (float maximumAlpha)
    : maxAlpha (maximumAlpha)
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

void KestrinBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void KestrinBubble::hide()
{
    if (getAlpha() <= 0.0f)
        return;

    // The proxy fade runs only while the bubble is on screen; the bubble is hidden either way.
    if (isShowing())
        animator.animateComponent (this, getBounds(), 0.0f, 300, true, 1.0, 1.0);

    setVisible (false);
    sendChangeMessage();
}

void KestrinBubble::mouseDown (const juce::MouseEvent&)
{
    hide();
}

void KestrinBubble::paint (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f);

    g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}
} // namespace kestrin
