// The window background at twice the design size: the recorder's cabinet and panels.

#include "Artwork.h"
#include "Materials.h"

namespace artwork
{
void paintBackground (juce::Image& image, int)
{
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1c1714));
    g.addTransform (juce::AffineTransform::scale (2.0f));
    g.setColour (juce::Colour (0xff0d0b0a));
    g.fillRect (0, 0, 950, 46);
    g.setColour (juce::Colour (0xff34373a));
    g.fillRoundedRectangle (8, 54, 232, 607, 6);
    g.fillRoundedRectangle (244, 54, 464, 446, 6);
    g.fillRoundedRectangle (244, 506, 464, 155, 6);
    g.fillRoundedRectangle (712, 54, 230, 455, 6);
    g.fillRoundedRectangle (712, 515, 230, 146, 6);
}
} // namespace artwork
