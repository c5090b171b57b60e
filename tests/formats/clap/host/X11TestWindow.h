#pragma once

// A top-level X11 window for the gui tests to embed a plug-in editor in, with what a test needs
// to look at its children: their size, whether they are mapped, and their pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace clap_test
{
class X11TestWindow
{
public:
    X11TestWindow (int width, int height);
    ~X11TestWindow();

    bool isOpen() const noexcept { return display != nullptr && window != 0; }
    unsigned long id() const noexcept { return window; }

    /** Waits until the X server has handled every request so far. */
    void sync() const;

    /** Destroys the window (and its children) as a host closing it does. */
    void destroy();

    std::vector<unsigned long> children() const;
    bool isMapped (unsigned long child) const;
    /** Width and height of a window, or 0 x 0 when it is gone. */
    std::pair<int, int> sizeOf (unsigned long child) const;

    /** The window's pixels as 8-bit RGB, row by row; empty when they cannot be read. */
    std::vector<std::uint8_t> capture (unsigned long child, int& width, int& height) const;

    X11TestWindow (const X11TestWindow&) = delete;
    X11TestWindow& operator= (const X11TestWindow&) = delete;

private:
    void* display = nullptr;
    unsigned long window = 0;
};

/** While it lives, every X error in the process reaches it instead of the handler before,
    as with a host whose own handler would report (or abort on) each one. */
class X11ErrorCounter
{
public:
    X11ErrorCounter();
    ~X11ErrorCounter();

    int count() const noexcept;
    /** The error codes and request codes seen, for a failure message. */
    std::string describe() const;

    X11ErrorCounter (const X11ErrorCounter&) = delete;
    X11ErrorCounter& operator= (const X11ErrorCounter&) = delete;

private:
    int (*previous) (void*, void*) = nullptr;
};

/** Creates the atoms that a desktop's window manager would have created (WM_STATE and the
    like) on a bare X server: JUCE looks them up once and, where they are missing, asks the server
    for properties named None, which it answers with errors on any window. */
void createWindowManagerAtoms();

/** Writes 8-bit RGB pixels as a PNG file; false when it cannot. */
bool writePng (const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);
} // namespace clap_test
