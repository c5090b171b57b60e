/*
 * Gives the gui tests one Xlib connection with a black top-level window, so they can find its
 * child windows, read their size, mapping and pixels, and write captured pixels to a PNG file with
 * zlib. The constructor installs a handler that ignores every X error for the whole process.
 * X11ErrorCounter swaps in a counting handler and restores the previous one when it goes,
 * recording error and request codes in one vector at file scope. Because of that, a window built
 * while a counter lives replaces the counting handler, so build the window first. capture yields
 * the row-by-row RGB bytes that writePng expects.
 */
#include "X11TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <array>
#include <cstdio>

namespace clap_test
{
namespace
{
    Display* asDisplay (void* display) { return static_cast<Display*> (display); }

    // A child that goes away between two requests must not end the test program.
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }

    // Shared by every X11ErrorCounter: each new counter clears it, so two counters alive at once
    // see one list.
    std::vector<std::pair<int, int>> countedErrors;

    int countError (Display*, XErrorEvent* error)
    {
        countedErrors.emplace_back (error->error_code, error->request_code);
        return 0;
    }
} // namespace

X11ErrorCounter::X11ErrorCounter()
{
    countedErrors.clear();
    // XSetErrorHandler returns the handler it replaces. It is kept as a plain function pointer so
    // the header needs no Xlib types, and it is cast back in the destructor.
    previous = reinterpret_cast<int (*) (void*, void*)> (XSetErrorHandler (countError));
}

X11ErrorCounter::~X11ErrorCounter()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
}

int X11ErrorCounter::count() const noexcept
{
    return static_cast<int> (countedErrors.size());
}

std::string X11ErrorCounter::describe() const
{
    std::string text;
    for (const auto& [errorCode, requestCode] : countedErrors)
        text += "error " + std::to_string (errorCode) + " on request " + std::to_string (requestCode) + "\n";
    return text;
}

void createWindowManagerAtoms()
{
    // Atoms live until the server resets, which a bare server does when its last client
    // leaves: this connection stays open for the whole test program.
    static Display* const keeper = XOpenDisplay (nullptr);
    if (keeper == nullptr)
        return;

    // With only_if_exists False, XInternAtom creates each name that does not yet exist. The XSync
    // then makes sure the server has made all of them before any plug-in looks them up.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WM_USER_TIME" })
        XInternAtom (keeper, name, False);
    XSync (keeper, False);
}

void X11TestWindow::destroy()
{
    if (display == nullptr || window == 0)
        return;

    // The XSync lets the server finish destroying the window and its children before the test
    // queries them. Clearing window makes isOpen false and stops the destructor from destroying
    // the window again, while the display stays open until the destructor.
    XDestroyWindow (asDisplay (display), window);
    XSync (asDisplay (display), False);
    window = 0;
}

X11TestWindow::X11TestWindow (int width, int height)
{
    // Installed for the whole process and never restored, so errors stay silent after the window
    // is gone.
    XSetErrorHandler (ignoreErrors);
    auto* x = XOpenDisplay (nullptr);
    // With no reachable X server the object stays not open, and every query then gives an empty,
    // false or 0 x 0 result.
    if (x == nullptr)
        return;

    display = x;
    const auto screen = DefaultScreen (x);
    window = XCreateSimpleWindow (x, RootWindow (x, screen), 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), 0,
                                  BlackPixel (x, screen), BlackPixel (x, screen));
    XMapWindow (x, window);
    // Returns only after the server has handled the create and map requests.
    XSync (x, False);
}

X11TestWindow::~X11TestWindow()
{
    if (display == nullptr)
        return;

    if (window != 0)
        XDestroyWindow (asDisplay (display), window);
    XCloseDisplay (asDisplay (display));
}

void X11TestWindow::sync() const
{
    if (display != nullptr)
        XSync (asDisplay (display), False);
}

std::vector<unsigned long> X11TestWindow::children() const
{
    std::vector<unsigned long> result;
    if (! isOpen())
        return result;

    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    // XQueryTree returns nonzero on success and lists only direct children. The list can be null
    // when there are none, hence the check before XFree.
    if (XQueryTree (asDisplay (display), window, &root, &parent, &list, &count) != 0)
    {
        result.assign (list, list + count);
        if (list != nullptr)
            XFree (list);
    }
    return result;
}

