// Pilot lamps (faceted jewel glass in a knurled chrome bezel), the Echo Sync push lamp, the
// envelope button, the label sticker and the lock badge.

#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
namespace
{
// Direction for an angle measured clockwise from straight up, the convention shadeDisc passes to
// its shaders: 0 gives (0, -1) and pi/2 gives (1, 0).
juce::Point<float> unit (float angle) { return { std::sin (angle), -std::cos (angle) }; }

// Negated dot product of the outward direction at this angle with lightDirection(). It is -1 where
// the two point the same way, +1 where they are opposite and 0 at right angles. At angle 0 the
// direction is (0, -1), the dot product is 0.8, so the result is -0.8.
float facing (float angle)
{
    const auto n = unit (angle);
    return -(n.x * lightDirection().x + n.y * lightDirection().y);
}

/** Light that spills from a lit lamp onto the panel round it. */
void paintBloom (juce::Image& image, juce::Point<float> c, float radius, juce::Colour colour, float strength)
{
    // Only alpha varies: it is strength at the centre and falls to zero at the radius with
    // exponent 2.2. With strength 0.55, halfway out (t = 0.5) the alpha is 0.55 × 0.218 ≈ 0.12.
    // The bloom is composited over what is already there, so anything that sits on it must be
    // painted afterwards.
    shadeDisc (image, c, radius, [radius, colour, strength] (float r, float)
               {
                   const float t = r / radius;
                   return colour.withAlpha (strength * std::pow (1.0f - t, 2.2f));
               });
}

// The shadow is drawn through a Graphics that closes in its own scope before shadeDisc writes the
// ring's pixels directly. A second Graphics then draws the two dark rim lines over the shaded
// ring. The ring spans the inner to the outer radius and leaves the centre untouched for the
// glass.
void paintKnurledBezel (juce::Image& image, juce::Point<float> c, float outer, float inner)
{
    {
        juce::Graphics g (image);
        juce::Path ring;
        ring.addEllipse (c.x - outer, c.y - outer, outer * 2, outer * 2);
        softShadow (g, ring, { 0.8f, 1.8f }, 2.2f, 0.8f);
    }
    shadeDisc (image, c, outer, [outer, inner] (float r, float a)
               {
                   // Knurling covers only the outermost 45% of the ring's width: with outer 36 and
                   // inner 25 it starts at r > 31.05. cos(a × 48) gives 48 ridges round the
                   // circle, each adding up to ±0.14 to the shade.
                   const float knurl = r > outer - (outer - inner) * 0.45f ? 0.14f * std::cos (a * 48.0f) : 0.0f;
                   // A domed ring: lit toward the light on its outer half, the other way on its inner half.
                   const float across = (r - inner) / (outer - inner) * 2.0f - 1.0f;
                   // across runs from -1 at the inner edge to +1 at the outer, so the facing term
                   // changes sign across the middle of the ring. The -0.05 darkens the whole ring
                   // slightly.
                   return lit (juce::Colour (0xffa2a7ab), 0.45f * facing (a) * across + knurl - 0.05f);
               }, inner);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (c.x - outer, c.y - outer, outer * 2, outer * 2, 0.9f);
    g.drawEllipse (c.x - inner, c.y - inner, inner * 2, inner * 2, 1.2f);
}

/** Jewel glass: a ring of facets round a flat table, each facet lit by its own slope. */
void paintJewel (juce::Image& image, juce::Point<float> c, float radius, juce::Colour glass, bool on)
{
    // An unlit lamp keeps the glass hue but much darker, so one colour argument serves both
    // states.
    const auto base = on ? glass : glass.darker (1.6f);
    constexpr int facets = 10;
    // table is the flat centre, 42% of the glass radius; the facets fill the band between it and
    // the rim.
    const float table = radius * 0.42f;
    juce::Graphics g (image);
    for (int i = 0; i < facets; ++i)
    {
        // Facet i spans a tenth of the circle, e.g. facet 0 runs from angle 0 to 0.628 rad. The
        // quad joins two points on the table edge to two points on the rim.
        const float a0 = juce::MathConstants<float>::twoPi * float (i) / facets;
        const float a1 = a0 + juce::MathConstants<float>::twoPi / facets;
        juce::Path facet;
        facet.startNewSubPath (c + unit (a0) * table);
        facet.lineTo (c + unit (a0) * radius);
        facet.lineTo (c + unit (a1) * radius);
        facet.lineTo (c + unit (a1) * table);
        facet.closeSubPath();
        // Light from inside makes the facets glow evenly; unlit, they only mirror the room.
        const float slope = facing ((a0 + a1) * 0.5f);
        // Lit, the shade stays between -0.06 and 0.30, so every facet glows. Unlit, it swings
        // ±0.22 with the slope alone. The facet outline is also darker when unlit.
        g.setColour (on ? lit (base, 0.12f + 0.18f * slope) : lit (base, 0.22f * slope));
        g.fillPath (facet);
        g.setColour (juce::Colours::black.withAlpha (on ? 0.12f : 0.3f));
        g.strokePath (facet, juce::PathStrokeType (0.6f));
    }
    // Radial gradient (last argument true) from the centre to the table edge. When on it runs from
    // near white to lightly brightened glass; when off, from faintly lit to plain dark glass.
    juce::ColourGradient core (on ? juce::Colour (0xfffff6e8) : lit (base, 0.08f), c.x, c.y,
                               on ? lit (glass, 0.2f) : base, c.x + table, c.y, true);
    g.setGradientFill (core);
    g.fillEllipse (c.x - table, c.y - table, table * 2, table * 2);
    if (on)
    {
        // The hot spot is a radial white fade over the whole glass disc, gone by 0.9 of the
        // radius, and it is painted over the facets and table.
        juce::ColourGradient hot (juce::Colours::white.withAlpha (0.9f), c.x, c.y, juce::Colours::white.withAlpha (0.0f), c.x + radius * 0.9f, c.y, true);
        g.setGradientFill (hot);
        g.fillEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);
    }
    // A window reflection on the glass, the same lit or not.
    juce::Path reflection;
    reflection.addEllipse (c.x - radius * 0.62f, c.y - radius * 0.7f, radius * 0.55f, radius * 0.32f);
    // The highlight ellipse sits in the upper-left quarter of the glass. It is turned -0.6 rad
    // (anticlockwise on screen) about the point (c.x − 0.35r, c.y − 0.55r).
    reflection.applyTransform (juce::AffineTransform::rotation (-0.6f, c.x - radius * 0.35f, c.y - radius * 0.55f));
    g.setColour (juce::Colours::white.withAlpha (on ? 0.45f : 0.55f));
    g.fillPath (reflection);
}
} // namespace

