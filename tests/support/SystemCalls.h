#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

// The few system calls the tests need that differ between Windows and POSIX systems.
namespace testsupport
{
/** Sets (or, with an empty value, removes) an environment variable of this process. */
void setEnvironmentVariable (const char* name, const juce::String& value);

/** The exit status of a program run as a child process with these arguments, its output
    streams written to the two files; -1 when it could not be started or did not exit. */
int runProgram (const juce::File& program, const juce::StringArray& arguments,
                const juce::File& standardOutput, const juce::File& standardError);

#if ! JUCE_WINDOWS
/** Runs the program as runProgram does, and sends it the signal once `isReady` (asked every
    few milliseconds while it runs) says so. Returns the signal that ended the program, 0 when it
    exited, -1 when it could not be started. */
int runProgramAndSignal (const juce::File& program, const juce::StringArray& arguments, const juce::File& standardOutput,
                         const juce::File& standardError, int signalNumber, const std::function<bool()>& isReady);
#endif

/** Makes `link` a symbolic link to the folder `target`. */
bool makeFolderLink (const juce::File& target, const juce::File& link);

/** Empty where folder links can be made; otherwise why not, for a test to skip with. */
std::string whyFolderLinksCannotBeMade();

/** Makes `link` a symbolic link to the file `target`, which need not exist. */
bool makeFileLink (const juce::File& target, const juce::File& link);

/** Empty where file links can be made; otherwise why not, for a test to skip with. */
std::string whyFileLinksCannotBeMade();
} // namespace testsupport
