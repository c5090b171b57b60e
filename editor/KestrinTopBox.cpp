/*
 * Paints the top bar's rounded group box: the fill, then a second outline one pixel taller, then
 * the main outline over it, so only the second outline's bottom edge shows.
 */
#include "editor/KestrinTopBox.h"

namespace kestrin
{
void KestrinTopBox::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto corner = (float) cornerSize;

    g.setColour (fillColour);
    g.fillRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 3.0f, corner);

    g.setColour (secondOutlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, corner, 1.0f);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 3.0f, corner, 1.0f);
}
} // namespace kestrin