void paintPilotLamp (juce::Image& image, juce::Colour glass, bool on)
{
    // Only the width is read, so the image is treated as square. With size 64 the bloom reaches
    // 32, the bezel spans radius 16 to 23.04, and the jewel radius is 16. That equals the bezel's
    // inner radius, so the glass fills the hole exactly.
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    // The bloom goes first so the bezel and glass cover its centre.
    if (on)
        paintBloom (image, c, size * 0.5f, glass.brighter (0.3f), 0.55f);
    paintKnurledBezel (image, c, size * 0.36f, size * 0.25f);
    paintJewel (image, c, size * 0.25f, glass, on);
}

// When on, the amber glow is painted before anything else so that the frame and lens draw over it.
void paintSyncButton (juce::Image& image, bool on)
{
    const auto bounds = image.getBounds().toFloat();
    const juce::Colour amber (0xffffa630);
    if (on)
    {
        // The glow is drawn on its own cleared layer of the same size so it can be blurred before
        // it is composited. blurred uses an 11-tap kernel for radius 5.
        juce::Image glow (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics gl (glow);
            gl.setColour (amber.withAlpha (0.8f));
            gl.fillRoundedRectangle (bounds.reduced (12.0f, 11.0f), 4.0f);
        }
        juce::Graphics g (image);
        g.drawImageAt (blurred (glow, 5.0f), 0, 0);
    }
    juce::Graphics g (image);
    // The frame is inset 5 px and the lens another 6 px inside it, 11 px from the image edge in
    // all.
    const auto frame = bounds.reduced (5.0f, 5.0f);
    juce::Path framePath;
    framePath.addRoundedRectangle (frame, 7.0f);
    softShadow (g, framePath, { 0.8f, 1.8f }, 2.0f, 0.8f);
    // Vertical chrome gradient: light at the frame's top, mid grey halfway down, dark at the
    // bottom.
    juce::ColourGradient chrome (juce::Colour (0xffe9ecef), 0, frame.getY(), juce::Colour (0xff505457), 0, frame.getBottom(), false);
    chrome.addColour (0.5, juce::Colour (0xff9a9ea2));
    g.setGradientFill (chrome);
    g.fillPath (framePath);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (framePath, juce::PathStrokeType (0.9f));

    // The lens: amber glass with moulded ribs across it.
    const auto lens = frame.reduced (6.0f, 6.0f);
    const auto glass = on ? amber : juce::Colour (0xff4a2c0c);
    // Radial gradient from the lens centre out to its top-left corner.
    juce::ColourGradient fill (on ? juce::Colour (0xfffff0c8) : lit (glass, 0.15f), lens.getCentreX(), lens.getCentreY(),
                               on ? lit (amber, -0.1f) : lit (glass, -0.3f), lens.getX(), lens.getY(), true);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (lens, 3.0f);
    // Ribs are spaced every 5 px, starting 4 px inside the left edge, while x stays 2 px short of
    // the right. A 40 px lens gets ribs at offsets 4, 9, …, 34, seven in all. Each rib is a 1.2 px
    // highlight with a 1.2 px shadow to its right, and the shadow is stronger when off.
    for (float x = lens.getX() + 4.0f; x < lens.getRight() - 2.0f; x += 5.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (on ? 0.22f : 0.12f));
        g.fillRect (x, lens.getY() + 1.5f, 1.2f, lens.getHeight() - 3.0f);
        g.setColour (juce::Colours::black.withAlpha (on ? 0.08f : 0.25f));
        g.fillRect (x + 1.2f, lens.getY() + 1.5f, 1.2f, lens.getHeight() - 3.0f);
    }
    // Highlight band over the top 28% of the lens.
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRoundedRectangle (lens.getX() + 2.0f, lens.getY() + 1.5f, lens.getWidth() - 4.0f, lens.getHeight() * 0.28f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (lens, 3.0f, 1.0f);
}

