#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrin
{
/** A vertical strip of pre-rendered frames, stacked top to bottom, drawn one frame at a time.
    Strips stored at twice the design resolution have an image scale of 2 and are drawn at
    half size. */
struct FilmStrip
{
    juce::Image image;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int imageScale = 1;

    /** A null image leaves the strip empty (no frames). */
    void set (const juce::Image& newImage, int frames);

    bool isEmpty() const noexcept { return numFrames <= 0 || ! image.isValid(); }

    /** The frame that shows a value: the value's position in its range times the last frame
        index, truncated, kept within the strip. */
    int frameIndexFor (double value, double minimum, double rangeLength) const noexcept;

    /** The size in component pixels: a frame divided by the image scale, rounded. */
    juce::Rectangle<int> boundsAt (int x, int y) const noexcept;

    /** Draws one frame at the top-left corner, scaled to the frame size divided by the image
        scale (integer division). */
    void paintFrame (juce::Graphics&, int frameIndex) const;
};
} // namespace kestrin
