#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace platform
{
/** Opens a file for writing from its start (made, or emptied when it exists) such that it can
    be deleted while it is open, from anywhere in the process: a console handler that removes an
    unfinished output, for one. On Windows the file is shared for deletion, which JUCE's
    FileOutputStream does not allow (it shares reading only, so DeleteFile fails while it is
    open); the name goes at once or when the last handle closes, at the latest when the process
    ends. Elsewhere a file can always be unlinked while open. Null when the file cannot be opened. */
std::unique_ptr<juce::OutputStream> openRemovableOutput (const juce::File& file);

/** Flushes what a stream from openRemovableOutput still holds and closes it. False when a
    write, seek or flush since it was opened failed without saying so: JUCE's FileOutputStream
    keeps a failure at a flush (the last one, as it closes, included) to itself. */
bool closeRemovableOutput (std::unique_ptr<juce::OutputStream> stream);

/** True when what the name reaches, through links, is neither a regular file nor a folder: a
    FIFO, a device or a socket. An output renamed into such a place would put a file where the
    system keeps, say, its null device. False on Windows, whose folders hold no such names. */
bool isSpecialFile (const juce::File& file);
} // namespace platform
