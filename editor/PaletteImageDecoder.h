#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Decodes the embedded PNG images. Palette images (all of the editor's) are decoded through
    their colour table: each entry is converted once, optionally recoloured, and the pixels
    are filled from the table, several times faster than a decode that expands every pixel
    first. Other PNGs go through JUCE's loader. Premultiplication and image formats are the
    same as JUCE's loader gives. */
namespace paletteImageDecoder
{
/** Maps an unpremultiplied colour to the colour to show. */
using Recolour = std::function<juce::Colour (juce::Colour)>;

/** A null image when the data is not a readable PNG. */
juce::Image decode (const void* data, size_t size, const Recolour& recolour = {});
} // namespace paletteImageDecoder
