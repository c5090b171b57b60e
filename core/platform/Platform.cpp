#include "core/platform/Platform.h"

#include <vector>
#include <algorithm>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX // std::min and std::max stay functions
 #endif
 #include <windows.h>
 #include <shlobj.h>
#else
 #include <cstdlib>
 #include <cerrno>
 #include <dlfcn.h>
 #include <fcntl.h>
 #include <link.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace platform
{
namespace
{
/** Appends what readSome hands over (bytes read, 0 at the end, negative on an error) until
    the end of the file or one byte past the cap, which tells that the file is longer. */
template <typename ReadSome>
void readCapped (FileStart& start, size_t maxBytes, ReadSome&& readSome)
{
    char chunk[16384];

    for (;;)
    {
        const auto wanted = std::min (sizeof (chunk), maxBytes + 1 - start.bytes.getSize());
        const auto got = readSome (chunk, wanted);

        if (got < 0)
        {
            start = {};
            return;
        }

        if (got == 0)
            return;

        start.bytes.append (chunk, (size_t) got);

        if (start.bytes.getSize() > maxBytes)
        {
            start.bytes.setSize (maxBytes);
            start.hasMore = true;
            return;
        }
    }
}

/** A file this call has just made, open for writing, and closed when it goes. Made only
    where nothing of its name exists, and never through a link: a settings, preset or news
    file sits in a folder other users can write, and a link planted there under the name
    must not make us create or fill a file where it points. */
class NewFile
{
public:
    explicit NewFile (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        if (path.isEmpty())
            return;
#if JUCE_WINDOWS
        // CREATE_NEW fails on any name that exists; the reparse-point flag keeps a link of
        // that name from being followed to create its target.
        handle = CreateFileW (path.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
#else
        // O_EXCL alone already refuses a link, even a dangling one; O_NOFOLLOW says so twice.
        descriptor = open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
#endif
    }

    ~NewFile() { close(); }

    bool isOpen() const
    {
#if JUCE_WINDOWS
        return handle != INVALID_HANDLE_VALUE;
#else
        return descriptor >= 0;
#endif
    }

    /** All the bytes, on the disk before the call returns, so a name that is given this
        file afterwards never names a partly written one after a crash. */
    bool writeAll (const void* data, size_t numBytes)
    {
        if (! isOpen())
            return false;

        const auto* bytes = static_cast<const char*> (data);
#if JUCE_WINDOWS
        while (numBytes > 0)
        {
            DWORD written = 0;
            const auto wanted = (DWORD) std::min (numBytes, (size_t) (1 << 30));
            if (! WriteFile (handle, bytes, wanted, &written, nullptr) || written == 0)
                return false;
            bytes += written;
            numBytes -= written;
        }
        return FlushFileBuffers (handle) != FALSE;
#else
        while (numBytes > 0)
        {
            const auto written = write (descriptor, bytes, numBytes);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes += written;
            numBytes -= (size_t) written;
        }
        return fsync (descriptor) == 0;
#endif
    }

    bool close()
    {
        if (! isOpen())
            return false;
#if JUCE_WINDOWS
        const bool closed = CloseHandle (handle) != FALSE;
        handle = INVALID_HANDLE_VALUE;
#else
        const bool closed = ::close (descriptor) == 0;
        descriptor = -1;
#endif
        return closed;
    }

private:
#if JUCE_WINDOWS
    HANDLE handle = INVALID_HANDLE_VALUE;
#else
    int descriptor = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE (NewFile)
};

/** Gives `to` the file that `from` names, replacing the name itself: a link of that name is
    replaced, not followed, and a folder of that name is never replaced. */
bool moveOver (const juce::File& from, const juce::File& to)
{
#if JUCE_WINDOWS
    // A virus scanner or an indexer may hold the old file open for a moment.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        if (GetLastError() != ERROR_SHARING_VIOLATION && GetLastError() != ERROR_ACCESS_DENIED)
            return false;
        Sleep (100);
    }
    return false;
#else
    return rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
#endif
}

void removeName (const juce::File& file)
{
#if JUCE_WINDOWS
    DeleteFileW (file.getFullPathName().toWideCharPointer());
#else
    unlink (file.getFullPathName().toRawUTF8());
#endif
}

#if ! JUCE_WINDOWS
/** The user dirs file is a few lines; one far longer is not the one xdg-user-dirs writes. */
constexpr size_t maxUserDirsFileBytes = 64 * 1024;

/** The folder that a value of the user dirs format names ("$HOME/Papers", or an absolute
    path, in quotes or not), when it is one that exists. */
juce::File existingFolderNamedBy (juce::String value, const juce::File& home)
{
    value = value.trim().unquoted();
    if (value.contains ("$HOME"))
    {
        if (home == juce::File())
            return {};
        value = value.replace ("$HOME", home.getFullPathName());
    }

    if (! value.startsWithChar ('/'))
        return {};

    const juce::File folder (value);
    return folder.isDirectory() ? folder : juce::File();
}

/** The documents folder that the user dirs file names, read as JUCE reads it: the first line
    that starts with the key and names a folder that exists. The file is read only when it is
    a regular file within the bound: a FIFO there would hold every instance's creation. */
juce::File documentsFolderInUserDirsFile (const juce::File& home)
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto configFolder = configHome.startsWithChar ('/') ? juce::File (configHome) : home.getChildFile (".config");
    const auto start = readStartOfRegularFile (configFolder.getChildFile ("user-dirs.dirs"), maxUserDirsFileBytes);
    const auto* text = static_cast<const char*> (start.bytes.getData());
    const auto numBytes = (int) start.bytes.getSize();
    if (! start.readable || start.hasMore || ! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return {};

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (text, numBytes));
    const juce::String key ("XDG_DOCUMENTS_DIR");
    for (const auto& line : lines)
    {
        const auto entry = line.trimStart();
        if (! entry.startsWith (key) || ! entry.substring (key.length()).trimStart().startsWithChar ('='))
            continue;

        const auto folder = existingFolderNamedBy (entry.fromFirstOccurrenceOf ("=", false, false), home);
        if (folder != juce::File())
            return folder;
    }
    return {};
}

/** The user's documents folder: the one the environment names, else the one the user dirs
    file names, else ~/Documents. */
juce::File linuxDocumentsFolder()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    const auto fromEnvironment = existingFolderNamedBy (juce::SystemStats::getEnvironmentVariable ("XDG_DOCUMENTS_DIR", {}), home);
    if (fromEnvironment != juce::File())
        return fromEnvironment;

    if (home == juce::File())
        return {};

    const auto fromUserDirsFile = documentsFolderInUserDirsFile (home);
    if (fromUserDirsFile != juce::File())
        return fromUserDirsFile;

    return home.getChildFile ("Documents");
}
#endif
} // namespace

