#include "core/Platform.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

namespace platform
{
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
} // namespace platform