void paintEnvelopeEdit (juce::Image& image, bool on)
{
    const auto bounds = image.getBounds().toFloat();
    // Pressed, the key drops 1 px and its shadow tightens: offset 1.0 instead of 2.2, spread 1.2
    // instead of 2.5. This makes it read as pushed into the panel.
    const auto key = bounds.reduced (6.0f).translated (0.0f, on ? 1.0f : 0.0f);
    juce::Graphics g (image);
    juce::Path keyPath;
    keyPath.addRoundedRectangle (key, 7.0f);
    softShadow (g, keyPath, { 0.6f, on ? 1.0f : 2.2f }, on ? 1.2f : 2.5f, 0.85f);

    // Black bakelite key, a little domed: light on the upper left, darker below.
    juce::ColourGradient body (juce::Colour (0xff47423e), key.getX(), key.getY(), juce::Colour (0xff0e0d0c), key.getRight(), key.getBottom(), false);
    g.setGradientFill (body);
    g.fillPath (keyPath);
    // Radial gloss from a point 8 px right of and 6 px below the key's corner, fading out by the
    // key's centre.
    juce::ColourGradient gloss (juce::Colours::white.withAlpha (0.28f), key.getX() + 8.0f, key.getY() + 6.0f, juce::Colours::white.withAlpha (0.0f),
                                key.getCentreX(), key.getCentreY(), true);
    g.setGradientFill (gloss);
    g.fillRoundedRectangle (key.reduced (2.0f), 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (keyPath, juce::PathStrokeType (1.0f));

    // Engraved envelope: rise, fall to a sustain, release.
    const auto area = key.reduced (9.0f, 11.0f);
    // The curve starts at the bottom left, rises to the top at 30% of the width, and falls to 45%
    // of the height by 55%. It stays flat until 75%, then drops to the bottom-right corner.
    juce::Path curve;
    curve.startNewSubPath (area.getX(), area.getBottom());
    curve.quadraticTo (area.getX() + area.getWidth() * 0.12f, area.getY(), area.getX() + area.getWidth() * 0.3f, area.getY());
    curve.quadraticTo (area.getX() + area.getWidth() * 0.4f, area.getY() + area.getHeight() * 0.45f, area.getX() + area.getWidth() * 0.55f,
                       area.getY() + area.getHeight() * 0.45f);
    curve.lineTo (area.getX() + area.getWidth() * 0.75f, area.getY() + area.getHeight() * 0.45f);
    curve.quadraticTo (area.getX() + area.getWidth() * 0.85f, area.getBottom(), area.getRight(), area.getBottom());
    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // When on, a wider 5 px stroke on its own layer, blurred by 3 px, gives a halo; the final pale
    // 3 px stroke lands on top of it.
    if (on)
    {
        juce::Image glow (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics gl (glow);
            gl.setColour (juce::Colour (0xffffa94a));
            gl.strokePath (curve, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.drawImageAt (blurred (glow, 3.0f), 0, 0);
        g.setColour (juce::Colour (0xffffe2b8));
    }
    else
    {
        // When off, a dark copy shifted up and left by (0.6, 0.9) under the cream stroke makes the
        // line look cut into the key.
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.strokePath (curve, stroke, juce::AffineTransform::translation (-0.6f, -0.9f));
        g.setColour (juce::Colour (0xffcfc6ae));
    }
    // This stroke is shared by both states and drawn last, in the colour chosen above.
    g.strokePath (curve, stroke);
}

void paintSticker (juce::Image& image)
{
    const auto bounds = image.getBounds().toFloat();
    const auto label = bounds.reduced (6.0f, 5.0f);
    // The same small tilt (about 0.7°) is applied to the paper path and later to the Graphics, so
    // the border and lettering stay aligned with the paper.
    const auto tilt = juce::AffineTransform::rotation (-0.012f, label.getCentreX(), label.getCentreY());
    juce::Path paper;
    paper.addRoundedRectangle (label, 2.5f);
    paper.applyTransform (tilt);

    {
        juce::Graphics g (image);
        // This Graphics closes before shadeInside locks the image's pixels; the lettering opens a
        // new one afterwards.
        softShadow (g, paper, { 0.8f, 1.6f }, 2.0f, 0.7f);
    }
    // Aged paper: a warm cream, yellower toward the edges, with faint fibres.
    shadeInside (image, paper, [label] (float x, float y)
                 {
                     // u and v run from 0 to 1 across the untilted label rectangle.
                     const float u = (x - label.getX()) / label.getWidth(), v = (y - label.getY()) / label.getHeight();
                     // edge is 0 at the centre and 1 on the border. It is raised to the fourth
                     // power so the change stays near the rim: at u = 0.75 it is only 0.5^4 =
                     // 0.0625.
                     const float edge = std::pow (juce::jmax (std::abs (u - 0.5f) * 2.0f, std::abs (v - 0.5f) * 2.0f), 4.0f);
                     // Dividing x by 14 and y by 3 stretches the noise horizontally into streaks.
                     // Its ±0.03 is far smaller than the edge darkening of up to 0.18.
                     const float fibres = 0.03f * valueNoise (x / 14.0f, y / 3.0f, 5);
                     return lit (juce::Colour (0xffe6dbbd), fibres - 0.18f * edge).withRotatedHue (-0.008f * edge);
                 });

    juce::Graphics g (image);
    g.addTransform (tilt);
    const juce::Colour ink (0xff2b2622), red (0xff9e2b22);
    g.setColour (red.withAlpha (0.85f));
    // Two red borders, 4 and 6.5 px inside the label, with the outer one heavier.
    g.drawRect (label.reduced (4.0f), 1.4f);
    g.drawRect (label.reduced (6.5f), 0.6f);

    // Two text rows share one area: a 24 px top row and a 17 px row below it, each holding one
    // left-aligned and one right-aligned string.
    const auto text = label.reduced (12.0f, 8.0f);
    g.setColour (ink);
    g.setFont (openSans (20.0f, true).withExtraKerningFactor (0.08f));
    g.drawText ("TERVALO  W-61", text.withHeight (24.0f), juce::Justification::centredLeft);
    g.setFont (openSans (13.0f, false).withExtraKerningFactor (0.06f));
    g.drawText ("MAGNETIC WIRE RECORDER", text.withTrimmedTop (24.0f).withHeight (17.0f), juce::Justification::centredLeft);
    g.setColour (red);
    g.setFont (openSans (12.0f, true));
    g.drawText ("No. 0417", text.withHeight (24.0f), juce::Justification::centredRight);
    g.setColour (ink.withAlpha (0.8f));
    g.setFont (openSans (11.0f, false));
    g.drawText ("117 V  60 c/s", text.withTrimmedTop (24.0f).withHeight (17.0f), juce::Justification::centredRight);
}

// Coordinates are fixed, not scaled to the image. The outlined body reaches x 56.5 and y 62.5, so
// the image must be at least that large.
void paintPadlock (juce::Image& image)
{
    // Drawn bold: the badge shows it at 13 x 13 over any part of the panel.
    juce::Graphics g (image);
    juce::Path shackle;
    // The arc is centred at (32, 27) with radii 13 across and 14 down. It runs from -pi/2 to pi/2
    // in JUCE's clockwise-from-up angles, so it goes from the left point (19, 27) over the top to
    // (45, 27). Both legs then run down to y 31, under the body, which starts at y 29.
    shackle.addCentredArc (32.0f, 27.0f, 13.0f, 14.0f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    shackle.lineTo (45.0f, 31.0f);
    shackle.startNewSubPath (19.0f, 27.0f);
    shackle.lineTo (19.0f, 31.0f);
    g.setColour (juce::Colour (0xff141414));
    // The shackle is drawn twice: an 11 px dark stroke, then a 6.5 px steel stroke on top, leaving
    // a 2.25 px outline on each side.
    g.strokePath (shackle, juce::PathStrokeType (11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::ColourGradient steel (juce::Colour (0xfff2f4f6), 20, 12, juce::Colour (0xff8a8f94), 44, 30, false);
    g.setGradientFill (steel);
    g.strokePath (shackle, juce::PathStrokeType (6.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const juce::Rectangle<float> body (10, 29, 44, 31);
    g.setColour (juce::Colour (0xff141414));
    // The body gets its dark outline the same way, from a slightly larger rectangle filled first.
    g.fillRoundedRectangle (body.expanded (2.5f), 7.0f);
    juce::ColourGradient brass (juce::Colour (0xfffff0a8), body.getX(), body.getY(), juce::Colour (0xffb8860b), body.getRight(), body.getBottom(), false);
    brass.addColour (0.45, juce::Colour (0xffffcc3a));
    g.setGradientFill (brass);
    g.fillRoundedRectangle (body, 5.0f);
    juce::Path keyhole;
    // The keyhole is a circle centred at (32, 40.5) with radius 3.5, plus a triangle from that
    // centre widening down to y 52.
    keyhole.addEllipse (28.5f, 37.0f, 7.0f, 7.0f);
    keyhole.addTriangle (32.0f, 40.0f, 28.5f, 52.0f, 35.5f, 52.0f);
    g.setColour (juce::Colour (0xff2a1e05));
    g.fillPath (keyhole);
}
} // namespace artwork
