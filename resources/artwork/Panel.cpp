// The window background at twice the design size: a dark bakelite cabinet with five brushed
// gunmetal plates screwed onto it, a transport deck with wells for the two spools, the wire
// running over guide rollers through the head, an escutcheon for the valve and the lamps, a
// speaker grille, and printed scales round the knobs. Captions and section titles are drawn by
// the window in light grey; the plates stay dark under them and nothing else is printed there.

#include "Artwork.h"
#include "Materials.h"
#include "resources/layout/PanelLayout.h"
#include "resources/layout/TopBarLayout.h"

#include <cmath>

namespace artwork
{
namespace
{
// Used twice: as the transform on every Graphics that draws in design units, and by toImage and
// imageArea to put paths into image pixels for shadeInside, which works on the image directly. A
// design point (8, 54) lands at image pixel (16, 108).
constexpr float scale = 2.0f; // image pixels per design pixel

const juce::Colour bakelite { 0xff1c1714 };
const juce::Colour gunmetal { 0xff3a3d40 };
const juce::Colour deckMetal { 0xff3e4144 };
const juce::Colour scalePaint { 0xffd6d3c9 };

// A gunmetal plate: its outline in design pixels and the base metal colour its brushed texture is
// shaded from.
struct Plate
{
    juce::Rectangle<float> area;
    juce::Colour metal;
};

// Painted in this order, each with its own noise seed; the same rectangles also place the four
// corner screws. The first plate covers design x 8 to 240 and y 54 to 661.
const Plate plates[] = {
    { { 8, 54, 232, 607 }, gunmetal },   // devices and noise
    { { 244, 54, 464, 445 }, deckMetal }, // transport deck
    { { 244, 505, 464, 156 }, gunmetal }, // echo
    { { 712, 54, 230, 455 }, gunmetal },  // master
    { { 712, 515, 230, 146 }, gunmetal }, // playback
};

// Takes the path by value and returns a scaled copy, so the design-unit outline stays usable for
// the Graphics calls that follow.
juce::Path toImage (juce::Path p)
{
    p.applyTransform (juce::AffineTransform::scale (scale));
    return p;
}

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

// Shades every pixel of the image, so it must run first and everything else is painted over it. It
// works in image pixels, so the noise scales are in those units.
void paintCabinet (juce::Image& image)
{
    const float w = float (image.getWidth()), h = float (image.getHeight());
    juce::Path all;
    all.addRectangle (0, 0, w, h);
    shadeInside (image, all, [w, h] (float x, float y)
                 {
                     const float mottle = fractalNoise (x / 240.0f, y / 240.0f, 3, 4);
                     // The x coordinate is nudged by the mottle, and the noise changes 7.5 times
                     // faster down than across, which gives long horizontal swirls.
                     const float swirl = valueNoise (x / 900.0f + 0.3f * mottle, y / 120.0f, 9);
                     // Zero at the centre, 1 at the middle of each edge and 2 at a corner; cubing
                     // keeps it near zero over most of the window. At a corner it takes 0.36 off
                     // the amount passed to lit.
                     const float vignette = std::pow (std::abs (x / w - 0.5f) * 2.0f, 3.0f) + std::pow (std::abs (y / h - 0.5f) * 2.0f, 3.0f);
                     auto colour = lit (bakelite, 0.05f * mottle + 0.025f * swirl - 0.18f * vignette);
                     // Bakelite is a warm resin: the lighter patches lean toward brown.
                     return colour.withRotatedHue (0.01f * swirl);
                 });
}

constexpr float topBarHeight = (float) topBarLayout::height;

// The bar rectangle is built in image pixels for shadeInside, while the trim and the shadow lines
// below it go through g and its scale, so they use design units.
void paintTopBar (juce::Image& image, juce::Graphics& g)
{
    const float w = float (image.getWidth());
    juce::Path bar;
    bar.addRectangle (0, 0, w, topBarHeight * scale);
    shadeInside (image, bar, [] (float x, float y)
                 {
                     // t runs from 0 at the top of the bar to 1 at its bottom edge, so the amount
                     // passed to lit falls from 0.07 to -0.05 over that height, plus the ribs.
                     const float t = y / (topBarHeight * scale);
                     const float ribs = 0.012f * valueNoise (x / 600.0f, y / 1.5f, 21);
                     return lit (juce::Colour (0xff141211), 0.07f * (1.0f - t) * (1.0f - t) - 0.05f * t + ribs);
                 });
    // Chrome trim along the bottom edge of the bar.
    juce::ColourGradient trim (juce::Colour (0xff9fa3a6), 0, 0, juce::Colour (0xff5b5e61), 950, 0, false);
    trim.addColour (0.35, juce::Colour (0xffd9dcdf));
    trim.addColour (0.7, juce::Colour (0xff7c8083));
    g.setGradientFill (trim);
    // The trim fills the last 1.5 design pixels inside the bar; the two black strips below it, 1
    // pixel at 0.6 alpha then 2 pixels at 0.25, fade the bar's edge into the cabinet.
    g.fillRect (0.0f, topBarHeight - 1.5f, 950.0f, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, topBarHeight, 950.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRect (0.0f, topBarHeight + 1.0f, 950.0f, 2.0f);
}

// The shadow is drawn through g before the plate is shaded, so the shaded plate covers the part of
// the shadow beneath it and only the offset rim shows. seed, seed + 1 and seed + 2 feed three
// separate noise layers.
void paintPlate (juce::Image& image, juce::Graphics& g, const Plate& plate, std::uint32_t seed)
{
    const auto r = plate.area;
    const auto outline = roundedRect (r, 6.0f);

    // The plate sits on the cabinet: a soft shadow below and to the right.
    softShadow (g, outline, { 1.0f, 2.0f }, 3.0f, 0.8f);

    const auto imageArea = r * scale;
    // shadeInside needs the outline in image pixels, hence toImage; the lambda's x and y are
    // compared with imageArea, which is also scaled, so they are image pixels too.
    shadeInside (image, toImage (outline), [imageArea, metal = plate.metal, seed] (float x, float y)
                 {
                     // u and v run from 0 to 1 across the plate, so lightFall is 0.035 at the
                     // top-left corner and -0.065 at the bottom-right one.
                     const float u = (x - imageArea.getX()) / imageArea.getWidth();
                     const float v = (y - imageArea.getY()) / imageArea.getHeight();
                     // Brushing runs left to right: long streaks and finer scratches.
                     const float streaks = 0.6f * valueNoise (x / 500.0f, y / 1.2f, seed) + 0.4f * valueNoise (x / 60.0f, y / 0.8f, seed + 1);
                     const float lightFall = 0.07f * (0.5f - 0.5f * (u + v)) - 0.03f * v;
                     const float blotches = 0.02f * fractalNoise (x / 180.0f, y / 180.0f, seed + 2, 3);
                     return lit (metal, 0.045f * streaks + lightFall + blotches);
                 });

    // Bevel: a lit upper-left edge and a dark lower-right edge.
    juce::ColourGradient light (juce::Colours::white.withAlpha (0.22f), r.getX(), r.getY(), juce::Colours::white.withAlpha (0.0f),
                                r.getX() + r.getWidth() * 0.35f, r.getY() + r.getHeight() * 0.35f, false);
    // The light gradient fades out 35% of the way toward the lower right and the dark one only
    // starts 60% of the way in, so the two strokes on the same inset path tint opposite edges.
    g.setGradientFill (light);
    g.strokePath (roundedRect (r.reduced (0.75f), 5.5f), juce::PathStrokeType (1.0f));
    juce::ColourGradient dark (juce::Colours::black.withAlpha (0.0f), r.getX() + r.getWidth() * 0.6f, r.getY() + r.getHeight() * 0.6f,
                               juce::Colours::black.withAlpha (0.55f), r.getRight(), r.getBottom(), false);
    g.setGradientFill (dark);
    g.strokePath (roundedRect (r.reduced (0.75f), 5.5f), juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (outline, juce::PathStrokeType (0.75f));
}

void paintScrew (juce::Graphics& g, juce::Point<float> c, float radius, float slotAngle)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // Drop shadow offset down and to the right, matching the light from the upper left used
    // throughout the panel.
    g.fillEllipse (c.x - radius + 0.4f, c.y - radius + 0.8f, radius * 2, radius * 2);
    juce::ColourGradient head (juce::Colour (0xffd2d5d8), c.x - radius * 0.6f, c.y - radius * 0.7f, juce::Colour (0xff55585b),
                               c.x + radius * 0.7f, c.y + radius * 0.8f, true);
    g.setGradientFill (head);
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2, 0.5f);
    juce::Path slot;
    slot.addRectangle (-radius * 0.85f, -0.55f, radius * 1.7f, 1.1f);
    slot.applyTransform (juce::AffineTransform::rotation (slotAngle).translated (c));
    g.setColour (juce::Colour (0xff222324));
    g.fillPath (slot);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // The slot is filled dark, then a light copy shifted down and right, then dark again on top,
    // so the light copy survives only as a thin rim along the slot's lower and right edges.
    g.fillPath (slot, juce::AffineTransform::translation (0.3f, 0.5f));
    g.setColour (juce::Colour (0xff1a1b1c));
    g.fillPath (slot);
}

// Four screws per plate, each 8.5 design pixels in from both edges at a corner; for the first
// plate they sit at (16.5, 62.5), (231.5, 62.5), (16.5, 652.5) and (231.5, 652.5). Slot angles are
// drawn from random, so the call order decides which screw gets which angle.
void paintPlateScrews (juce::Graphics& g, juce::Random& random)
{
    for (const auto& plate : plates)
    {
        const auto r = plate.area.reduced (8.5f);
        for (auto corner : { r.getTopLeft(), r.getTopRight(), r.getBottomLeft(), r.getBottomRight() })
            paintScrew (g, corner, 3.6f, random.nextFloat() * juce::MathConstants<float>::pi);
    }
}

/** Short engraved rules either side of a section title, leaving the title's own room free. */
void paintTitleRules (juce::Graphics& g, const panelLayout::Caption& title)
{
    // Measures the title with the section-title style's font, so the rules start just clear of the
    // text the window draws.
    const auto font = openSans (panelLayout::sectionTitleStyle.fontHeight, true);
    const float textWidth = font.getStringWidthFloat (title.text);
    const auto box = title.designBounds().toFloat();
    const float centreX = box.getX() + box.getWidth() * 0.5f, y = box.getY() + box.getHeight() * 0.5f + 0.5f;
    constexpr float gap = 12.0f, length = 46.0f;
    for (float side : { -1.0f, 1.0f })
    {
        // side is -1 for the left rule and +1 for the right. For a 100-pixel title centred at 500,
        // the right rule runs from 562 to 608 and the left from 438 to 392, hence the jmin and
        // jmax when building the rectangles.
        const float inner = centreX + side * (textWidth * 0.5f + gap);
        const float outer = inner + side * length;
        juce::ColourGradient fade (scalePaint.withAlpha (0.55f), inner, y, scalePaint.withAlpha (0.0f), outer, y, false);
        // A dark strip one pixel below the painted stripe makes the rule look engraved; the paint
        // fades from the inner end outward and a small dot caps the inner end.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (inner, outer), y + 0.6f, juce::jmax (inner, outer), y + 1.6f));
        g.setGradientFill (fade);
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (inner, outer), y - 0.4f, juce::jmax (inner, outer), y + 0.6f));
        g.setColour (scalePaint.withAlpha (0.6f));
        g.fillEllipse (inner - 1.3f, y - 1.2f, 2.6f, 2.6f);
    }
}