juce::String getAllUsersDocumentsPath()
{
#if JUCE_WINDOWS
    wchar_t buffer[MAX_PATH + 256] = {};
    if (SHGetSpecialFolderPathW (nullptr, buffer, CSIDL_COMMON_DOCUMENTS, FALSE))
        return juce::String (buffer);
    return {};
#else
    return linuxDocumentsFolder().getFullPathName();
#endif
}

bool isReparsePoint (const juce::File& path)
{
#if JUCE_WINDOWS
    const auto attributes = GetFileAttributesW (path.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    return path.isSymbolicLink();
#endif
}

juce::String realPathKey (const juce::File& path)
{
#if JUCE_WINDOWS
    // Opening with backup semantics is what lets a handle name a folder.
    const auto handle = CreateFileW (path.getFullPathName().toWideCharPointer(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    juce::String resolved;
    if (handle != INVALID_HANDLE_VALUE)
    {
        const auto length = GetFinalPathNameByHandleW (handle, nullptr, 0, FILE_NAME_NORMALIZED);
        if (length > 0)
        {
            std::vector<wchar_t> buffer (length + 1, 0);
            if (GetFinalPathNameByHandleW (handle, buffer.data(), length + 1, FILE_NAME_NORMALIZED) > 0)
                resolved = juce::String (buffer.data());
        }
        CloseHandle (handle);
    }
    return (resolved.isNotEmpty() ? resolved : path.getFullPathName()).toLowerCase();
#else
    juce::String resolved;
    if (auto* real = realpath (path.getFullPathName().toRawUTF8(), nullptr))
    {
        resolved = juce::String::fromUTF8 (real);
        std::free (real);
    }
    return resolved.isNotEmpty() ? resolved : path.getFullPathName();
#endif
}

bool createNewFile (const juce::File& file)
{
    return NewFile (file).close();
}

bool replaceFileWithData (const juce::File& file, const void* data, size_t numBytes)
{
    if (file.getFullPathName().isEmpty())
        return false;

    // Beside the file, so the rename stays on one file system, and short and of one length,
    // so that any name the folder takes leaves room for it. A name that exists already (left
    // over, or planted) is passed over for another.
    juce::Random random;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = file.getSiblingFile (".ondrel-" + juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16)
                                                    + ".tmp");
        NewFile newFile (temporary);
        if (! newFile.isOpen())
            continue;

        if (newFile.writeAll (data, numBytes) && newFile.close() && moveOver (temporary, file))
            return true;

        newFile.close();
        removeName (temporary);
        return false;
    }
    return false;
}

bool renameReplacing (const juce::File& from, const juce::File& to)
{
    return moveOver (from, to);
}

FileStart readStartOfRegularFile (const juce::File& file, size_t maxBytes)
{
    FileStart start;
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return start;

#if JUCE_WINDOWS
    const auto handle = CreateFileW (path.toWideCharPointer(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return start;

    // A pipe, a console or another device is a handle of another type: never read from it.
    BY_HANDLE_FILE_INFORMATION information {};
    if (GetFileType (handle) == FILE_TYPE_DISK && GetFileInformationByHandle (handle, &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    {
        start.readable = true;
        readCapped (start, maxBytes, [handle] (char* buffer, size_t wanted) -> long long
        {
            DWORD got = 0;
            if (! ReadFile (handle, buffer, (DWORD) wanted, &got, nullptr))
                return -1;
            return (long long) got;
        });
    }

    CloseHandle (handle);
#else
    // Looked at before opening, so that a FIFO or a device is never opened at all...
    struct stat status {};
    if (stat (path.toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return start;

    // ...and checked again on what was opened, in case the path was swapped meanwhile. The
    // open itself never waits for a writer.
    const int descriptor = open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return start;

    if (fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode))
    {
        start.readable = true;
        readCapped (start, maxBytes, [descriptor] (char* buffer, size_t wanted) -> long long
        {
            for (;;)
            {
                const auto got = read (descriptor, buffer, wanted);
                if (got >= 0 || errno != EINTR)
                    return (long long) got;
            }
        });
    }

    close (descriptor);
#endif
    return start;
}

bool keepThisModuleLoaded()
{
#if JUCE_WINDOWS
    // Asked from an address inside this module, so it is the module that holds this code,
    // whatever the host named it; pinned, it stays loaded until the process ends.
    HMODULE module = nullptr;
    return GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               reinterpret_cast<LPCWSTR> (&keepThisModuleLoaded), &module) != 0;
#else
    Dl_info info {};
    link_map* module = nullptr;
    if (dladdr1 (reinterpret_cast<void*> (&keepThisModuleLoaded), &info, reinterpret_cast<void**> (&module), RTLD_DL_LINKMAP) == 0
        || module == nullptr)
        return false;

    // The program itself (an empty name) is never unloaded.
    if (module->l_name == nullptr || module->l_name[0] == '\0')
        return true;

    // Opened again under the name the loader gave it: that finds this very module, never
    // loads another, and marks it never to be unloaded. The handle is kept on purpose.
    return dlopen (module->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
#endif
}
} // namespace platform
