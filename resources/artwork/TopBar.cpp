// The top bar's button glyphs: flat shapes in one colour on a transparent ground.

#include "Artwork.h"
#include "Materials.h"

namespace artwork
{
void paintTopBarGlyph (juce::Image& image, TopBarGlyph motif, juce::Colour colour)
{
    const auto b = image.getBounds().toFloat();
    juce::Graphics g (image);
    g.setColour (colour);
    juce::Path p;
    switch (motif)
    {
        case TopBarGlyph::previous: p.addTriangle (b.getCentreX(), 4, b.getRight() - 10, b.getBottom() - 4, 10, b.getBottom() - 4); break;
        case TopBarGlyph::next: p.addTriangle (10, 4, b.getRight() - 10, 4, b.getCentreX(), b.getBottom() - 4); break;
        default: p.addRoundedRectangle (b.reduced (8.0f), 4.0f); break;
    }
    g.fillPath (p);
}
} // namespace artwork
