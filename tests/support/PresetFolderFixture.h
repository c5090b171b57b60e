#pragma once

#include <juce_core/juce_core.h>

#include "core/platform/SettingsStore.h"
#include "support/TestEnvironment.h"

namespace testsupport
{
/** The presets folder of the temporary home, emptied for a test to fill. */
inline juce::File emptyPresetsFolder()
{
    const juce::File folder (SettingsStore().getPresetsFolder());
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** Writes a small file at a path below the folder ("Factory/X.tvp"), making its folders. The
    browser only lists files, so the content need not be a real preset. */
inline juce::File addFile (const juce::File& folder, const juce::String& relativePath)
{
    const auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Ondrel_SETTINGS/>");
    return file;
}

/** A folder outside the presets folder, emptied, for link targets and stray presets. */
inline juce::File emptyOutsideFolder (const juce::String& name)
{
    const auto folder = homeFolder().getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace testsupport
