#include "core/platform/OpenOnDesktop.h"

#include <string>
#include <vector>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX // std::min and std::max stay functions
 #endif
 #include <windows.h>
 #include <shellapi.h>
#else
 #include <cerrno>
 #include <csignal>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
extern char** environ;
#endif

namespace kestrin
{
namespace
{
bool isControlCharacter (juce::juce_wchar c) { return c < 0x20 || c == 0x7f; }

#if ! JUCE_WINDOWS
/** The desktop's opener, which hands a link to the default browser and a folder to the
    file manager. */
constexpr auto desktopOpener = "xdg-open";

/** The program's full path as the search through PATH finds it, or empty. Looked up before
    forking, so the child calls nothing that is unsafe between fork and exec. */
std::string findOnPath (const char* program)
{
    const auto* searchPath = std::getenv ("PATH");
    juce::StringArray folders;
    folders.addTokens (searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin", ":", {});

    for (const auto& folder : folders)
    {
        // An empty entry would mean the current folder, which is the host's business, not ours.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = (folder + "/" + program).toStdString();
        struct stat info {};
        if (stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

/** Runs the program with exactly these arguments, detached from the host: it gets a session
    of its own, no file of the host's but /dev/null on its standard streams, and is handed to
    init at once, so it neither holds the host's devices nor stays behind as its zombie. */
bool startDetached (const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv { const_cast<char*> (program.c_str()) };
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    const auto child = fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        // Only async-signal-safe calls from here on: the host's other threads may hold locks.
        setsid();
        if (fork() == 0)
        {
            sigset_t noSignals;
            sigemptyset (&noSignals);
            sigprocmask (SIG_SETMASK, &noSignals, nullptr);
            signal (SIGPIPE, SIG_DFL);
            signal (SIGCHLD, SIG_DFL);

            const auto nothing = open ("/dev/null", O_RDWR);
            if (nothing >= 0)
                for (const auto stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
                    dup2 (nothing, stream);
            close_range (STDERR_FILENO + 1, ~0u, 0);

            execve (program.c_str(), argv.data(), environ);
            _exit (127);
        }
        _exit (0);
    }

    // The middle process ends at once; a host that reaps its children itself may beat us to it.
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}

bool openWithDesktopOpener (const juce::String& linkOrFolder)
{
    // xdg-open would take a leading dash for an option of its own.
    if (linkOrFolder.isEmpty() || linkOrFolder.startsWithChar ('-'))
        return false;

    const auto opener = findOnPath (desktopOpener);
    return ! opener.empty() && startDetached (opener, { linkOrFolder.toStdString() });
}
#endif
} // namespace

bool isWebLink (const juce::String& link)
{
    const auto text = link.trim();
    const auto scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto rest = text.fromFirstOccurrenceOf ("://", false, false);

    // Inside double quotes a shell still acts on $, ` and \ (and the quote ends the text). No
    // shell sees the link here, but the browser's own launcher may be one, and a news link has
    // no need of them.
    for (const auto c : text)
        if (isControlCharacter (c))
            return false;

    return text.contains ("://") && (scheme == "http" || scheme == "https")
           && rest.isNotEmpty() && ! rest.startsWithChar ('/')
           && ! text.containsAnyOf (" \\\"`$");
}

bool openWebLink (const juce::String& link)
{
    if (! isWebLink (link))
        return false;

#if JUCE_WINDOWS
    const auto result = ShellExecuteW (nullptr, L"open", link.trim().toWideCharPointer(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR> (result) > 32;
#else
    return openWithDesktopOpener (link.trim());
#endif
}

bool showFolderInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

#if JUCE_WINDOWS
    // The shell's folder view takes the path as an item, with no command line in between.
    folder.revealToUser();
    return true;
#else
    return openWithDesktopOpener (folder.getFullPathName());
#endif
}
} // namespace kestrin
