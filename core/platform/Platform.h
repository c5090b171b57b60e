#pragma once

#include <juce_core/juce_core.h>

/** The few calls that differ between the product's Windows home and the Linux build.
    Everything else goes through JUCE. */
namespace platform
{
/** The all-users Documents folder. On Windows the shell's common documents folder; on Linux
    the user's documents folder (JUCE's own "common documents" is /opt there, which no user
    can write): the existing folder that XDG_DOCUMENTS_DIR names, else the one the XDG user
    dirs file names (read only when it is a regular file of a few kilobytes, so a FIFO in its
    place never holds the caller), else ~/Documents. Returns an empty path when the system
    gives none. */
juce::String getAllUsersDocumentsPath();

/** True when the path is a reparse point on Windows (symbolic link or junction), or a
    symbolic link elsewhere. */
bool isReparsePoint (const juce::File& path);

/** A text that is the same for two paths exactly when they reach the same folder or file:
    the path with every link, "." and ".." resolved (on Windows also in one letter case, as
    the file system compares names). A path that cannot be resolved gives its own full path. */
juce::String realPathKey (const juce::File& path);

/** Creates an empty file only when nothing of that name exists, exclusively and without
    following a link: a link of that name, even one whose target is missing, is left as it is
    and nothing is made where it points. True when this call made the file. */
bool createNewFile (const juce::File& file);

/** Gives the name these bytes: they go into a new file beside it (made as createNewFile
    makes one), which then takes the name. Whatever had the name, a link included, is
    replaced, never written through, and a reader sees the old bytes or the new, never a
    part. False, with the name untouched, when any step fails. */
bool replaceFileWithData (const juce::File& file, const void* data, size_t numBytes);

/** Gives `to` what `from` names, in one rename on the same file system: whatever had the
    name `to`, a link included, is replaced (a folder never is), and a link named `from` moves
    itself, never its target. Nothing is copied or opened, so a FIFO moves like a file. */
bool renameReplacing (const juce::File& from, const juce::File& to);

/** The start of a file, as readStartOfRegularFile found it. */
struct FileStart
{
    bool readable = false;      // a regular file that opened and read without an error
    juce::MemoryBlock bytes;    // at most the number of bytes asked for
    bool hasMore = false;       // the file holds more bytes than were read
};

/** Reads at most maxBytes from the start of a file, and only from a regular file: a FIFO, a
    device or a folder in its place is never read, and opening the file never waits for
    another process. The cap holds whatever size the file reports or turns into while it is
    read. */
FileStart readStartOfRegularFile (const juce::File& file, size_t maxBytes);

/** Keeps the module that holds our code (the plug-in's shared library or DLL, or the program
    it is built into) loaded until the process ends, whatever the host unloads. A thread that
    may outlive everything else of ours calls it first, so its code is never unmapped under it.
    False when the system would not pin it. */
bool keepThisModuleLoaded();
} // namespace platform
