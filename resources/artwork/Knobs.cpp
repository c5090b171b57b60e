// Film-strip knobs: a bakelite cap (black or ivory) with a fluted rim on a spun-aluminium skirt,
// and a small aluminium knob without skirt. Frame 0 is the pointer at -135 degrees, frame 128 at
// +135, so frame 64 (the value 0.5) points straight up. Light stays upper left in every frame;
// only the pointer, the flutes and the engraving turn.

#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
namespace
{
constexpr int knobFrames = 129;

float pointerAngle (int frame)
{
    return juce::degreesToRadians (-135.0f + 270.0f * float (frame) / float (knobFrames - 1));
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (std::sin (angle) * radius, -std::cos (angle) * radius);
}

/** Cap outline with shallow flutes, turned with the pointer. */
juce::Path flutedOutline (juce::Point<float> centre, float radius, int flutes, float depth, float angle)
{
    juce::Path p;
    constexpr int steps = 360;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = juce::MathConstants<float>::twoPi * float (i) / float (steps);
        // Rounded ridges with narrow grooves between them, like moulded grip flutes.
        const float wave = std::abs (std::cos (0.5f * float (flutes) * t));
        const float r = radius - depth * (1.0f - std::pow (wave, 0.35f));
        const auto point = polar (centre, r, t + angle);
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    p.closeSubPath();
    return p;
}

juce::Path pointerLine (juce::Point<float> centre, float from, float to, float width, float angle)
{
    juce::Path line;
    line.addRoundedRectangle (-width * 0.5f, -to, width, to - from, width * 0.5f);
    line.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    return line;
}

struct CapStyle
{
    juce::Colour face;     // top face in the light
    juce::Colour side;     // fluted side wall
    juce::Colour pointer;  // paint in the engraved line
    float gloss;           // strength of the glossy reflection
};

void paintCap (juce::Image& image, juce::Point<float> c, float sideRadius, float faceRadius, int flutes,
               const CapStyle& style, float angle)
{
    juce::Graphics g (image);

    // Contact shadow of the cap on whatever is below it, falling down-right.
    softShadow (g, juce::Path (flutedOutline (c, sideRadius, flutes, 0.0f, 0.0f)),
                { sideRadius * 0.05f, sideRadius * 0.10f }, sideRadius * 0.12f, 0.75f);

    // Fluted side wall: lit from the top left, dark toward the bottom right.
    const auto side = flutedOutline (c, sideRadius, flutes, sideRadius * 0.05f, angle);
    const auto light = lightDirection();
    juce::ColourGradient wall (lit (style.side, 0.35f), c + light * sideRadius, lit (style.side, -0.55f),
                               c - light * sideRadius, false);
    g.setGradientFill (wall);
    g.fillPath (side);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (side, juce::PathStrokeType (1.0f));

    // Flute shading: a thin dark stroke in every groove.
    for (int i = 0; i < flutes; ++i)
    {
        const float t = angle + juce::MathConstants<float>::twoPi * (float (i) + 0.5f) / float (flutes);
        const float facing = std::sin (t) * light.x - std::cos (t) * light.y; // > 0 faces the light
        g.setColour (juce::Colours::black.withAlpha (0.18f + 0.2f * (1.0f - facing)));
        g.drawLine (juce::Line<float> (polar (c, faceRadius + 1.0f, t), polar (c, sideRadius - 1.5f, t)), 1.2f);
    }

    // Top face: a gentle dome with a soft reflection of the light.
    shadeDisc (image, c, faceRadius, [&] (float r, float a)
               {
                   const float rr = r / faceRadius;
                   const float towardLight = -(std::sin (a) * light.x - std::cos (a) * light.y);
                   float amount = -0.12f * rr * rr - 0.18f * rr * towardLight;
                   return lit (style.face, amount);
               });
    {
        juce::Path highlight;
        highlight.addEllipse (c.x - faceRadius * 0.75f, c.y - faceRadius * 0.8f, faceRadius * 1.1f, faceRadius * 0.75f);
        juce::ColourGradient reflection (juce::Colours::white.withAlpha (style.gloss), c + light * faceRadius * 0.55f,
                                         juce::Colours::white.withAlpha (0.0f), c + light * faceRadius * 0.05f, true);
        g.setGradientFill (reflection);
        g.fillPath (highlight);
    }
    // Rim where the face meets the flutes.
    g.setColour (lit (style.side, -0.35f).withAlpha (0.8f));
    g.drawEllipse (c.x - faceRadius, c.y - faceRadius, faceRadius * 2, faceRadius * 2, 1.2f);

    // Engraved pointer: a dark groove edge, then the paint, then a lit lower lip.
    const float width = juce::jmax (2.5f, faceRadius * 0.12f);
    const auto groove = pointerLine (c, faceRadius * 0.18f, faceRadius * 0.98f, width, angle);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (groove, juce::AffineTransform::translation (-light.x * 0.8f, -light.y * 0.8f));
    g.setColour (style.pointer);
    g.fillPath (groove);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (groove, juce::PathStrokeType (0.6f), juce::AffineTransform::translation (light.x * -0.4f, light.y * -0.4f));
}

void paintSkirtedKnob (juce::Image& image, int frame, const CapStyle& style)
{
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    const float skirtRadius = size * 0.432f;
    const float angle = pointerAngle (frame);

    // Spun aluminium skirt with a bevelled edge.
    shadeDisc (image, c, skirtRadius, [&] (float r, float a)
               {
                   const juce::Colour aluminium (0xffa9adb0);
                   auto colour = spunMetal (aluminium, r, a, 0.55f, 11);
                   const float edge = (skirtRadius - r) / 3.0f;
                   if (edge < 1.0f)
                   {
                       const float towardLight = -(std::sin (a) * lightDirection().x - std::cos (a) * lightDirection().y);
                       colour = lit (colour, -0.35f * towardLight - 0.25f);
                   }
                   return colour;
               });
    juce::Graphics g (image);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (c.x - skirtRadius + 0.5f, c.y - skirtRadius + 0.5f, skirtRadius * 2 - 1, skirtRadius * 2 - 1, 1.0f);

    // Pointer engraved in the skirt, black paint.
    const auto skirtMark = pointerLine (c, skirtRadius * 0.78f, skirtRadius * 0.97f, size * 0.03f, angle);
    g.setColour (juce::Colour (0xff151210));
    g.fillPath (skirtMark);

    paintCap (image, c, size * 0.335f, size * 0.262f, 30, style, angle);
}
} // namespace

