#pragma once

#include "core/platform/SettingsStore.h"

/** The init preset: the file the processor loads at start, and the preset text it shows
    while no preset file has been loaded. */
namespace initpreset
{
inline const juce::String presetText { "Init" };

inline juce::File file (const SettingsStore& settings)
{
    return juce::File (settings.getPresetsFolder() + "/Init.tvp");
}
} // namespace initpreset
