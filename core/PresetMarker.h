#pragma once

#include <juce_core/juce_core.h>

/** The hex text in which preset files are checked for their markers: each of the first 4096
    bytes (zero-padded) as a signed byte widened to 32 bits, in lower-case hex without leading
    zeros. `readable` is false for a missing, empty or unreadable file. */
juce::String presetHexText (const juce::File& file, bool& readable);

/** True when the file is readable and the marker occurs in its hex text. */
bool containsPresetMarker (const juce::File& file, const juce::String& marker);