void paintBlackKnob (juce::Image& image, int frame)
{
    paintSkirtedKnob (image, frame, { juce::Colour (0xff2a2624), juce::Colour (0xff1e1b1a), juce::Colour (0xffece4cf), 0.28f });
}

void paintLightKnob (juce::Image& image, int frame)
{
    paintSkirtedKnob (image, frame, { juce::Colour (0xffe9dfc6), juce::Colour (0xffd6caab), juce::Colour (0xff1b1714), 0.45f });
}

void paintNakedKnob (juce::Image& image, int frame)
{
    // A small knurled aluminium knob: spun top, black pointer, no skirt.
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    const float angle = pointerAngle (frame);
    {
        juce::Graphics g (image);
        softShadow (g, juce::Path (flutedOutline (c, size * 0.44f, 40, 0.0f, 0.0f)), { 1.0f, 2.0f }, 2.5f, 0.7f);
        const auto side = flutedOutline (c, size * 0.44f, 40, size * 0.02f, angle);
        juce::ColourGradient wall (juce::Colour (0xffd8dcdf), c + lightDirection() * size * 0.44f, juce::Colour (0xff4a4e52),
                                   c - lightDirection() * size * 0.44f, false);
        g.setGradientFill (wall);
        g.fillPath (side);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (side, juce::PathStrokeType (1.0f));
    }
    shadeDisc (image, c, size * 0.34f, [] (float r, float a) { return spunMetal (juce::Colour (0xffb4b8bb), r, a, 0.6f, 5); });
    juce::Graphics g (image);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (c.x - size * 0.34f, c.y - size * 0.34f, size * 0.68f, size * 0.68f, 1.0f);
    g.setColour (juce::Colour (0xff141210));
    g.fillPath (pointerLine (c, size * 0.06f, size * 0.33f, size * 0.06f, angle));
}

void paintKnobShadow (juce::Image& image, int)
{
    // Soft round shadow, a little lower than the control so the light seems to come from above.
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.53f);
    shadeDisc (image, c, size * 0.5f, [size] (float r, float)
               {
                   const float t = juce::jlimit (0.0f, 1.0f, (r - size * 0.36f) / (size * 0.14f));
                   const float alpha = 0.62f * std::pow (1.0f - t, 1.8f);
                   return juce::Colours::black.withAlpha (alpha);
               });
}
} // namespace artwork
