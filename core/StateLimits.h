#pragma once

#include <cstddef>

/** How much outside text the plug-in reads as a state or a preset. A saved preset or state is
    about 2 KB; a file or text far beyond that is not ours, and parsing it would only cost the
    calling thread time and memory. The render tool judges the states it hands the plug-in by
    the same caps, so that it never hands on what the plug-in would refuse. */
namespace stateLimits
{
/** The text of a state a host hands over (inside JUCE's binary wrapping) or a pasted state. */
inline constexpr size_t maxStateTextBytes = (size_t) 1 << 20;

/** A preset file, read whole. */
inline constexpr size_t maxPresetFileBytes = (size_t) 1 << 20;
} // namespace stateLimits
