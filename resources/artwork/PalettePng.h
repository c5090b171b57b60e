#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace artwork
{
/** One colour of a palette, straight (not premultiplied) alpha. */
struct PaletteColour
{
    std::uint8_t red, green, blue, alpha;
};

/** An image reduced to at most 256 colours: one index per pixel, row by row. */
struct IndexedImage
{
    int width = 0, height = 0;
    std::vector<PaletteColour> palette;
    std::vector<std::uint8_t> indices;
};

/** Reduces an ARGB image to at most maxColours (up to 256) colours. Median cut on the premultiplied colours,
    then a few k-means passes; no dithering, because dithered pixels compress badly and the
    artwork carries its own fine noise. The result depends only on the pixels. */
IndexedImage quantise (const juce::Image& image, int maxColours = 256);

/** The private chunk of a film strip's PNG that says where each segment of frames starts: the
    frame count, the frames per segment, then for every segment the offset of its first byte
    in the zlib stream of the IDAT chunks (all big-endian 32-bit). Ancillary, so every PNG
    reader may skip it. */
constexpr auto frameIndexChunk = "frIX";

/** Encodes an indexed image as a palette PNG (bit depth 1, 2, 4 or 8 by palette size, tRNS
    only when some colour is not opaque). Writes no time stamp or text chunk, so the same
    pixels always give the same bytes. A film strip of several frames is written in segments
    of whole frames that can each be decoded on their own: the compressor is flushed fully
    after every segment, the first row of a segment does not refer to the row above, and a
    frame index chunk (above) says where each segment starts. */
std::vector<std::uint8_t> encodePalettePng (const IndexedImage& image, int frames = 1);
} // namespace artwork
