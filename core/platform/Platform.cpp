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
 #include <fcntl.h>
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
} // namespace

juce::String getAllUsersDocumentsPath()
{
#if JUCE_WINDOWS
    wchar_t buffer[MAX_PATH + 256] = {};
    if (SHGetSpecialFolderPathW (nullptr, buffer, CSIDL_COMMON_DOCUMENTS, FALSE))
        return juce::String (buffer);
    return {};
#else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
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
} // namespace platform
