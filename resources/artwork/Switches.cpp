// Lever switches: a chrome bat-handle toggle on a round plate, a black bakelite lever of the
// second style, and the small metal toggle. The lever points toward the switch position.

#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
namespace
{
float directionAngle (Direction d)
{
    switch (d)
    {
        case Direction::up: return 0.0f;
        case Direction::right: return juce::MathConstants<float>::halfPi;
        case Direction::down: return juce::MathConstants<float>::pi;
        case Direction::left: return -juce::MathConstants<float>::halfPi;
    }
    return 0.0f;
}

void paintLever (juce::Image& image, Direction direction, float plateRadius, float leverLength, juce::Colour plate, juce::Colour lever)
{
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    juce::Graphics g (image);
    g.setColour (plate);
    g.fillEllipse (c.x - plateRadius, c.y - plateRadius, plateRadius * 2, plateRadius * 2);
    juce::Path bat;
    bat.addRoundedRectangle (-size * 0.05f, -leverLength, size * 0.1f, leverLength, size * 0.05f);
    bat.applyTransform (juce::AffineTransform::rotation (directionAngle (direction)).translated (c));
    g.setColour (lever);
    g.fillPath (bat);
}
} // namespace

void paintBatSwitch (juce::Image& image, Direction d)
{
    paintLever (image, d, float (image.getWidth()) * 0.34f, float (image.getWidth()) * 0.42f, juce::Colour (0xff9a9ea2), juce::Colour (0xffe0e4e8));
}

void paintLeverSwitch (juce::Image& image, Direction d)
{
    paintLever (image, d, float (image.getWidth()) * 0.34f, float (image.getWidth()) * 0.4f, juce::Colour (0xff8a8e92), juce::Colour (0xff1a1817));
}

void paintMiniToggle (juce::Image& image, Direction d)
{
    paintLever (image, d, float (image.getWidth()) * 0.25f, float (image.getWidth()) * 0.4f, juce::Colour (0xff8a8e92), juce::Colour (0xffd8dce0));
}
} // namespace artwork
