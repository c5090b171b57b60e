#pragma once

namespace kestrin::clap
{
/** While it lives, the X errors about one window of ours (and its drawing) are kept from the
    host: a host may destroy its window, and with it ours, before it destroys our editor, and
    JUCE still draws into ours or destroys it. Every other error goes on to the handler the host
    installed. It counts what it kept, which tells that the window is gone.

    Main thread only. A scope inside another keeps the outer one's window. */
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap (unsigned long window) noexcept;
    ~X11ErrorTrap();

    /** Whether an error about the window has come in so far. Errors come in when JUCE next
        reads its X connection, at the latest at its next round trip. */
    bool windowHasFailed() const noexcept;

    X11ErrorTrap (const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator= (const X11ErrorTrap&) = delete;

private:
    int countBefore = 0;
};
} // namespace kestrin::clap
