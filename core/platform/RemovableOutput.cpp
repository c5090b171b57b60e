#include "core/platform/RemovableOutput.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX // std::min and std::max stay functions
 #endif
 #include <windows.h>
#else
 #include <sys/stat.h>
#endif

#include <algorithm>

namespace platform
{
#if JUCE_WINDOWS
namespace
{
/** A file written straight through WriteFile, opened with FILE_SHARE_DELETE. */
class DeletableFileStream final : public juce::OutputStream
{
public:
    explicit DeletableFileStream (HANDLE openFile) : handle (openFile) {}
    ~DeletableFileStream() override { CloseHandle (handle); }

    void flush() override {} // nothing is held back: every write goes to the system at once

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        LARGE_INTEGER distance {};
        distance.QuadPart = newPosition;
        if (SetFilePointerEx (handle, distance, nullptr, FILE_BEGIN) == 0)
            return false;
        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        const auto* bytes = static_cast<const char*> (data);
        while (numBytes > 0)
        {
            const auto chunk = (DWORD) std::min (numBytes, (size_t) 1 << 30);
            DWORD written = 0;
            if (WriteFile (handle, bytes, chunk, &written, nullptr) == 0 || written == 0)
                return false;
            bytes += written;
            numBytes -= written;
            position += written;
        }
        return true;
    }

private:
    HANDLE handle;
    juce::int64 position = 0;
};
} // namespace

std::unique_ptr<juce::OutputStream> openRemovableOutput (const juce::File& file)
{
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<DeletableFileStream> (handle);
}

bool closeRemovableOutput (std::unique_ptr<juce::OutputStream> stream)
{
    // Nothing is held back, and every write and seek has said whether it failed.
    return stream != nullptr;
}

bool isSpecialFile (const juce::File&)
{
    return false;
}
#else
std::unique_ptr<juce::OutputStream> openRemovableOutput (const juce::File& file)
{
    // JUCE's stream writes on from the end of a file that exists, so it is emptied first.
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
        return nullptr;
    return stream;
}

bool closeRemovableOutput (std::unique_ptr<juce::OutputStream> stream)
{
    auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream.get());
    if (fileStream == nullptr)
        return false;

    // A flush that fails to write sets the status; one that writes only part of what it holds
    // (a full disk, a file size limit) does not, which the caller's count of bytes shows.
    fileStream->flush();
    return fileStream->getStatus().wasOk();
}

bool isSpecialFile (const juce::File& file)
{
    struct stat status {};
    return stat (file.getFullPathName().toRawUTF8(), &status) == 0 && ! S_ISREG (status.st_mode) && ! S_ISDIR (status.st_mode);
}
#endif
} // namespace platform
