// The editor through CLAP: embedded in the host's X11 window, and JUCE's message loop (its
// timers, repaints and X events) run from a timer of the host on the main thread, since the
// host, not JUCE, owns that thread's event loop.

#include "formats/clap/ClapPlugin.h"

#include <cstring>

namespace juce
{
// JUCE's own Linux plug-in code drives the message loop through this function too.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kestrin::clap
{
namespace
{
    // Often enough for smooth repaints and the editor's 55 ms refresh; hosts may stretch it.
    constexpr std::uint32_t messageLoopPeriodMs = 15;

    // A few messages more than usually wait per tick, so a burst never holds up the host.
    constexpr int largestDispatchPerTick = 64;

    bool isX11 (const char* api) noexcept
    {
        return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
    }
} // namespace

void ClapPlugin::startMessageLoop() noexcept
{
    clap_id timerId = CLAP_INVALID_ID;
    if (host.registerTimer (messageLoopPeriodMs, timerId))
        messageLoopTimer = timerId;
}

void ClapPlugin::stopMessageLoop() noexcept
{
    if (messageLoopTimer.has_value())
        host.unregisterTimer (*messageLoopTimer);
    messageLoopTimer.reset();
}

void ClapPlugin::onTimer (clap_id timerId)
{
    if (! messageLoopTimer.has_value() || timerId != *messageLoopTimer)
        return;

    const auto dispatchMessages = []
    {
        for (int i = 0; i < largestDispatchPerTick && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    };

    // The editor draws here, possibly into a window that went with the host's.
    if (editorFrame != nullptr)
        editorFrame->guardWindow (dispatchMessages);
    else
        dispatchMessages();

    // The host's automation reaches an open editor here, on the main thread.
    notifyListenersOfHostChanges();
}

//==============================================================================
bool ClapPlugin::guiIsApiSupported (const char* api, bool isFloating) const noexcept
{
    // What the platform can do. Hosts ask this through a stand-in host that offers no
    // extensions before the real one offers its timers, which create() then checks.
    return isX11 (api) && ! isFloating && processor != nullptr && processor->hasEditor();
}

bool ClapPlugin::guiGetPreferredApi (const char** api, bool* isFloating) const noexcept
{
    if (api == nullptr || isFloating == nullptr || ! guiIsApiSupported (CLAP_WINDOW_API_X11, false))
        return false;

    *api = CLAP_WINDOW_API_X11;
    *isFloating = false;
    return true;
}

bool ClapPlugin::guiCreate (const char* api, bool isFloating)
{
    if (editorFrame != nullptr || ! guiIsApiSupported (api, isFloating))
        return false;

    // Without the host's timers nothing would run the editor's message loop. A loop that
    // failed to start at init gets one more try.
    if (! messageLoopTimer.has_value())
        startMessageLoop();
    if (! messageLoopTimer.has_value())
        return false;

    editorFrame = std::make_unique<ClapEditorFrame> (*processor, [this] (std::uint32_t width, std::uint32_t height)
    {
        return host.requestGuiResize (width, height);
    });

    if (! editorFrame->hasEditor())
    {
        editorFrame.reset();
        return false;
    }

    editorFrame->setScale (guiScale);
    return true;
}

void ClapPlugin::guiDestroy()
{
    editorFrame.reset();
}

bool ClapPlugin::guiSetScale (double scale)
{
    // A scale the frame cannot take is refused before anything is computed from it; the host
    // then keeps working in the editor's own pixels.
    if (! ClapEditorFrame::isUsableScale (scale))
        return false;

    guiScale = scale;
    return editorFrame == nullptr || editorFrame->setScale (scale);
}

bool ClapPlugin::guiGetSize (std::uint32_t* width, std::uint32_t* height) const
{
    if (editorFrame == nullptr || width == nullptr || height == nullptr)
        return false;

    editorFrame->getSize (*width, *height);
    return true;
}

bool ClapPlugin::guiCanResize() const
{
    return editorFrame != nullptr && editorFrame->canResize();
}

bool ClapPlugin::guiGetResizeHints (clap_gui_resize_hints_t* hints) const
{
    return editorFrame != nullptr && hints != nullptr && editorFrame->getResizeHints (*hints);
}

bool ClapPlugin::guiAdjustSize (std::uint32_t* width, std::uint32_t* height) const
{
    return editorFrame != nullptr && width != nullptr && height != nullptr && editorFrame->adjustSize (*width, *height);
}

bool ClapPlugin::guiSetSize (std::uint32_t width, std::uint32_t height)
{
    return editorFrame != nullptr && editorFrame->setSize (width, height);
}

bool ClapPlugin::guiSetParent (const clap_window_t* window)
{
    return editorFrame != nullptr && window != nullptr && isX11 (window->api) && editorFrame->setParent (window->x11);
}

bool ClapPlugin::guiShow (bool shouldBeVisible)
{
    return editorFrame != nullptr && editorFrame->setVisible (shouldBeVisible);
}
} // namespace kestrin::clap
