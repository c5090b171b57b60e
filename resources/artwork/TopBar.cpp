// The top bar's button glyphs: flat shapes in one colour on a transparent ground, drawn at
// twice their screen size. Holes are cut with the even-odd rule so the bar shows through.

#include "Artwork.h"
#include "Materials.h"

namespace artwork
{
namespace
{
// Builds the arrow with its apex at the top centre and its base along the bottom, then rounds all
// three corners by 1.5 units.
juce::Path upwardTriangle (juce::Rectangle<float> b)
{
    juce::Path p;
    p.addTriangle (b.getCentreX(), b.getY(), b.getRight(), b.getBottom(), b.getX(), b.getBottom());
    return p.createPathWithRoundedCorners (1.5f);
}

juce::Path floppyDisk (juce::Rectangle<float> b)
{
    juce::Path p;
    // The outline starts 3 units right of the top-left corner and cuts the top-right corner off
    // diagonally by 6 units; each of the other three corners is rounded by a quadratic curve of
    // radius 3.
    p.startNewSubPath (b.getX() + 3, b.getY());
    p.lineTo (b.getRight() - 6, b.getY());
    p.lineTo (b.getRight(), b.getY() + 6);
    p.lineTo (b.getRight(), b.getBottom() - 3);
    p.quadraticTo (b.getRight(), b.getBottom(), b.getRight() - 3, b.getBottom());
    p.lineTo (b.getX() + 3, b.getBottom());
    p.quadraticTo (b.getX(), b.getBottom(), b.getX(), b.getBottom() - 3);
    p.lineTo (b.getX(), b.getY() + 3);
    p.quadraticTo (b.getX(), b.getY(), b.getX() + 3, b.getY());
    p.closeSubPath();
    // Shutter with its window, and the label.
    p.addRectangle (b.getX() + b.getWidth() * 0.22f, b.getY() + 2.5f, b.getWidth() * 0.5f, b.getHeight() * 0.3f);
    p.addRectangle (b.getX() + b.getWidth() * 0.52f, b.getY() + 4.5f, b.getWidth() * 0.12f, b.getHeight() * 0.3f - 4.0f);
    p.addRoundedRectangle (b.getX() + 4.5f, b.getY() + b.getHeight() * 0.52f, b.getWidth() - 9.0f, b.getHeight() * 0.48f - 3.0f, 1.5f);
    // Under even-odd each nested shape flips the fill. The shutter becomes a hole in the body, the
    // window lying inside the shutter becomes solid again, and the label becomes a hole.
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Path wasteBin (juce::Rectangle<float> b)
{
    juce::Path p;
    const float w = b.getWidth();
    // The handle spans y 0 to 5 and the lid 3.5 to 7.5; this path fills by non-zero winding, so
    // the overlap joins them into one shape.
    p.addRoundedRectangle (b.getX() + w * 0.36f, b.getY(), w * 0.28f, 5.0f, 1.5f);               // handle
    p.addRoundedRectangle (b.getX(), b.getY() + 3.5f, w, 4.0f, 1.5f);                           // lid
    juce::Path body;
    // The body starts 2 units below the lid and narrows from a 0.08w inset at the top to 0.16w at
    // the bottom, with rounded lower corners.
    body.startNewSubPath (b.getX() + w * 0.08f, b.getY() + 9.5f);
    body.lineTo (b.getRight() - w * 0.08f, b.getY() + 9.5f);
    body.lineTo (b.getRight() - w * 0.16f, b.getBottom() - 1.0f);
    body.quadraticTo (b.getRight() - w * 0.17f, b.getBottom(), b.getRight() - w * 0.2f, b.getBottom());
    body.lineTo (b.getX() + w * 0.2f, b.getBottom());
    body.quadraticTo (b.getX() + w * 0.17f, b.getBottom(), b.getX() + w * 0.16f, b.getBottom() - 1.0f);
    body.closeSubPath();
    // The three slots are centred at a third, a half and two thirds of the width, and run from 13
    // units down to 4 above the bottom.
    for (float f : { 0.33f, 0.5f, 0.67f })
        body.addRoundedRectangle (b.getX() + w * f - 1.3f, b.getY() + 13.0f, 2.6f, b.getHeight() - 17.0f, 1.3f);
    body.setUsingNonZeroWinding (false);
    p.addPath (body);
    return p;
}

juce::Path dieShowingFive (juce::Rectangle<float> b)
{
    juce::Path p;
    p.addRoundedRectangle (b, b.getWidth() * 0.2f);
    const float pip = b.getWidth() * 0.17f;
    // The pips sit on the four corners and the centre of a square inset by 0.27w. At 28 units each
    // pip is 4.76 across, on a 12.88 square, and even-odd punches them out.
    const auto inner = b.reduced (b.getWidth() * 0.27f);
    for (auto c : { inner.getTopLeft(), inner.getTopRight(), inner.getCentre(), inner.getBottomLeft(), inner.getBottomRight() })
        p.addEllipse (c.x - pip * 0.5f, c.y - pip * 0.5f, pip, pip);
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Path bell (juce::Rectangle<float> b)
{
    juce::Path p;
    // The bell's top is 3 units below the bounds and its rim 7 above the bottom, leaving room for
    // the knob above and the clapper below.
    const float cx = b.getCentreX(), w = b.getWidth(), top = b.getY() + 3.0f, rim = b.getBottom() - 7.0f;
    p.startNewSubPath (cx, top);
    p.cubicTo (cx + w * 0.32f, top, cx + w * 0.3f, top + (rim - top) * 0.45f, cx + w * 0.34f, rim - 4.0f);
    p.quadraticTo (cx + w * 0.36f, rim - 1.0f, cx + w * 0.46f, rim);
    p.lineTo (cx - w * 0.46f, rim);
    p.quadraticTo (cx - w * 0.36f, rim - 1.0f, cx - w * 0.34f, rim - 4.0f);
    p.cubicTo (cx - w * 0.3f, top + (rim - top) * 0.45f, cx - w * 0.32f, top, cx, top);
    p.closeSubPath();
    // The knob overlaps the bell's top and the clapper hangs 0.5 below the rim. Both join the body
    // under non-zero winding.
    p.addEllipse (cx - 2.5f, b.getY(), 5.0f, 5.0f);
    p.addEllipse (cx - 4.0f, rim + 0.5f, 8.0f, 6.0f);
    return p;
}

juce::Path threeBars (juce::Rectangle<float> b)
{
    juce::Path p;
    const float h = 4.0f;
    // The bars are centred at 18%, 50% and 82% of the height. In the 20-unit box that puts them at
    // 3.6, 10 and 16.4, so the outer bars stay inside the bounds. A corner radius of h/2 gives
    // them round ends.
    for (float f : { 0.18f, 0.5f, 0.82f })
        p.addRoundedRectangle (b.getX(), b.getY() + b.getHeight() * f - h * 0.5f, b.getWidth(), h, h * 0.5f);
    return p;
}

juce::Path powerSymbol (juce::Rectangle<float> b)
{
    juce::Path arc;
    const float r = b.getWidth() * 0.42f;
    // Angles run clockwise from twelve o'clock, so sweeping from 0.65 to 2π-0.65 leaves a
    // 1.3-radian gap at the top for the stem. The centre is lowered by 1.5 units.
    arc.addCentredArc (b.getCentreX(), b.getCentreY() + 1.5f, r, r, 0.0f, 0.65f, juce::MathConstants<float>::twoPi - 0.65f, true);
    juce::Path p;
    // The arc is turned into a 4-unit-wide filled outline, so it fills like the other glyphs.
    juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, arc);
    p.addRoundedRectangle (b.getCentreX() - 2.0f, b.getY(), 4.0f, b.getHeight() * 0.5f, 2.0f);
    return p;
}
} // namespace

void paintTopBarGlyph (juce::Image& image, TopBarGlyph motif, juce::Colour colour)
{
    // Each glyph is given a fixed-size box centred in the image, independent of the image size.
    const auto b = image.getBounds().toFloat();
    juce::Path p;
    switch (motif)
    {
        case TopBarGlyph::previous: p = upwardTriangle (b.withSizeKeepingCentre (20.0f, 12.0f)); break;
        case TopBarGlyph::next:
            p = upwardTriangle (b.withSizeKeepingCentre (20.0f, 12.0f));
            // The flip maps y to height minus y. Because the image bounds start at 0, the flipped
            // triangle stays centred and points down.
            p.applyTransform (juce::AffineTransform::verticalFlip (b.getHeight()));
            break;
        case TopBarGlyph::save: p = floppyDisk (b.withSizeKeepingCentre (28.0f, 28.0f)); break;
        case TopBarGlyph::remove: p = wasteBin (b.withSizeKeepingCentre (24.0f, 30.0f)); break;
        case TopBarGlyph::dice: p = dieShowingFive (b.withSizeKeepingCentre (28.0f, 28.0f)); break;
        case TopBarGlyph::bell: p = bell (b.withSizeKeepingCentre (28.0f, 30.0f)); break;
        case TopBarGlyph::menu: p = threeBars (b.withSizeKeepingCentre (24.0f, 20.0f)); break;
        case TopBarGlyph::power: p = powerSymbol (b.withSizeKeepingCentre (26.0f, 26.0f)); break;
    }
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillPath (p);
}
} // namespace artwork