/** The printed scale round a knob: eleven ticks over the knob's 270 degrees of travel. */
void paintKnobScale (juce::Graphics& g, juce::Point<float> c, float innerRadius, float minorLength, float majorLength, float thickness)
{
    // i = 0, 5 and 10 are the major ticks at -135, 0 and 135 degrees; each step is 27 degrees, so
    // ten steps cover 270.
    for (int i = 0; i <= 10; ++i)
    {
        const float angle = juce::degreesToRadians (-135.0f + 27.0f * float (i));
        const bool major = i == 0 || i == 5 || i == 10;
        const float outerRadius = innerRadius + (major ? majorLength : minorLength);
        // Angles run clockwise from straight up: 0 gives (0, -1), and -135 degrees gives about
        // (-0.71, 0.71), down and to the left since y grows downward.
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        const juce::Line<float> tick (c + direction * innerRadius, c + direction * outerRadius);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (tick.withShortenedStart (0).withLengthenedEnd (0), (major ? 1.35f : 1.0f) * thickness);
        g.setColour (scalePaint.withAlpha (major ? 0.85f : 0.6f));
        g.drawLine ({ tick.getStart() + juce::Point<float> (-0.3f, -0.4f), tick.getEnd() + juce::Point<float> (-0.3f, -0.4f) },
                    (major ? 1.35f : 1.0f) * thickness * 0.8f);
    }
}

