#include "TemporaryOutput.h"

#include "core/platform/Platform.h"
#include "core/platform/RemovableOutput.h"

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
// The signals whose default action ends the process: those a person, a terminal or another
// program sends to stop it or to say something it does not handle, timers, a closed pipe on
// stderr, the CPU time and file size limits, and the abort an uncaught exception ends in.
// The real-time signals, whose default also ends it, follow from SIGRTMIN on. Left out are
// the faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE) and SIGTRAP, raised by the instruction that
// caused them: there the process is in no state to be trusted, and a debugger wants them as
// they are.
constexpr int endingSignals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS,
   #if JUCE_LINUX // elsewhere missing, or ignored by default (SIGIO on BSD)
    SIGPOLL, SIGPWR,
    #ifdef SIGSTKFLT
    SIGSTKFLT,
    #endif
   #endif
};
constexpr int mostRealTimeSignals = 64;
constexpr size_t handledSignalsCapacity = std::size (endingSignals) + mostRealTimeSignals;
int handledSignals[handledSignalsCapacity] = {};
size_t handledSignalsCount = 0;
struct sigaction previousActions[handledSignalsCapacity];
bool handlerInstalled[handledSignalsCapacity] = {};
char pathToRemove[4096];

void listHandledSignals()
{
    handledSignalsCount = 0;
    for (const auto signalNumber : endingSignals)
        handledSignals[handledSignalsCount++] = signalNumber;
   #ifdef SIGRTMIN
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX && handledSignalsCount < handledSignalsCapacity; ++signalNumber)
        handledSignals[handledSignalsCount++] = signalNumber;
   #endif
}

/** Only a signal at its default action ends the process. One the caller chose to ignore
    (nohup ignores SIGHUP, many shells SIGPIPE) or that something in the process handles does
    not, so the output needs no removal then, and replacing that choice would let the signal
    end a render the caller meant to keep running. */
bool isAtDefaultAction (int signalNumber)
{
    struct sigaction current {};
    return sigaction (signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0
        && current.sa_handler == SIG_DFL;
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
    listHandledSignals();
    for (size_t i = 0; i < handledSignalsCount; ++i)
        handlerInstalled[i] = isAtDefaultAction (handledSignals[i]) && sigaction (handledSignals[i], &action, &previousActions[i]) == 0;
    return true;
}

void disarmRemoval()
{
    removalArmed = false;
    for (size_t i = 0; i < handledSignalsCount; ++i)
        if (std::exchange (handlerInstalled[i], false))
            sigaction (handledSignals[i], &previousActions[i], nullptr);
}
#endif

/** A hidden name beside the output that nothing has yet. Short and of one length, so that any
    name the output's folder takes leaves room for it. */
juce::File unusedHiddenSibling (const juce::File& target)
{
    static constexpr char nameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int randomCharacters = 6;
    juce::Random random;
    juce::File candidate;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::String name (".ondrel-render-");
        for (int i = 0; i < randomCharacters; ++i)
            name << nameCharacters[random.nextInt ((int) std::size (nameCharacters) - 1)];
        candidate = target.getSiblingFile (name);
        if (! candidate.exists() && ! candidate.isSymbolicLink())
            break;
    }
    return candidate;
}

/** A stream that passes everything on to the hidden file and keeps count for finishWriting():
    whether any write or seek failed, and how far into the file the bytes reach. */
class PassingStream final : public juce::OutputStream
{
public:
    PassingStream (juce::OutputStream& fileToWrite, bool& anyFailure, juce::int64& endOfBytes)
        : file (fileToWrite), failed (anyFailure), end (endOfBytes)
    {
    }

    void flush() override { file.flush(); }
    juce::int64 getPosition() override { return file.getPosition(); }
    bool setPosition (juce::int64 position) override { return noted (file.setPosition (position)); }

    bool write (const void* data, size_t numBytes) override
    {
        const auto written = noted (file.write (data, numBytes));
        end = juce::jmax (end, file.getPosition());
        return written;
    }

private:
    bool noted (bool succeeded)
    {
        failed = failed || ! succeeded;
        return succeeded;
    }

    juce::OutputStream& file;
    bool& failed;
    juce::int64& end;
};
} // namespace

TemporaryOutput::TemporaryOutput (const juce::File& output)
    : target (output), hidden (unusedHiddenSibling (output))
{
    // Armed before the file is made, so that there is no moment it could be left behind. It
    // is made only where nothing of its name exists: whatever took the name meanwhile is
    // someone else's, and stays.
    armed = armRemoval (hidden);
    ready = armed && platform::createNewFile (hidden);
    if (! ready)
    {
        if (armed)
            disarmRemoval();
        armed = false;
        hidden = juce::File();
    }
}

TemporaryOutput::~TemporaryOutput()
{
    // Closed and removed while the handler still would, then the handler goes.
    file.reset();
    if (ready)
        hidden.deleteFile();
    if (armed)
        disarmRemoval();
}

std::unique_ptr<juce::OutputStream> TemporaryOutput::openStream()
{
    if (! ready || file != nullptr)
        return nullptr;

    file = platform::openRemovableOutput (hidden);
    if (file == nullptr)
        return nullptr;
    return std::make_unique<PassingStream> (*file, writeFailed, endWritten);
}

bool TemporaryOutput::finishWriting()
{
    const auto closedWhole = platform::closeRemovableOutput (std::move (file));
    // A flush that wrote part of what it held leaves the file shorter than the bytes written.
    return closedWhole && ! writeFailed && hidden.getSize() == endWritten;
}

bool TemporaryOutput::moveIntoPlace() const
{
    if (! ready || platform::isSpecialFile (target))
        return false;

    // A few attempts, as a file another program (a virus scanner) has open may refuse a moment.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (hidden.replaceFileIn (target))
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}
} // namespace render