bool X11TestWindow::isMapped (unsigned long child) const
{
    XWindowAttributes attributes {};
    // IsViewable needs the child and all its ancestors mapped, so a mapped child of an unmapped
    // parent reads false.
    return isOpen() && XGetWindowAttributes (asDisplay (display), child, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::pair<int, int> X11TestWindow::sizeOf (unsigned long child) const
{
    XWindowAttributes attributes {};
    // A vanished window makes XGetWindowAttributes fail with an X error; while an X11ErrorCounter
    // lives, that error is counted.
    if (! isOpen() || XGetWindowAttributes (asDisplay (display), child, &attributes) == 0)
        return { 0, 0 };
    return { attributes.width, attributes.height };
}

std::vector<std::uint8_t> X11TestWindow::capture (unsigned long child, int& width, int& height) const
{
    const auto size = sizeOf (child);
    width = size.first;
    height = size.second;
    if (width <= 0 || height <= 0)
        return {};

    auto* image = XGetImage (asDisplay (display), child, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    std::vector<std::uint8_t> rgb;
    rgb.reserve (static_cast<size_t> (width * height * 3));
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            // The shifts fit masks of 0xff0000, 0xff00 and 0xff: pixel 0x336699 gives red 0x33,
            // green 0x66 and blue 0x99.
            rgb.push_back (static_cast<std::uint8_t> ((pixel & image->red_mask) >> 16));
            rgb.push_back (static_cast<std::uint8_t> ((pixel & image->green_mask) >> 8));
            rgb.push_back (static_cast<std::uint8_t> (pixel & image->blue_mask));
        }
    }
    XDestroyImage (image);
    return rgb;
}

//==============================================================================
namespace
{
    void appendBigEndian (std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        // Most significant byte first: 13 becomes 00 00 00 0d.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back (static_cast<std::uint8_t> (value >> shift));
    }

    void appendChunk (std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
    {
        appendBigEndian (out, static_cast<std::uint32_t> (data.size()));
        // The PNG chunk CRC covers the type and data but not the length, so it starts after the
        // length bytes.
        const auto start = out.size();
        out.insert (out.end(), type, type + 4);
        out.insert (out.end(), data.begin(), data.end());
        const auto crc = crc32 (0, out.data() + start, static_cast<uInt> (out.size() - start));
        appendBigEndian (out, static_cast<std::uint32_t> (crc));
    }
} // namespace

bool writePng (const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height)
{
    // For example, a 2 x 2 image needs exactly 12 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t> (width * height * 3))
        return false;

    // Every row starts with filter type 0.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y)
    {
        // A 2-pixel row becomes 7 bytes: the filter byte and then 6 colour bytes.
        rows.push_back (0);
        const auto* row = rgb.data() + static_cast<size_t> (y * width * 3);
        rows.insert (rows.end(), row, row + width * 3);
    }

    auto compressedSize = compressBound (static_cast<uLong> (rows.size()));
    std::vector<std::uint8_t> compressed (compressedSize);
    // compress writes the zlib stream that an IDAT chunk holds, and it shrinks compressedSize to
    // the bytes actually used.
    if (compress (compressed.data(), &compressedSize, rows.data(), static_cast<uLong> (rows.size())) != Z_OK)
        return false;
    compressed.resize (compressedSize);

    std::vector<std::uint8_t> header;
    appendBigEndian (header, static_cast<std::uint32_t> (width));
    appendBigEndian (header, static_cast<std::uint32_t> (height));
    header.insert (header.end(), { 8, 2, 0, 0, 0 }); // 8 bits, RGB

    std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    appendChunk (png, "IHDR", header);
    appendChunk (png, "IDAT", compressed);
    appendChunk (png, "IEND", {});

    auto* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const auto written = std::fwrite (png.data(), 1, png.size(), file);
    std::fclose (file);
    // True only when every byte reached the file.
    return written == png.size();
}
} // namespace clap_test
