/*
 * Paints an L-shaped connector: a 1.25 px line down the left side and along the bottom, ending in
 * a 4 px dot near the lower-right corner.
 */
#include "editor/Link.h"

void Link::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (juce::Colour (colour));
    juce::Path line;
    line.startNewSubPath (2.0f, 2.0f);
    line.lineTo (2.0f, height - 3.0f);
    line.lineTo (width - 5.0f, height - 3.0f);
    g.strokePath (line, juce::PathStrokeType (1.25f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.fillEllipse (width - 5.5f, height - 5.0f, 4.0f, 4.0f);
}
