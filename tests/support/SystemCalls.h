#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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
/** What a child is given beyond what runProgram gives it, set after fork, before exec: resource
    limits (RLIMIT_FSIZE, RLIMIT_STACK…, soft and hard alike) and signals it starts ignoring. */
struct ChildLimits
{
    std::vector<std::pair<int, juce::uint64>> resourceLimits;
    std::vector<int> ignoredSignals;
};

/** Runs the program as runProgram does, within the limits. One that has not exited after
    `timeoutMs` is killed. Returns the exit status; -1 when it could not be started, was ended
    by a signal or ran out of time. */
int runProgramWithin (const juce::File& program, const juce::StringArray& arguments, const juce::File& standardOutput,
                      const juce::File& standardError, const ChildLimits& limits, int timeoutMs);

/** Runs the program as runProgram does (within the limits), and sends it the signal once
    `isReady` (asked every few milliseconds while it runs) says so. Returns the signal that
    ended the program, 0 when it exited, -1 when it could not be started. */
int runProgramAndSignal (const juce::File& program, const juce::StringArray& arguments, const juce::File& standardOutput,
                         const juce::File& standardError, int signalNumber, const std::function<bool()>& isReady,
                         const ChildLimits& limits = {});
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
