#pragma once

#include <juce_core/juce_core.h>

namespace render
{
/** The render's result is written to a hidden file beside the output and moved into place at
    the end, so an output that exists is always whole. The hidden file goes on every way out:
    when this object goes (an error, an exception caught above), and when a signal ends the
    process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, and SIGABRT, in which an uncaught
    exception ends; on Windows Ctrl+C, Ctrl+Break and closing the console). The handler's path
    is prepared beforehand, so it does nothing but remove the file and let the signal end the
    process as it would have. A signal the caller ignores stays ignored (under nohup, SIGHUP),
    and the render goes on. The file is to be written through platform::openRemovableOutput,
    which lets the Windows handler delete it while it is open. One at a time per process. */
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const juce::File& target);
    ~TemporaryOutput();

    /** False when the hidden file's path is too long to prepare for the handler. */
    bool isReady() const noexcept { return ready; }
    const juce::File& getFile() const noexcept { return temporary.getFile(); }

    /** Replaces the output with the hidden file; false when that failed. */
    bool moveIntoPlace() const { return temporary.overwriteTargetFileWithTemporary(); }

    TemporaryOutput (const TemporaryOutput&) = delete;
    TemporaryOutput& operator= (const TemporaryOutput&) = delete;

private:
    juce::TemporaryFile temporary;
    bool ready = false;
};
} // namespace render
