/*
 * Draws the count as a rounded badge and repaints on each setCount; a count of zero or less draws
 * nothing.
 */
#include "news/KestrinTopNotificationAmount.h"

namespace kestrin
{
void KestrinTopNotificationAmount::setCount (int newCount)
{
    count = newCount;
    repaint();
}

void KestrinTopNotificationAmount::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    g.setColour (backgroundColour);
    // The badge is inset one pixel on each side, and jmax keeps the size from going negative on a
    // tiny component.
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2), (float) cornerSize);

    g.setFont (juce::Font (12.0f));
    g.setColour (textColour);
    g.drawFittedText (juce::String (count), { 2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4) },
                      juce::Justification::centred, 1);
}
} // namespace kestrin
