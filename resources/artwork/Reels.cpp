// The two wire spools. Each frame turns the spool by 1/128 of a third of a turn: the spool looks
// the same after a third of a turn, so frames 0-127 (the ones the window shows) loop seamlessly,
// and frame 128 would equal frame 0. Stepping the frame index down turns the spool anticlockwise.

#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
namespace
{
constexpr int symmetry = 3;
constexpr int loopFrames = 128;

float spoolAngle (int frame)
{
    return juce::MathConstants<float>::twoPi / float (symmetry) * float (frame % loopFrames) / float (loopFrames);
}

void paintSpool (juce::Image& image, int frame, float wireFill)
{
    const float size = float (image.getWidth());
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    const float radius = size * 0.494f;
    const float angle = spoolAngle (frame);

    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff202224));
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);

    const float wireRadius = radius * wireFill;
    g.setColour (juce::Colour (0xff8d979e));
    g.fillEllipse (c.x - wireRadius, c.y - wireRadius, wireRadius * 2, wireRadius * 2);

    juce::Path flange;
    flange.addEllipse (c.x - radius, c.y - radius, radius * 2, radius * 2);
    flange.setUsingNonZeroWinding (false);
    for (int i = 0; i < symmetry; ++i)
    {
        juce::Path window;
        window.addRoundedRectangle (-radius * 0.22f, -radius * 0.86f, radius * 0.44f, radius * 0.52f, radius * 0.1f);
        window.applyTransform (juce::AffineTransform::rotation (angle + juce::MathConstants<float>::twoPi * float (i) / float (symmetry))
                                   .translated (c));
        flange.addPath (window);
    }
    g.setColour (juce::Colour (0xffb0b4b8));
    g.fillPath (flange);
    g.setColour (juce::Colour (0xff3a3d40));
    g.fillEllipse (c.x - radius * 0.2f, c.y - radius * 0.2f, radius * 0.4f, radius * 0.4f);
}
} // namespace

void paintLeftReel (juce::Image& image, int frame) { paintSpool (image, frame, 0.8f); }
void paintRightReel (juce::Image& image, int frame) { paintSpool (image, frame, 0.5f); }
} // namespace artwork
