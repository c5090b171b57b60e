/*
 * Holds a vertical strip image with its frame geometry. It maps a value to a frame index and draws
 * that frame, sized by dividing by imageScale (at least 1).
 */
#include "editor/FilmStrip.h"

#include <cmath>

namespace kestrin
{
void FilmStrip::set (const juce::Image& newImage, int frames)
{
    image = newImage;
    if (image.isValid() && frames > 0)
    {
        numFrames = frames;
        // The frame height uses integer division, so leftover rows are never drawn. For example, a
        // height of 1000 with 3 frames gives 333 rows per frame.
        frameHeight = image.getHeight() / frames;
        frameWidth = image.getWidth();
    }
    else
    {
        // The old width and height are left in place, but isEmpty reports true, so nothing is
        // drawn.
        numFrames = 0;
    }
}

int FilmStrip::frameIndexFor (double value, double minimum, double rangeLength) const noexcept
{
    if (numFrames <= 0 || ! (rangeLength > 0.0))
        return 0;

    // For example, a value of 0.5 in a range from 0 with length 1, on a 129-frame strip, gives 0.5
    // × 128 = frame 64.
    const auto position = (value - minimum) / rangeLength * (double) (numFrames - 1);
    // The negated test catches negative positions and NaN alike, both giving frame 0.
    if (! (position > 0.0))
        return 0;
    return juce::jmin (numFrames - 1, (int) position);
}

juce::Rectangle<int> FilmStrip::boundsAt (int x, int y) const noexcept
{
    const auto scale = (float) juce::jmax (1, imageScale);
    return { x, y, (int) std::round ((float) frameWidth / scale), (int) std::round ((float) frameHeight / scale) };
}

void FilmStrip::paintFrame (juce::Graphics& g, int frameIndex) const
{
    if (isEmpty() || frameWidth <= 0 || frameHeight <= 0)
        return;

    const auto scale = juce::jmax (1, imageScale);
    const auto width = frameWidth / scale;
    const auto height = frameHeight / scale;

    const juce::Graphics::ScopedSaveState saved (g);
    // An empty clip means nothing would be visible, so drawing stops here.
    if (! g.reduceClipRegion (0, 0, width, height))
        return;

    const auto frame = image.getClippedImage ({ 0, frameIndex * frameHeight, frameWidth, frameHeight });
    g.drawImageTransformed (frame, juce::AffineTransform::scale ((float) width / (float) frameWidth,
                                                                 (float) height / (float) frameHeight));
}
} // namespace kestrin
