/*
 * Passes the plug-in's requests on to the host record and the extensions it offers.
 * queryExtensions fills the extension pointers once and records the calling thread; until it has
 * run, every extension call does nothing and isMainThread has no thread to compare against. Every
 * method checks both the record or extension and the function pointer it needs before calling, so
 * a host that leaves something out only makes that call do nothing.
 */
#include "formats/clap/HostConnection.h"

namespace kestrin::clap
{
template <typename Extension>
const Extension* HostConnection::extension (const char* id) const noexcept
{
    // A host without get_extension offers no extensions, so each pointer stays null.
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*> (host->get_extension (host, id));
}

void HostConnection::queryExtensions() noexcept
{
    // A default std::thread::id equals no running thread, so before this line the fallback in
    // isMainThread answers false everywhere.
    mainThread = std::this_thread::get_id();
    params = extension<clap_host_params_t> (CLAP_EXT_PARAMS);
    latency = extension<clap_host_latency_t> (CLAP_EXT_LATENCY);
    state = extension<clap_host_state_t> (CLAP_EXT_STATE);
    threadCheck = extension<clap_host_thread_check_t> (CLAP_EXT_THREAD_CHECK);
    timerSupport = extension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    gui = extension<clap_host_gui_t> (CLAP_EXT_GUI);
}

bool HostConnection::isMainThread() const noexcept
{
    // The host's own answer wins when it gives one; the recorded thread is only the fallback.
    if (threadCheck != nullptr && threadCheck->is_main_thread != nullptr)
        return threadCheck->is_main_thread (host);

    // Without the host's word, the main thread is the one that initialised the plug-in.
    return std::this_thread::get_id() == mainThread;
}

void HostConnection::requestRestart() const noexcept
{
    if (host != nullptr && host->request_restart != nullptr)
        host->request_restart (host);
}

void HostConnection::requestCallback() const noexcept
{
    if (host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
}

void HostConnection::requestParameterFlush() const noexcept
{
    if (params != nullptr && params->request_flush != nullptr)
        params->request_flush (host);
}

bool HostConnection::requestGuiResize (std::uint32_t width, std::uint32_t height) const noexcept
{
    // With no extension there is nobody to refuse, so the caller's new size stands.
    if (gui == nullptr || gui->request_resize == nullptr)
        return true;
    return gui->request_resize (host, width, height);
}

bool HostConnection::registerTimer (std::uint32_t periodMs, clap_id& timerId) const noexcept
{
    // hasTimers has already checked both the extension and register_timer, so the short-circuit
    // keeps the call off a null pointer, and timerId is not written when it answers false.
    return hasTimers() && timerSupport->register_timer (host, periodMs, &timerId);
}

void HostConnection::unregisterTimer (clap_id timerId) const noexcept
{
    // Checked on its own, since hasTimers vouches only for register_timer.
    if (timerSupport != nullptr && timerSupport->unregister_timer != nullptr)
        timerSupport->unregister_timer (host, timerId);
}

void HostConnection::latencyChanged() const noexcept
{
    if (latency != nullptr && latency->changed != nullptr)
        latency->changed (host);
}

void HostConnection::rescanParameters (clap_param_rescan_flags flags) const noexcept
{
    if (params != nullptr && params->rescan != nullptr)
        params->rescan (host, flags);
}

void HostConnection::markStateDirty() const noexcept
{
    if (state != nullptr && state->mark_dirty != nullptr)
        state->mark_dirty (host);
}
} // namespace kestrin::clap
