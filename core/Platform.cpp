/*
 * Provides three file-system helpers that differ per platform. They find a documents folder (the
 * shared one on Windows, the user's own elsewhere), tell whether a path is a link, and turn a path
 * into a key that resolves links. The key lets two spellings of one folder compare equal.
 */
#include "core/Platform.h"

#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#else
 #include <cstdlib>
#endif

namespace platform
{
juce::String getAllUsersDocumentsPath()
{
#if JUCE_WINDOWS
    // If the call fails, the result is an empty string; FALSE asks the shell not to create the
    // folder.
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
    // Any reparse point counts, not only symbolic links; if the attributes cannot be read, the
    // answer is false.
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
        // With no buffer, the call returns the length the path needs, so the second call gets that
        // length plus one.
        const auto length = GetFinalPathNameByHandleW (handle, nullptr, 0, FILE_NAME_NORMALIZED);
        if (length > 0)
        {
            std::vector<wchar_t> buffer (length + 1, 0);
            if (GetFinalPathNameByHandleW (handle, buffer.data(), length + 1, FILE_NAME_NORMALIZED) > 0)
                resolved = juce::String (buffer.data());
        }
        CloseHandle (handle);
    }
    // Windows paths compare without case, so the key is lower-cased; if the path cannot be
    // resolved, the name as given is used.
    return (resolved.isNotEmpty() ? resolved : path.getFullPathName()).toLowerCase();
#else
    juce::String resolved;
    // realpath allocates the result when given null, which is why it is freed; a missing path
    // leaves the name unresolved.
    if (auto* real = realpath (path.getFullPathName().toRawUTF8(), nullptr))
    {
        resolved = juce::String::fromUTF8 (real);
        std::free (real);
    }
    return resolved.isNotEmpty() ? resolved : path.getFullPathName();
#endif
}
} // namespace platform
