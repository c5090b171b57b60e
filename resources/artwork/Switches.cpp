// Lever switches. The first style is a chrome bat-handle toggle on a hex nut and a round
// spun-metal plate; the second a black bakelite pointer lever with an ivory inlay; the small
// metal toggle is the bat handle without its plate. The lever points toward the switch
// position; the light stays upper left whichever way it points.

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

juce::Point<float> unit (float angle) { return { std::sin (angle), -std::cos (angle) }; }

/** How much a surface whose outward normal points at angle faces the light (-1..1). */
float facing (float angle)
{
    const auto n = unit (angle);
    return -(n.x * lightDirection().x + n.y * lightDirection().y);
}

void paintPlate (juce::Image& image, juce::Point<float> c, float radius, juce::Colour metal)
{
    {
        juce::Graphics g (image);
        juce::Path disc;
        disc.addEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);
        softShadow (g, disc, { 1.0f, 2.5f }, 3.0f, 0.85f);
    }
    shadeDisc (image, c, radius, [radius, metal] (float r, float a)
               {
                   auto colour = spunMetal (metal, r, a, 0.45f, 71, 0.0f);
                   const float rim = (radius - r) / 3.5f;
                   if (rim < 1.0f)
                       colour = lit (colour, 0.4f * facing (a) * (1.0f - rim) - 0.1f);
                   return colour;
               });
    juce::Graphics g (image);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2, 1.0f);
}

void paintHexNut (juce::Graphics& g, juce::Point<float> c, float radius)
{
    juce::Path hex;
    for (int i = 0; i < 6; ++i)
    {
        const auto p = c + unit (juce::MathConstants<float>::twoPi * float (i) / 6.0f + 0.26f) * radius;
        if (i == 0)
            hex.startNewSubPath (p);
        else
            hex.lineTo (p);
    }
    hex.closeSubPath();
    softShadow (g, hex, { 1.0f, 2.0f }, 2.0f, 0.7f);
    // Each flank of the nut takes the light by its own angle.
    for (int i = 0; i < 6; ++i)
    {
        const float a0 = juce::MathConstants<float>::twoPi * float (i) / 6.0f + 0.26f;
        const float a1 = a0 + juce::MathConstants<float>::twoPi / 6.0f;
        juce::Path flank;
        flank.addTriangle (c, c + unit (a0) * radius, c + unit (a1) * radius);
        g.setColour (lit (juce::Colour (0xff9ca1a5), 0.45f * facing ((a0 + a1) * 0.5f)));
        g.fillPath (flank);
        g.strokePath (flank, juce::PathStrokeType (0.5f));
    }
    // The flat top of the nut and the threaded bushing through it.
    juce::ColourGradient top (juce::Colour (0xffe3e6e9), c.x - radius * 0.4f, c.y - radius * 0.5f, juce::Colour (0xff6e7276), c.x + radius * 0.5f,
                              c.y + radius * 0.6f, false);
    g.setGradientFill (top);
    g.fillEllipse (c.x - radius * 0.72f, c.y - radius * 0.72f, radius * 1.44f, radius * 1.44f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (c.x - radius * 0.72f, c.y - radius * 0.72f, radius * 1.44f, radius * 1.44f, 0.7f);
    g.strokePath (hex, juce::PathStrokeType (0.8f));
    juce::ColourGradient bush (juce::Colour (0xff3a3d40), c.x - radius * 0.4f, c.y - radius * 0.4f, juce::Colour (0xffb8bcc0), c.x + radius * 0.4f,
                               c.y + radius * 0.4f, false);
    g.setGradientFill (bush);
    g.fillEllipse (c.x - radius * 0.46f, c.y - radius * 0.46f, radius * 0.92f, radius * 0.92f);
}

/** A chrome bat handle from the pivot at c along the direction. */
void paintBat (juce::Graphics& g, juce::Point<float> c, float angle, float length, float baseWidth, float tipWidth)
{
    const auto along = unit (angle);
    const juce::Point<float> across (-along.y, along.x);
    juce::Path bat;
    bat.startNewSubPath (c + across * baseWidth * 0.5f);
    bat.lineTo (c + along * length + across * tipWidth * 0.5f);
    bat.lineTo (c + along * length - across * tipWidth * 0.5f);
    bat.lineTo (c - across * baseWidth * 0.5f);
    bat.closeSubPath();
    const auto tip = c + along * length;
    bat.addEllipse (tip.x - tipWidth * 0.5f, tip.y - tipWidth * 0.5f, tipWidth, tipWidth);
    bat.addEllipse (c.x - baseWidth * 0.5f, c.y - baseWidth * 0.5f, baseWidth, baseWidth);

    // Shadow falls down and to the right, further from the pivot as the handle rises.
    softShadow (g, bat, { 3.0f, 6.0f }, 3.0f, 0.55f);

    // A cylinder: bright on the side toward the light, dark on the other, a hard specular line.
    const float lightSide = (across.x * lightDirection().x + across.y * lightDirection().y) < 0.0f ? 1.0f : -1.0f;
    const auto mid = c + along * (length * 0.5f);
    const float halfWidth = tipWidth * 0.55f;
    juce::ColourGradient cylinder (juce::Colour (0xff4a4e52), mid - across * lightSide * halfWidth, juce::Colour (0xff4a4e52),
                                   mid + across * lightSide * halfWidth, false);
    cylinder.addColour (0.25, juce::Colour (0xff8e9397));
    cylinder.addColour (0.62, juce::Colour (0xfff4f6f8));
    cylinder.addColour (0.75, juce::Colour (0xffc5c9cd));
    g.setGradientFill (cylinder);
    g.fillPath (bat);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (bat, juce::PathStrokeType (0.9f));

    // The ball end of the handle.
    juce::ColourGradient ball (juce::Colours::white, tip.x + lightDirection().x * tipWidth * 0.2f, tip.y + lightDirection().y * tipWidth * 0.2f,
                               juce::Colour (0xff55595d), tip.x - lightDirection().x * tipWidth * 0.55f, tip.y - lightDirection().y * tipWidth * 0.55f, true);
    g.setGradientFill (ball);
    g.fillEllipse (tip.x - tipWidth * 0.5f, tip.y - tipWidth * 0.5f, tipWidth, tipWidth);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (tip.x - tipWidth * 0.5f, tip.y - tipWidth * 0.5f, tipWidth, tipWidth, 0.8f);
}

/** Two small engraved dots on the plate at the two ends of the lever's travel. */
void paintPositionDots (juce::Graphics& g, juce::Point<float> c, float angle, float radius, float size)
{
    for (float side : { 0.0f, juce::MathConstants<float>::pi })
    {
        const auto p = c + unit (angle + side) * radius;
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillEllipse (p.x - size * 0.5f + 0.4f, p.y - size * 0.5f + 0.7f, size, size);
        g.setColour (juce::Colour (0xff1b1c1d));
        g.fillEllipse (p.x - size * 0.5f, p.y - size * 0.5f, size, size);
    }
}
} // namespace

