#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace render
{
/** The render's result is written to a hidden file beside the output and moved into place at
    the end, so an output that exists is always whole. The hidden file has a short name of its
    own (.ondrel-render-XXXXXX, made only where no such name exists), so any output name the
    folder takes leaves room for it. It goes on every way out: when this object goes (an error,
    an exception caught above), and when a signal whose default action ends the process ends
    it (from a person, a terminal, a timer, a closed pipe, a CPU or file size limit, and
    SIGABRT, in which an uncaught exception ends; on Windows Ctrl+C, Ctrl+Break and closing the
    console). The handler's path is prepared beforehand, so it does nothing but remove the file
    and let the signal end the process as it would have. A signal that is not at its default
    action keeps the one it has: one the caller ignores stays ignored (under nohup, SIGHUP), and
    the render goes on. The file is written through platform::openRemovableOutput, which lets
    the Windows handler delete it while it is open. One at a time per process. */
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const juce::File& target);
    ~TemporaryOutput();

    /** A stream to the hidden file for a writer to own, or null when it cannot be opened (or
        was not made, or its path is too long to prepare for the handler). It only passes bytes
        on: the file itself stays open here until finishWriting(). */
    std::unique_ptr<juce::OutputStream> openStream();

    /** Flushes and closes the hidden file. True only when every byte written reached it: a
        write, seek or flush that failed (a full disk, a file size limit), even the last flush
        a writer makes as it goes, makes it false. Call once the writer has gone. */
    bool finishWriting();

    /** Replaces the output with the hidden file; false when that failed, or when the output's
        name now reaches something that is not a regular file, which is never replaced. */
    bool moveIntoPlace() const;

    TemporaryOutput (const TemporaryOutput&) = delete;
    TemporaryOutput& operator= (const TemporaryOutput&) = delete;

private:
    const juce::File target;
    juce::File hidden;
    bool armed = false;
    bool ready = false;
    std::unique_ptr<juce::OutputStream> file;
    bool writeFailed = false;
    juce::int64 endWritten = 0;
};
} // namespace render
