/*
 * Paints a translucent overlay with a caption, cycling dots and a dashed border 7 px in from each
 * edge; each timer tick advances the dots and repaints.
 */
#include "editor/LoadingOverlay.h"

namespace kestrin
{
void LoadingOverlay::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto halfWidth = width / 2;
    const auto halfHeight = height / 2;

    g.fillAll (juce::Colour (0xffc9c9c9).withAlpha (0.55f));

    g.setFont (50.0f);
    g.setColour (juce::Colour (0xff202020).brighter (0.15f));
    // The caption ends 50 px right of centre and the dots start exactly there, so the caption
    // stays still while the dots grow; both rows are 50 px tall and centred vertically.
    g.drawText (caption, 0, halfHeight - 25, halfWidth + 50, 50, juce::Justification::centredRight, true);
    g.drawText (dots, halfWidth + 50, halfHeight - 25, halfWidth, 50, juce::Justification::centredLeft, true);

    const auto left = 7.0f, top = 7.0f;
    const auto right = (float) width - 7.0f, bottom = (float) height - 7.0f;
    const float dashes[] = { 12.0f, 12.0f };
    g.drawDashedLine ({ left, top, right, top }, dashes, 2, 5.0f);
    g.drawDashedLine ({ right, top, right, bottom }, dashes, 2, 5.0f);
    g.drawDashedLine ({ right, bottom, left, bottom }, dashes, 2, 5.0f);
    g.drawDashedLine ({ left, bottom, left, top }, dashes, 2, 5.0f);
}

void LoadingOverlay::timerCallback()
{
    // The dots cycle through one, two and three dots, then none, one step per tick.
    dots << ".";
    if (dots.length() > 3)
        dots.clear();
    repaint();
}
} // namespace kestrin
