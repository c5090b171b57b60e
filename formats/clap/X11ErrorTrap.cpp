#include "formats/clap/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace kestrin::clap
{
namespace
{
    // Xlib has one error handler per process, so the trap's state is process-wide too.
    XID trappedWindow = 0;
    XErrorHandler hostHandler = nullptr;
    int keptErrors = 0;
    // A host may call into the editor from inside our own call (a resize it grants at once).
    int depth = 0;

    int keepOrPassOn (Display* display, XErrorEvent* error)
    {
        if (trappedWindow != 0 && error->resourceid == trappedWindow)
        {
            ++keptErrors;
            return 0;
        }

        // The host's own handler, or Xlib's default, which reports the error and exits.
        return hostHandler != nullptr ? hostHandler (display, error) : 0;
    }
} // namespace

X11ErrorTrap::X11ErrorTrap (unsigned long window) noexcept
    : countBefore (keptErrors)
{
    if (depth++ > 0)
        return;

    trappedWindow = window;
    hostHandler = XSetErrorHandler (keepOrPassOn);
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (--depth > 0)
        return;

    XSetErrorHandler (hostHandler);
    trappedWindow = 0;
    hostHandler = nullptr;
}

bool X11ErrorTrap::windowHasFailed() const noexcept
{
    return keptErrors != countBefore;
}
} // namespace kestrin::clap
