#pragma once

#include "SignalTools.h"

#include <string>

namespace generator
{
/** Writes integer PCM WAV (16 or 24 bits, one signal per channel, all the same length),
    rounding without dither so the bytes depend on the samples alone. Returns false when the
    file cannot be written. */
bool writeWav (const std::string& path, const std::vector<Signal>& channels, int sampleRate, int bitsPerSample);
} // namespace generator
