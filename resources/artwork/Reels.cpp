// The two wire spools. Each frame turns the spool by 1/128 of a third of a turn: the spool looks
// the same after a third of a turn, so frames 0-127 (the ones the window shows) loop seamlessly,
// and frame 128 equals frame 0. Stepping the frame index down turns the spool anticlockwise.
// Lighting is fixed to the screen: the lathe sheen of the flange and the glint of the wound wire
// stay put while the windows, screws and keys turn through them.

#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
namespace
{
constexpr int symmetry = 3;
constexpr int loopFrames = 128;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

float spoolAngle (int frame)
{
    return twoPi / float (symmetry) * float (frame % loopFrames) / float (loopFrames);
}

juce::Point<float> polar (juce::Point<float> c, float radius, float angle)
{
    return c + juce::Point<float> (std::sin (angle) * radius, -std::cos (angle) * radius);
}

/** One window of the flange: a rounded sector between two radii. */
juce::Path flangeWindow (juce::Point<float> c, float innerRadius, float outerRadius, float angle)
{
    constexpr float outerHalfWidth = 0.60f, innerHalfWidth = 0.50f; // radians
    juce::Path p;
    p.startNewSubPath (polar (c, outerRadius, angle - outerHalfWidth));
    constexpr int steps = 24;
    for (int i = 1; i <= steps; ++i)
        p.lineTo (polar (c, outerRadius, angle - outerHalfWidth + 2.0f * outerHalfWidth * float (i) / steps));
    p.lineTo (polar (c, innerRadius, angle + innerHalfWidth));
    for (int i = 1; i <= steps; ++i)
        p.lineTo (polar (c, innerRadius, angle + innerHalfWidth - 2.0f * innerHalfWidth * float (i) / steps));
    p.closeSubPath();
    return p.createPathWithRoundedCorners (outerRadius * 0.09f);
}

struct SpoolGeometry
{
    juce::Point<float> centre;
    float radius, wireRadius, hubRadius, windowInner, windowOuter;
};

juce::Path windows (const SpoolGeometry& s, float angle)
{
    juce::Path all;
    for (int i = 0; i < symmetry; ++i)
        all.addPath (flangeWindow (s.centre, s.windowInner, s.windowOuter, angle + twoPi * float (i) / float (symmetry)));
    return all;
}

juce::Path flange (const SpoolGeometry& s, float angle)
{
    juce::Path p;
    p.addEllipse (s.centre.x - s.radius, s.centre.y - s.radius, s.radius * 2, s.radius * 2);
    p.addPath (windows (s, angle));
    p.setUsingNonZeroWinding (false);
    return p;
}

void paintBackFlangeAndWire (juce::Image& image, const SpoolGeometry& s)
{
    // The lower flange, seen only through the windows, lies in the upper one's shade.
    shadeDisc (image, s.centre, s.radius, [] (float r, float a) { return spunMetal (juce::Colour (0xff6a6f73), r, a, 0.35f, 31, 0.0f); });

    // Wound steel wire: hundreds of turns make fine rings; the glint runs toward the light.
    const float wireRadius = s.wireRadius, hub = s.hubRadius;
    shadeDisc (image, s.centre, wireRadius, [wireRadius, hub] (float r, float a)
               {
                   const float lightAngle = std::atan2 (lightDirection().x, -lightDirection().y);
                   const float glint = std::pow (0.5f + 0.5f * std::cos (2.0f * (a - lightAngle)), 10.0f);
                   const float turns = 0.07f * std::cos (r * juce::MathConstants<float>::twoPi / 4.0f);
                   const float edge = juce::jlimit (0.0f, 1.0f, (wireRadius - r) / 4.0f);
                   const float depth = 0.15f * (1.0f - (r - hub) / (wireRadius - hub));
                   auto steel = lit (juce::Colour (0xff66717a), 0.75f * glint + turns - depth);
                   return lit (steel, -0.45f * (1.0f - edge));
               }, hub * 0.9f);
}

void paintFlangeShadow (juce::Graphics& g, const SpoolGeometry& s, float angle)
{
    // Inside the windows the upper flange throws a soft shadow down and to the right.
    g.saveState();
    g.reduceClipRegion (windows (s, angle));
    const auto body = flange (s, angle);
    for (int i = 1; i <= 4; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        g.fillPath (body, juce::AffineTransform::translation (float (i) * 0.9f, float (i) * 1.6f));
    }
    g.restoreState();
}

void paintFrontFlange (juce::Image& image, const SpoolGeometry& s, float angle)
{
    const float radius = s.radius;
    juce::Image layer (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    shadeDisc (layer, s.centre, radius, [radius] (float r, float a)
               {
                   auto metal = spunMetal (juce::Colour (0xffb3b8bc), r, a, 0.5f, 17, 0.0f);
                   // A rolled rim: lit on the upper left, shaded on the lower right.
                   const float rim = (radius - r) / (radius * 0.06f);
                   if (rim < 1.0f)
                   {
                       const float towards = -(std::sin (a) * lightDirection().x - std::cos (a) * lightDirection().y);
                       metal = lit (metal, (0.45f * towards) * std::sin (rim * juce::MathConstants<float>::pi) - 0.08f);
                   }
                   // A pressed ring between hub and windows.
                   const float ring = std::abs (r - radius * 0.33f);
                   if (ring < 2.0f)
                       metal = lit (metal, -0.18f * (1.0f - ring / 2.0f));
                   return metal;
               });
    juce::Graphics g (image);
    g.saveState();
    g.reduceClipRegion (flange (s, angle));
    g.drawImageAt (layer, 0, 0);
    g.restoreState();

    // Window edges: dark lip where the cut faces away from the light, a bright one where it faces it.
    const auto cut = windows (s, angle);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (cut, juce::PathStrokeType (1.6f));
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.strokePath (cut, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.8f, 1.2f));
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (s.centre.x - radius + 0.5f, s.centre.y - radius + 0.5f, radius * 2 - 1, radius * 2 - 1, 1.0f);
}

void paintHub (juce::Image& image, const SpoolGeometry& s, float angle)
{
    const float hub = s.hubRadius;
    {
        juce::Graphics g (image);
        softShadow (g, juce::Path ([&] { juce::Path p; p.addEllipse (s.centre.x - hub, s.centre.y - hub, hub * 2, hub * 2); return p; }()),
                    { 1.2f, 2.2f }, 2.5f, 0.5f);
    }
    shadeDisc (image, s.centre, hub, [hub] (float r, float a)
               {
                   auto metal = spunMetal (juce::Colour (0xff8f9499), r, a, 0.6f, 53, 0.0f);
                   const float towards = -(std::sin (a) * lightDirection().x - std::cos (a) * lightDirection().y);
                   if (r > hub - 3.0f)
                       metal = lit (metal, 0.3f * towards);
                   return metal;
               });

    juce::Graphics g (image);
    // Spindle hole with three keys of the hub that catch the drive.
    const float hole = hub * 0.34f;
    g.setColour (juce::Colour (0xff121314));
    g.fillEllipse (s.centre.x - hole, s.centre.y - hole, hole * 2, hole * 2);
    for (int i = 0; i < symmetry; ++i)
    {
        juce::Path key;
        key.addRoundedRectangle (-hole * 0.22f, -hole * 1.05f, hole * 0.44f, hole * 0.5f, 1.0f);
        key.applyTransform (juce::AffineTransform::rotation (angle + twoPi * float (i) / float (symmetry) + twoPi / 6.0f).translated (s.centre));
        g.setColour (juce::Colour (0xff9ea3a7));
        g.fillPath (key);
    }
    // The deck's spindle: a chrome post in the middle of the hole.
    const float post = hole * 0.55f;
    juce::ColourGradient chrome (juce::Colour (0xfff2f4f6), s.centre.x - post * 0.5f, s.centre.y - post * 0.6f, juce::Colour (0xff4a4d50),
                                 s.centre.x + post, s.centre.y + post, true);
    g.setGradientFill (chrome);
    g.fillEllipse (s.centre.x - post, s.centre.y - post, post * 2, post * 2);

    // Three countersunk screws hold the hub to the flange.
    for (int i = 0; i < symmetry; ++i)
    {
        const float a = angle + twoPi * float (i) / float (symmetry);
        const auto c = polar (s.centre, hub * 0.68f, a);
        const float r = hub * 0.13f;
        juce::ColourGradient head (juce::Colour (0xffdfe2e5), c.x - r * 0.6f, c.y - r * 0.7f, juce::Colour (0xff4f5255), c.x + r, c.y + r, true);
        g.setGradientFill (head);
        g.fillEllipse (c.x - r, c.y - r, r * 2, r * 2);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawEllipse (c.x - r, c.y - r, r * 2, r * 2, 0.8f);
        juce::Path slot;
        slot.addRectangle (-r * 0.8f, -r * 0.16f, r * 1.6f, r * 0.32f);
        slot.applyTransform (juce::AffineTransform::rotation (a).translated (c));
        g.setColour (juce::Colour (0xff1e1f20));
        g.fillPath (slot);
    }
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (s.centre.x - hub, s.centre.y - hub, hub * 2, hub * 2, 1.0f);
}

void paintIndexMarks (juce::Graphics& g, const SpoolGeometry& s, float angle)
{
    // Small stamped arrows on the rim between the windows show the winding direction.
    for (int i = 0; i < symmetry; ++i)
    {
        const float a = angle + twoPi * (float (i) + 0.5f) / float (symmetry);
        juce::Path arrow;
        const float r = s.radius * 0.86f, size = s.radius * 0.05f;
        arrow.addTriangle (-size, -r - size * 0.5f, -size, -r + size * 0.5f, size * 0.9f, -r);
        arrow.applyTransform (juce::AffineTransform::rotation (a).translated (s.centre));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (arrow, juce::AffineTransform::translation (0.6f, 1.0f));
        g.setColour (juce::Colour (0xff7b2a22).withAlpha (0.9f));
        g.fillPath (arrow);
    }
}

void paintSpool (juce::Image& image, int frame, float wireFill)
{
    const float size = float (image.getWidth());
    SpoolGeometry s;
    s.centre = { size * 0.5f, size * 0.5f };
    s.radius = size * 0.476f;
    s.hubRadius = s.radius * 0.26f;
    s.wireRadius = s.radius * wireFill;
    s.windowInner = s.radius * 0.40f;
    s.windowOuter = s.radius * 0.84f;
    const float angle = spoolAngle (frame);

    {
        // The spool's own shadow on the deck below it; round, so it never moves.
        juce::Graphics g (image);
        juce::Path disc;
        disc.addEllipse (s.centre.x - s.radius, s.centre.y - s.radius, s.radius * 2, s.radius * 2);
        softShadow (g, disc, { size * 0.006f, size * 0.014f }, size * 0.016f, 0.9f);
    }
    paintBackFlangeAndWire (image, s);
    {
        juce::Graphics g (image);
        paintFlangeShadow (g, s, angle);
    }
    paintFrontFlange (image, s, angle);
    {
        juce::Graphics g (image);
        paintIndexMarks (g, s, angle);
    }
    paintHub (image, s, angle);
}
} // namespace

void paintLeftReel (juce::Image& image, int frame) { paintSpool (image, frame, 0.80f); }
void paintRightReel (juce::Image& image, int frame) { paintSpool (image, frame, 0.56f); }
} // namespace artwork
