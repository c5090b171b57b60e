#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace benchmarks
{
/** Points HOME and the documents folder at a temporary home for as long as it lives, so a
    benchmark's settings and presets never touch the user's own. */
struct TemporaryHome
{
    TemporaryHome()
    {
        home.createDirectory();
        documents.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DOCUMENTS_DIR", documents.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        restore ("HOME", oldHome);
        restore ("XDG_DOCUMENTS_DIR", oldDocuments);
        home.deleteRecursively();
    }

    static void restore (const char* name, const juce::String& value)
    {
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    }

    const juce::String oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::String oldDocuments = juce::SystemStats::getEnvironmentVariable ("XDG_DOCUMENTS_DIR", {});
    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ondrel-bench-home", {}, false);
    const juce::File documents = home.getChildFile ("Documents");
};
} // namespace benchmarks