void paintReelWell (juce::Graphics& g, juce::Point<float> c, float radius)
{
    // A shallow recess: dark floor, shadowed upper-left wall, lit lower-right lip.
    juce::ColourGradient floor (juce::Colour (0xff151617), c.x - radius, c.y - radius, juce::Colour (0xff24262a), c.x + radius,
                                c.y + radius, false);
    g.setGradientFill (floor);
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);
    // Along the diagonal from upper left to lower right the stroke goes from near black to faint
    // white, making one wall shadowed and the opposite lip lit.
    juce::ColourGradient lip (juce::Colours::black.withAlpha (0.8f), c.x - radius * 0.7f, c.y - radius * 0.7f,
                              juce::Colours::white.withAlpha (0.22f), c.x + radius * 0.7f, c.y + radius * 0.7f, false);
    g.setGradientFill (lip);
    g.drawEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2, 1.6f);
    // The spindle shows only where the spool leaves it free; the spool image covers the rest.
}

/** Point where a line from an outside point touches a circle, on the side given by sign. */
juce::Point<float> tangentPoint (juce::Point<float> from, juce::Point<float> centre, float radius, float sign)
{
    // base is the direction from the centre to the point, and acos (radius / distance) is the
    // angle at the centre between that direction and the touching point: with the point two radii
    // away it is 60 degrees. sign picks the touching point on one side or the other. For a point
    // inside the circle the ratio is clamped to 1, the offset is 0 and the result is the circle
    // point nearest to it.
    const auto d = from - centre;
    const float distance = d.getDistanceFromOrigin();
    const float base = std::atan2 (d.y, d.x);
    const float offset = std::acos (juce::jlimit (-1.0f, 1.0f, radius / distance));
    const float angle = base + sign * offset;
    return centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius;
}

