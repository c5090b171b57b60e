/*
 * Starts other programs with their standard output and error written to files, sets environment
 * variables and makes symbolic links, with one Windows and one POSIX implementation of each
 * function. runProgram waits for the child and returns its exit code, or -1 when the child could
 * not be started or did not exit normally. On POSIX, runProgramWithin forks so that resource
 * limits and ignored signals can be set in the child, and it kills the child after a time-out.
 * runProgramAndSignal sends one signal once the caller reports the child ready. The
 * why…CannotBeMade functions return an empty string when links can be made, and a reason
 * otherwise.
 */
#include "support/SystemCalls.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX // std::min and std::max stay functions
 #endif
 #include <windows.h>
#else
 #include <fcntl.h>
 #include <signal.h>
 #include <spawn.h>
 #include <sys/resource.h>
 #include <sys/wait.h>
 #include <unistd.h>
// POSIX leaves environ for the program to declare. It is passed to posix_spawn so the child gets
// the variables that setEnvironmentVariable has set.
extern char** environ;
#endif

namespace testsupport
{
#if JUCE_WINDOWS
namespace
{
/** One argument quoted the way the C runtime splits a Windows command line: backslashes are
    literal except before a quote, where they and the quote are escaped. */
juce::String quotedArgument (const juce::String& argument)
{
    // An argument without blanks or quotes goes through as it is. An empty one becomes "" so that
    // it is not lost from the command line.
    if (argument.isNotEmpty() && ! argument.containsAnyOf (" \t\n\v\""))
        return argument;

    juce::String quoted ("\"");
    int backslashes = 0;
    for (const auto c : argument)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and one more escapes the quote itself, so a\"b
        // becomes "a\\\"b".
        quoted << juce::String::repeatedString ("\\", c == '"' ? backslashes * 2 + 1 : backslashes);
        backslashes = 0;
        quoted << juce::String::charToString (c);
    }
    return quoted + juce::String::repeatedString ("\\", backslashes * 2) + "\"";
}

HANDLE createInheritableFile (const juce::File& file)
{
    // The handle has to be inheritable, and CreateProcessW below told to inherit handles, for the
    // child to write to it. CREATE_ALWAYS truncates any old file.
    SECURITY_ATTRIBUTES inheritable { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    return CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
} // namespace

void setEnvironmentVariable (const char* name, const juce::String& value)
{
    const juce::String wideName (name);
    // A null value removes the variable from the process environment, which CreateProcessW passes
    // on to children, so an empty value means unset.
    SetEnvironmentVariableW (wideName.toWideCharPointer(), value.isEmpty() ? nullptr : value.toWideCharPointer());
    _putenv_s (name, value.toRawUTF8()); // the C runtime keeps its own copy for getenv
}

int runProgram (const juce::File& program, const juce::StringArray& arguments,
                const juce::File& standardOutput, const juce::File& standardError)
{
    auto commandLine = quotedArgument (program.getFullPathName());
    for (const auto& argument : arguments)
        commandLine << ' ' << quotedArgument (argument);

    const auto out = createInheritableFile (standardOutput);
    const auto err = createInheritableFile (standardError);
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle (STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;

    // CreateProcessW may write into its command line, so it gets a private copy that includes the
    // terminating zero.
    std::vector<wchar_t> writableCommandLine (commandLine.toWideCharPointer(),
                                              commandLine.toWideCharPointer() + commandLine.length() + 1);
    PROCESS_INFORMATION process {};
    const auto started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE
                      && CreateProcessW (nullptr, writableCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                         &startup, &process);
    // The parent's copies are closed whether or not the child started. A started child keeps its
    // own inherited handles.
    for (const auto handle : { out, err })
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);

    if (! started)
        return -1;

    // This stays -1 if the exit code cannot be read. The wait itself has no time limit.
    DWORD exitCode = (DWORD) -1;
    WaitForSingleObject (process.hProcess, INFINITE);
    GetExitCodeProcess (process.hProcess, &exitCode);
    CloseHandle (process.hThread);
    CloseHandle (process.hProcess);
    return (int) exitCode;
}

bool makeFolderLink (const juce::File& target, const juce::File& link)
{
    // Wine 8 reports success and makes nothing, so the link is looked for afterwards.
    const auto reported = CreateSymbolicLinkW (link.getFullPathName().toWideCharPointer(),
                                               target.getFullPathName().toWideCharPointer(),
                                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // GetFileAttributesW does not follow the link, so the reparse-point bit shows that a link
    // really exists at the path, whatever the call reported.
    const auto attributes = GetFileAttributesW (link.getFullPathName().toWideCharPointer());
    return reported != FALSE && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string whyFolderLinksCannotBeMade()
{
    static const std::string reason = []
    {
        // The temporary file's path serves as the link's name. The probe runs once per process,
        // and its answer is kept for every later call.
        juce::TemporaryFile probe;
        const auto target = probe.getFile().getSiblingFile (probe.getFile().getFileName() + "-target");
        target.createDirectory();
        const auto made = makeFolderLink (target, probe.getFile());
        probe.getFile().deleteFile();
        target.deleteRecursively();
        return made ? std::string()
                    : std::string ("this system makes no symbolic links to folders (Wine 8 makes neither "
                                   "symbolic links nor junctions)");
    }();
    return reason;
}

bool makeFileLink (const juce::File& target, const juce::File& link)
{
    // As for folders, Wine 8 reports success and makes nothing.
    const auto reported = CreateSymbolicLinkW (link.getFullPathName().toWideCharPointer(),
                                               target.getFullPathName().toWideCharPointer(),
                                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const auto attributes = GetFileAttributesW (link.getFullPathName().toWideCharPointer());
    return reported != FALSE && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string whyFileLinksCannotBeMade()
{
    static const std::string reason = []
    {
        juce::TemporaryFile probe;
        // The target is never created: a symbolic link may point nowhere, and only the link's own
        // attributes are checked.
        const auto made = makeFileLink (probe.getFile().getSiblingFile (probe.getFile().getFileName() + "-target"), probe.getFile());
        // This removes the link itself.
        DeleteFileW (probe.getFile().getFullPathName().toWideCharPointer());
        return made ? std::string() : std::string ("this system makes no symbolic links to files (Wine 8 makes none)");
    }();
    return reason;
}

#else

void setEnvironmentVariable (const char* name, const juce::String& value)
{
    // An empty value unsets the variable, as on Windows.
    if (value.isEmpty())
        unsetenv (name);
    else
        setenv (name, value.toRawUTF8(), 1);
}

namespace
{
/** The program and its arguments as exec takes them, made before a fork. */
struct ArgumentVector
{
    ArgumentVector (const juce::File& program, const juce::StringArray& arguments)
        : path (program.getFullPathName().toStdString())
    {
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());

        // argv holds pointers into path and texts, so texts is filled completely before any
        // pointer is taken, because a later push_back could move its strings. argv[0] is the
        // program path, and the list ends with a null pointer, as exec requires.
        argv.push_back (const_cast<char*> (path.c_str()));
        for (auto& text : texts)
            argv.push_back (text.data());
        argv.push_back (nullptr);
    }

    std::string path;
    std::vector<std::string> texts;
    std::vector<char*> argv;
};

/** The child's id, or -1 when it could not be started. Between fork and exec the child makes
    only calls a signal handler could (this process has threads), all prepared beforehand. */
pid_t startProgramWithin (const juce::File& program, const juce::StringArray& arguments, const juce::File& standardOutput,
                          const juce::File& standardError, const ChildLimits& limits)
{
    ArgumentVector command (program, arguments);
    const auto outPath = standardOutput.getFullPathName().toStdString();
    const auto errPath = standardError.getFullPathName().toStdString();
    sigset_t nothingBlocked;
    sigemptyset (&nothingBlocked);

    // fork gives -1 on failure, which the caller takes as not started. The parent gets the child's
    // id, and the child gets 0 and goes on below.
    const auto child = fork();
    if (child != 0)
        return child;

    const int out = open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Every failure in the child ends it with 127 through _exit, which skips the exit handlers and
    // stream flushes copied from the parent. runProgramWithin then returns 127, not -1.
    if (out < 0 || err < 0 || dup2 (out, 1) < 0 || dup2 (err, 2) < 0)
        _exit (127);

    // As from a terminal: every signal at its default action and none blocked, then the
    // ignored ones the test asks for.
    struct sigaction action {};
    sigemptyset (&action.sa_mask);
    action.sa_handler = SIG_DFL;
    // Signals whose action cannot be changed, such as SIGKILL, only make sigaction fail, and the
    // result is not checked.
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
        sigaction (signalNumber, &action, nullptr);
    action.sa_handler = SIG_IGN;
    for (const auto signalNumber : limits.ignoredSignals)
        sigaction (signalNumber, &action, nullptr);
    // The mask inherited from the forking thread survives exec, so it is cleared here.
    sigprocmask (SIG_SETMASK, &nothingBlocked, nullptr);

    for (const auto& [resource, value] : limits.resourceLimits)
    {
        // The soft and hard limits get the same value, so the child cannot raise either of them
        // again.
        const rlimit limit { (rlim_t) value, (rlim_t) value };
        if (setrlimit (resource, &limit) != 0)
            _exit (127);
    }

    // execv keeps the current environment. The _exit below runs only if execv fails.
    execv (command.path.c_str(), command.argv.data());
    _exit (127);
}

/** The child's id, or -1 when it could not be started. */
pid_t startProgram (const juce::File& program, const juce::StringArray& arguments,
                    const juce::File& standardOutput, const juce::File& standardError)
{
    ArgumentVector command (program, arguments);
    const auto& path = command.path;
    auto& argv = command.argv;

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    // The child opens its own standard output and error through these actions, truncating any old
    // files.
    posix_spawn_file_actions_addopen (&files, 1, standardOutput.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&files, 2, standardError.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // The program starts with the signals that end a process at their default actions, as from a
    // terminal, whatever this process inherited: a shell without job control starts its
    // background commands with SIGINT and SIGQUIT ignored, and a program that keeps an ignored
    // signal ignored would then outlive a test's SIGINT.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t defaults;
    sigemptyset (&defaults);
    for (const auto signalNumber : { SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE })
        sigaddset (&defaults, signalNumber);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    // posix_spawn returns an error number, not -1, and 0 on success.
    const auto spawned = posix_spawn (&child, path.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&files);
    return spawned == 0 ? child : -1;
}
} // namespace

int runProgram (const juce::File& program, const juce::StringArray& arguments,
                const juce::File& standardOutput, const juce::File& standardError)
{
    const auto child = startProgram (program, arguments, standardOutput, standardError);
    if (child < 0)
        return -1;

    int status = 0;
    // A wait interrupted by a signal is repeated. Any other failure reports -1.
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    // A child ended by a signal also gives -1, which no exit code can be, since exit codes lie in
    // 0..255.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

int runProgramWithin (const juce::File& program, const juce::StringArray& arguments, const juce::File& standardOutput,
                      const juce::File& standardError, const ChildLimits& limits, int timeoutMs)
{
    const auto child = startProgramWithin (program, arguments, standardOutput, standardError, limits);
    if (child < 0)
        return -1;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        int status = 0;
        // WNOHANG returns at once, so the deadline is checked about every 2 ms. A timeoutMs of 500
        // allows at most about 250 rounds before the kill.
        const auto ended = waitpid (child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        if (ended < 0 && errno != EINTR)
            return -1;

        if (juce::Time::getMillisecondCounter() > deadline)
        {
            // The killed child is reaped so it does not linger. A time-out reports -1, the same as
            // a failed start.
            kill (child, SIGKILL);
            while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
            return -1;
        }
        usleep (2000);
    }
}

int runProgramAndSignal (const juce::File& program, const juce::StringArray& arguments, const juce::File& standardOutput,
                         const juce::File& standardError, int signalNumber, const std::function<bool()>& isReady,
                         const ChildLimits& limits)
{
    // The fork path is used only when there is something to set in the child. Otherwise
    // posix_spawn starts it.
    const auto hasLimits = ! limits.resourceLimits.empty() || ! limits.ignoredSignals.empty();
    const auto child = hasLimits ? startProgramWithin (program, arguments, standardOutput, standardError, limits)
                                 : startProgram (program, arguments, standardOutput, standardError);
    if (child < 0)
        return -1;

    for (bool sent = false;;)
    {
        int status = 0;
        const auto ended = waitpid (child, &status, WNOHANG);
        // Returns the number of the signal that ended the child, or 0 when the child exited by
        // itself, whatever its exit code.
        if (ended == child)
            return WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        if (ended < 0 && errno != EINTR)
            return -1;

        // isReady is asked every round until it says yes. The signal goes out at most once, and a
        // failed kill is tried again on the next round. There is no time limit: the loop waits
        // until the child ends.
        if (! sent && isReady())
            sent = kill (child, signalNumber) == 0;
        usleep (2000);
    }
}

bool makeFolderLink (const juce::File& target, const juce::File& link)
{
    // symlink stores the target path as given, without checking that it exists, and the same call
    // serves for files.
    return symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

// An empty reason means links can be made, which is assumed on POSIX.
std::string whyFolderLinksCannotBeMade() { return {}; }

bool makeFileLink (const juce::File& target, const juce::File& link)
{
    return symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

std::string whyFileLinksCannotBeMade() { return {}; }
#endif
} // namespace testsupport