void paintBatSwitch (juce::Image& image, Direction direction)
{
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    paintPlate (image, c, size * 0.345f, juce::Colour (0xffa3a8ac));
    juce::Graphics g (image);
    paintPositionDots (g, c, directionAngle (direction), size * 0.27f, size * 0.035f);
    paintHexNut (g, c, size * 0.15f);
    paintBat (g, c, directionAngle (direction), size * 0.36f, size * 0.085f, size * 0.13f);
}

void paintLeverSwitch (juce::Image& image, Direction direction)
{
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    const float angle = directionAngle (direction);
    paintPlate (image, c, size * 0.345f, juce::Colour (0xff9ea3a7));
    juce::Graphics g (image);
    paintPositionDots (g, c, angle, size * 0.29f, size * 0.035f);

    // A pointer lever of black bakelite: a round boss with a tapering wing toward the position.
    const float boss = size * 0.16f, reach = size * 0.33f;
    const auto along = unit (angle);
    const juce::Point<float> across (-along.y, along.x);
    juce::Path lever;
    lever.startNewSubPath (c + across * boss * 0.95f - along * boss * 0.3f);
    lever.quadraticTo (c + across * boss * 0.6f + along * reach * 0.6f, c + along * reach + across * size * 0.025f);
    lever.quadraticTo (c + along * (reach + size * 0.03f), c + along * reach - across * size * 0.025f);
    lever.quadraticTo (c - across * boss * 0.6f + along * reach * 0.6f, c - across * boss * 0.95f - along * boss * 0.3f);
    lever.closeSubPath();
    lever.addEllipse (c.x - boss, c.y - boss, boss * 2, boss * 2);
    softShadow (g, lever, { 2.5f, 5.0f }, 3.0f, 0.8f);

    juce::ColourGradient body (juce::Colour (0xff3a3633), c.x + lightDirection().x * boss, c.y + lightDirection().y * boss, juce::Colour (0xff0b0a09),
                               c.x - lightDirection().x * boss, c.y - lightDirection().y * boss, false);
    g.setGradientFill (body);
    g.fillPath (lever);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (lever, juce::PathStrokeType (0.9f));

    // A small glossy reflection on the boss, and a ring where the boss rises from the wing.
    const auto spot = c + lightDirection() * boss * 0.45f;
    juce::ColourGradient gloss (juce::Colours::white.withAlpha (0.5f), spot.x, spot.y, juce::Colours::white.withAlpha (0.0f),
                                spot.x + boss * 0.5f, spot.y, true);
    g.setGradientFill (gloss);
    g.fillEllipse (spot.x - boss * 0.5f, spot.y - boss * 0.5f, boss, boss);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (c.x - boss * 0.72f, c.y - boss * 0.72f, boss * 1.44f, boss * 1.44f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawEllipse (c.x - boss * 0.72f + 0.6f, c.y - boss * 0.72f + 0.9f, boss * 1.44f, boss * 1.44f, 0.8f);

    // Ivory inlay along the wing, the pointer the eye reads.
    juce::Path inlay;
    inlay.startNewSubPath (c + along * boss * 0.25f);
    inlay.lineTo (c + along * (reach - size * 0.03f));
    g.setColour (juce::Colour (0xffeae1c8));
    g.strokePath (inlay, juce::PathStrokeType (size * 0.028f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintMiniToggle (juce::Image& image, Direction direction)
{
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    {
        // A knurled washer under the nut.
        juce::Graphics g (image);
        juce::Path washer;
        washer.addEllipse (c.x - size * 0.25f, c.y - size * 0.25f, size * 0.5f, size * 0.5f);
        softShadow (g, washer, { 0.8f, 1.6f }, 2.0f, 0.7f);
    }
    shadeDisc (image, c, size * 0.25f, [size] (float r, float a)
               {
                   const float knurl = 0.12f * std::cos (a * 40.0f);
                   auto colour = lit (juce::Colour (0xff8d9296), 0.3f * facing (a) + (r > size * 0.21f ? knurl : 0.0f));
                   return colour;
               });
    juce::Graphics g (image);
    paintHexNut (g, c, size * 0.16f);
    paintBat (g, c, directionAngle (direction), size * 0.34f, size * 0.09f, size * 0.14f);
}
} // namespace artwork