// Shadow offset down and right, then a radial chrome body, then a dark hub with 0.35 of the
// roller's radius, then a thin outline.
void paintRoller (juce::Graphics& g, juce::Point<float> c, float radius)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (c.x - radius + 0.8f, c.y - radius + 1.6f, radius * 2, radius * 2);
    juce::ColourGradient chrome (juce::Colour (0xffe4e7ea), c.x - radius * 0.5f, c.y - radius * 0.6f, juce::Colour (0xff4c4f52),
                                 c.x + radius, c.y + radius, true);
    g.setGradientFill (chrome);
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);
    g.setColour (juce::Colour (0xff2b2d2f));
    g.fillEllipse (c.x - radius * 0.35f, c.y - radius * 0.35f, radius * 0.7f, radius * 0.7f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2, 0.6f);
}

void paintTransport (juce::Graphics& g)
{
    const auto leftCentre = panelLayout::leftReel.centre();
    const auto rightCentre = panelLayout::rightReel.centre();
    // The wells are 4 design pixels larger in radius than half the spool width, so their rim shows
    // around the spool image.
    paintReelWell (g, leftCentre, (float) panelLayout::leftReel.width * 0.5f + 4.0f);
    paintReelWell (g, rightCentre, (float) panelLayout::rightReel.width * 0.5f + 4.0f);

    // Head mount between the spools.
    const juce::Rectangle<float> mount (449, 232, 54, 52);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (mount.translated (1.0f, 2.0f), 4.0f);
    juce::ColourGradient mountFill (juce::Colour (0xff2d2f32), mount.getX(), mount.getY(), juce::Colour (0xff1d1e20), mount.getRight(),
                                    mount.getBottom(), false);
    g.setGradientFill (mountFill);
    g.fillRoundedRectangle (mount, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (mount.reduced (0.5f), 4.0f, 0.8f);

    // Wire path: from the full spool over the left roller, through the head, over the right
    // roller onto the take-up spool. The spool images cover the ends of the wire.
    const juce::Point<float> leftRoller (434, 262), rightRoller (518, 262);
    constexpr float rollerRadius = 6.5f;
    // The wire runs over the top of each roller, so its straight run between them sits
    // rollerRadius above the roller centres, at y 255.5.
    const juce::Point<float> leftTop (leftRoller.x, leftRoller.y - rollerRadius), rightTop (rightRoller.x, rightRoller.y - rollerRadius);
    // 70 and 56 are the radii at which the wire leaves each spool, larger on the left for the full
    // spool; the opposite signs choose tangents on mirrored sides of the two spools.
    const auto leftTouch = tangentPoint (leftTop, leftCentre, 70.0f, 1.0f);
    const auto rightTouch = tangentPoint (rightTop, rightCentre, 56.0f, -1.0f);
    juce::Path wire;
    wire.startNewSubPath (leftTouch);
    wire.lineTo (leftTop);
    wire.lineTo (rightTop);
    wire.lineTo (rightTouch);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // Only the wire's shadow is drawn here; the rollers and the head are painted over it next, and
    // the bright wire itself comes after them so it lies on top.
    g.strokePath (wire, juce::PathStrokeType (1.3f), juce::AffineTransform::translation (0.8f, 1.6f));

    paintRoller (g, leftRoller, rollerRadius);
    paintRoller (g, rightRoller, rollerRadius);

    // The head: a chrome can with a dark gap where the wire runs over it.
    const juce::Rectangle<float> head (460, 244, 32, 26);
    // Two close stops at 45% and 55% give a sharp band across the middle of the can.
    juce::ColourGradient can (juce::Colour (0xffeef0f2), head.getX(), head.getY(), juce::Colour (0xff5f6366), head.getX(), head.getBottom(), false);
    can.addColour (0.45, juce::Colour (0xffa8acb0));
    can.addColour (0.55, juce::Colour (0xff7d8185));
    g.setGradientFill (can);
    g.fillRoundedRectangle (head, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (head, 3.0f, 0.7f);
    g.setColour (juce::Colour (0xff17181a));
    // The gap is 1.2 design pixels wide at the can's centre, stopping 2 pixels short of its top
    // and bottom.
    g.fillRect (head.getCentreX() - 0.6f, head.getY() + 2.0f, 1.2f, head.getHeight() - 4.0f);
    for (float x : { head.getX() + 4.0f, head.getRight() - 4.0f })
        paintScrew (g, { x, head.getBottom() - 4.5f }, 1.9f, 0.6f);

    // The steel wire itself, a thin bright line that catches the light.
    juce::ColourGradient steel (juce::Colour (0xffaeb6bb), leftTouch.x, 0, juce::Colour (0xffe8eef2), rightTouch.x, 0, false);
    // The gradient spans the wire's horizontal extent and peaks near white halfway along.
    steel.addColour (0.5, juce::Colour (0xfff4f8fa));
    g.setGradientFill (steel);
    g.strokePath (wire, juce::PathStrokeType (0.9f));

    // Escutcheon behind the valve and the two lamps.
    const juce::Rectangle<float> plaque (304, 309, 344, 80);
    // The dark layer is shifted up and the light outline down, the same lighting as the reel
    // wells, so the plaque reads as set into the deck.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (plaque.translated (0.0f, -0.8f), 9.0f);
    juce::ColourGradient plaqueFill (juce::Colour (0xff202224), 0, plaque.getY(), juce::Colour (0xff2b2d30), 0, plaque.getBottom(), false);
    g.setGradientFill (plaqueFill);
    g.fillRoundedRectangle (plaque.reduced (0.6f), 8.5f);
    g.setColour (juce::Colours::white.withAlpha (0.13f));
    g.drawRoundedRectangle (plaque.translated (0.0f, 0.7f), 9.0f, 0.8f);
}

/** The maker's enamel badge on the deck between the spools. */
void paintMakersBadge (juce::Graphics& g)
{
    // A pill shape: the corner radius of 11 is half the height of 22.
    const juce::Rectangle<float> badge (440, 138, 72, 22);
    juce::Path outline;
    outline.addRoundedRectangle (badge, 11.0f);
    softShadow (g, outline, { 0.6f, 1.2f }, 1.5f, 0.8f);
    juce::ColourGradient rim (juce::Colour (0xffe6e9ec), 0, badge.getY(), juce::Colour (0xff5c6064), 0, badge.getBottom(), false);
    // The rim is the whole pill filled with a light-to-dark vertical gradient; the enamel, 2
    // pixels smaller, covers all of it but a metal edge.
    g.setGradientFill (rim);
    g.fillPath (outline);
    const auto enamel = badge.reduced (2.0f);
    juce::ColourGradient fill (juce::Colour (0xff6b1e19), 0, enamel.getY(), juce::Colour (0xff3e0f0c), 0, enamel.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (enamel, 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // A pale band over the top 40% of the enamel, 4 pixels in from each side, gives it a glassy
    // highlight.
    g.fillRoundedRectangle (enamel.getX() + 4.0f, enamel.getY() + 1.0f, enamel.getWidth() - 8.0f, enamel.getHeight() * 0.4f, 5.0f);
    g.setFont (openSans (10.5f, true).withExtraKerningFactor (0.22f));
    // The text is drawn twice: a dark copy 0.8 pixels lower as a shadow, then the cream copy over
    // it.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawText ("TERVALO", enamel.translated (0.8f, 1.3f), juce::Justification::centred);
    g.setColour (juce::Colour (0xffe9dcb6));
    g.drawText ("TERVALO", enamel.translated (0.8f, 0.5f), juce::Justification::centred);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (badge, 11.0f, 0.6f);
}

void paintSpeakerGrille (juce::Graphics& g)
{
    const juce::Rectangle<float> grille (30, 222, 188, 122);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The shadow is the rim rectangle shifted down and right; the metal rim uses the same grown
    // rectangle, and the cloth then covers it except for a 2.5-pixel border.
    g.fillRoundedRectangle (grille.expanded (2.5f).translated (0.6f, 1.2f), 9.0f);
    juce::ColourGradient rim (juce::Colour (0xffc9ccd0), grille.getX(), grille.getY(), juce::Colour (0xff505356), grille.getRight(),
                              grille.getBottom(), false);
    g.setGradientFill (rim);
    g.fillRoundedRectangle (grille.expanded (2.5f), 9.0f);
    juce::ColourGradient cloth (juce::Colour (0xff2e2c2a), grille.getX(), grille.getY(), juce::Colour (0xff1f1d1c), grille.getRight(),
                                grille.getBottom(), false);
    g.setGradientFill (cloth);
    g.fillRoundedRectangle (grille, 7.0f);

    // Perforations on a staggered grid, each a dark hole with a lit lower rim.
    g.saveState();
    // Clipping to a rectangle 5 pixels inside the cloth keeps the holes off the rim; restoreState
    // lifts the clip before the outline is drawn.
    g.reduceClipRegion (roundedRect (grille.reduced (5.0f), 4.0f));
    constexpr float pitch = 6.4f, hole = 2.1f;
    int row = 0;
    // Rows are 0.866 of the pitch apart, about 5.54 pixels, and each odd row starts half a pitch
    // over, so every hole is 6.4 pixels from each of its six neighbours.
    for (float y = grille.getY() + 7.0f; y < grille.getBottom() - 3.0f; y += pitch * 0.866f, ++row)
        for (float x = grille.getX() + 7.0f + (row % 2) * pitch * 0.5f; x < grille.getRight() - 3.0f; x += pitch)
        {
            // The light disc is offset down and right, and the dark hole then covers all but a
            // crescent on its lower rim.
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            g.fillEllipse (x - hole + 0.4f, y - hole + 0.6f, hole * 2, hole * 2);
            g.setColour (juce::Colour (0xff0b0a0a));
            g.fillEllipse (x - hole, y - hole, hole * 2, hole * 2);
        }
    g.restoreState();
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (grille, 7.0f, 0.8f);
}
} // namespace

// Cabinet and plate textures are shaded into the image directly, and each Graphics carries the
// scale so the drawing functions work in design units. The call order sets the stacking: cabinet,
// top bar, each plate, then screws, deck parts, badge, grille, title rules and knob scales on top.
void paintBackground (juce::Image& image, int)
{
    paintCabinet (image);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintTopBar (image, g);
    }
    // The plates get seeds 40, 50, 60, 70 and 80 in turn; with seed + 1 and seed + 2 used inside,
    // the step of 10 keeps every plate's noise layers distinct.
    std::uint32_t seed = 40;
    for (const auto& plate : plates)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintPlate (image, g, plate, seed);
        seed += 10;
    }

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // A fixed seed makes the screw slot angles, and so the whole image, the same on every render.
    juce::Random random (1961);
    paintPlateScrews (g, random);
    paintTransport (g);
    paintMakersBadge (g);
    paintSpeakerGrille (g);

    // Only captions in the section list get rules; all others get none.
    for (const auto& caption : panelLayout::captions)
        if (caption.list == panelLayout::CaptionList::section)
            paintTitleRules (g, caption);
    // Only knobs exactly panelLayout::knobSize wide get the large scale; the output trim gets its
    // own smaller one, with ticks starting at radius 20.8.
    for (const auto& knob : panelLayout::knobs)
        if (knob.width == panelLayout::knobSize)
            paintKnobScale (g, knob.centre(), 37.6f, 2.6f, 3.6f, 1.2f);
    paintKnobScale (g, panelLayout::outputTrim.centre(), 20.8f, 1.8f, 2.6f, 1.0f);

}
} // namespace artwork
