#include "TemporaryOutput.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <utility>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX // std::min and std::max stay functions
 #endif
 #include <windows.h>
#else
 #include <csignal>
 #include <unistd.h>
#endif

namespace render
{
namespace
{
// Read by the handler, which may run on any thread at any moment: the path is written whole
// before the flag says it may be used, and the flag is lock-free, as a handler needs.
std::atomic<bool> removalArmed { false };
static_assert (std::atomic<bool>::is_always_lock_free);

#if JUCE_WINDOWS
wchar_t pathToRemove[32768];

BOOL WINAPI removeOnConsoleEvent (DWORD)
{
    // The render thread may still hold the file open: it is opened shared for deletion
    // (platform::openRemovableOutput), so the name goes now or when the process ends.
    if (removalArmed.load())
        DeleteFileW (pathToRemove);
    return FALSE; // on to the default handler, which ends the process
}

bool armRemoval (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto* wide = path.toWideCharPointer();
    const auto length = std::wcslen (wide);
    if (length >= std::size (pathToRemove))
        return false;

    std::wmemcpy (pathToRemove, wide, length + 1);
    removalArmed = true;
    SetConsoleCtrlHandler (removeOnConsoleEvent, TRUE);
    return true;
}

void disarmRemoval()
{
    removalArmed = false;
    SetConsoleCtrlHandler (removeOnConsoleEvent, FALSE);
}
#else
// The signals that end a process unless handled: those a person, a terminal or the system
// sends to stop it, a closed pipe on stderr, and the abort an uncaught exception ends in.
constexpr int endingSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT };
struct sigaction previousActions[std::size (endingSignals)];
bool handlerInstalled[std::size (endingSignals)] = {};
char pathToRemove[4096];

/** A signal the caller chose to ignore (nohup ignores SIGHUP, many shells SIGPIPE) does not end
    the process, so the output needs no removal then, and replacing that choice would let the
    signal end a render the caller meant to keep running. */
bool isIgnored (int signalNumber)
{
    struct sigaction current {};
    return sigaction (signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0
        && current.sa_handler == SIG_IGN;
}

extern "C" void removeThenEnd (int signalNumber)
{
    if (removalArmed.load())
        unlink (pathToRemove);

    // SA_RESETHAND has put the default action back, and the signal waits while this runs: once
    // it returns, the signal ends the process as it would have without us.
    raise (signalNumber);
}

bool armRemoval (const juce::File& file)
{
    const auto fullPath = file.getFullPathName();
    const auto* path = fullPath.toRawUTF8();
    const auto length = std::strlen (path);
    if (length >= sizeof (pathToRemove))
        return false;

    std::memcpy (pathToRemove, path, length + 1);
    removalArmed = true;

    struct sigaction action {};
    action.sa_handler = removeThenEnd;
    action.sa_flags = static_cast<int> (SA_RESETHAND);
    sigemptyset (&action.sa_mask);
    for (size_t i = 0; i < std::size (endingSignals); ++i)
        handlerInstalled[i] = ! isIgnored (endingSignals[i]) && sigaction (endingSignals[i], &action, &previousActions[i]) == 0;
    return true;
}

void disarmRemoval()
{
    removalArmed = false;
    for (size_t i = 0; i < std::size (endingSignals); ++i)
        if (std::exchange (handlerInstalled[i], false))
            sigaction (endingSignals[i], &previousActions[i], nullptr);
}
#endif
} // namespace

TemporaryOutput::TemporaryOutput (const juce::File& target)
    : temporary (target, juce::TemporaryFile::useHiddenFile)
{
    // Armed before the file exists, so that there is no moment it could be left behind.
    ready = armRemoval (temporary.getFile());
}

TemporaryOutput::~TemporaryOutput()
{
    // Removed while the handler still would, then the handler goes.
    temporary.deleteTemporaryFile();
    if (ready)
        disarmRemoval();
}
} // namespace render
