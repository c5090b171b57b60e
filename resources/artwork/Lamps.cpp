// Pilot lamps (jewel glass in a chrome bezel), the Echo Sync push lamp and the envelope button.

#include "Artwork.h"
#include "Materials.h"

namespace artwork
{
void paintPilotLamp (juce::Image& image, juce::Colour glass, bool on)
{
    const float size = float (image.getWidth());
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffa0a4a8));
    g.fillEllipse (size * 0.15f, size * 0.15f, size * 0.7f, size * 0.7f);
    g.setColour (on ? glass.brighter (0.4f) : glass.darker (0.8f));
    g.fillEllipse (size * 0.25f, size * 0.25f, size * 0.5f, size * 0.5f);
}

void paintSyncButton (juce::Image& image, bool on)
{
    const auto bounds = image.getBounds().toFloat();
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffa0a4a8));
    g.fillRoundedRectangle (bounds.reduced (3.0f), 8.0f);
    g.setColour (on ? juce::Colour (0xffffb347) : juce::Colour (0xff4a3010));
    g.fillRoundedRectangle (bounds.reduced (10.0f), 5.0f);
}

void paintEnvelopeEdit (juce::Image& image, bool on)
{
    const auto bounds = image.getBounds().toFloat();
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff26221f));
    g.fillRoundedRectangle (bounds.reduced (4.0f), 8.0f);
    juce::Path curve;
    curve.startNewSubPath (14, 46);
    curve.lineTo (24, 18);
    curve.lineTo (36, 32);
    curve.lineTo (44, 32);
    curve.lineTo (50, 46);
    g.setColour (on ? juce::Colour (0xffffbd7e) : juce::Colour (0xffa0a0a0));
    g.strokePath (curve, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintSticker (juce::Image& image)
{
    const auto bounds = image.getBounds().toFloat();
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffe8dcc0));
    g.fillRect (bounds.reduced (4.0f));
    g.setColour (juce::Colour (0xff2a2420));
    g.setFont (openSans (22.0f, true));
    g.drawText ("TERVALO WIRE RECORDER", bounds.reduced (10.0f), juce::Justification::centred);
}

void paintPadlock (juce::Image& image)
{
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffe8e8e8));
    g.fillRoundedRectangle (10, 28, 44, 32, 5);
    juce::Path shackle;
    shackle.addCentredArc (32, 28, 14, 16, 0, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (shackle, juce::PathStrokeType (7.0f));
}
} // namespace artwork
