#pragma once

#include "editor/PaletteImageDecoder.h"

namespace paletteImageDecoder
{
/** A film strip whose frames are decoded a few at a time, the first time anything reads or
    draws them: opening an editor then costs only the frames it shows, and frames nobody shows
    take no memory. This needs a strip written with a frame index (our artwork generator writes
    one into every strip: it stores the frames in segments that can each be inflated on their
    own); any other PNG is decoded whole at once, as `decode` does. The pixels are the same
    either way, and reading them is safe from any thread. */
juce::Image decodeFilmStrip (const void* data, size_t size, int frames, const Recolour& recolour = {});

/** True for a strip from decodeFilmStrip that decodes its frames as they are read. */
bool decodesOnDemand (const juce::Image& image);
} // namespace paletteImageDecoder
