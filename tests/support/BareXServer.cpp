#include "support/BareXServer.h"

#include <X11/Xlib.h>

namespace testsupport
{
void prepareBareXServer()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" };
    for (auto* name : names)
        XInternAtom (display, name, False);
    XSync (display, False);

    // Left open: an X server forgets its atoms when its last client leaves.
    static Display* const keptOpen = display;
    (void) keptOpen;
}
} // namespace testsupport
