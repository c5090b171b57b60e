#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** Gives the test process a new empty temporary home folder and resets the maker folder
    (resetMakerFolder). On Linux HOME (and XDG_DOCUMENTS_DIR) point into the temporary home, so
    the documents folder is a fresh one too. On Windows the documents folder is the system's
    all-users Documents folder, which only a throwaway Wine prefix keeps apart from a real one
    (see isRealWindows). Called once per test process. */
void useFreshHomeFolder();

/** Empties the maker folder (settings, presets, news cache) and writes the one file every test
    starts with: a global settings file that switches the news check off. The test program
    calls it before every test (TestMain.cpp), so no test sees what an earlier one in the same
    process left there: a test starts from the same folder whatever ran before it, with any
    shard count or order. False when the folder could not be emptied or set up. */
bool resetMakerFolder();

/** Deletes the temporary home folder (on Windows, the maker folder too). */
void removeHomeFolder();

/** The temporary home folder, and the documents folder that the settings store uses. */
juce::File homeFolder();
juce::File documentsFolder();

/** The maker folder inside the documents folder ("Documents/Tervalo"). */
juce::File makerFolder();

/** True for a Windows program running under Wine. */
bool runsUnderWine();

/** True on Windows outside Wine, where the tests would write into the machine's real
    all-users Documents folder and replace the user's presets and settings. */
bool isRealWindows();
} // namespace testsupport
