#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** Points HOME (and XDG_DOCUMENTS_DIR) at a new empty temporary folder and writes a global
    settings file there that switches the news check off. Called once per test process. */
void useFreshHomeFolder();

/** Deletes the temporary home folder. */
void removeHomeFolder();

/** The temporary home folder and the documents folder inside it. */
juce::File homeFolder();
juce::File documentsFolder();

/** The maker folder inside the documents folder ("Documents/Tervalo"). */
juce::File makerFolder();
} // namespace testsupport
