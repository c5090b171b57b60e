#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
/** Writes composed views of the window and sheets of frames into previewFolder. */
void writePreviews (const juce::File& imageFolder, const juce::File& previewFolder);
} // namespace artwork
