#pragma once

#include <cstdint>
#include <thread>

#include "formats/clap/ClapHeaders.h"

namespace kestrin::clap
{
/** The host and the extensions it offers. A host may offer none of them, and an extension may
    leave a function out, so every call checks first and does nothing when it cannot be made. */
class HostConnection
{
public:
    explicit HostConnection (const clap_host_t* hostRecord) noexcept : host (hostRecord) {}

    /** Main thread, from the plug-in's init: asks the host for its extensions (the host's
        callbacks may not be used while the plug-in is being created). */
    void queryExtensions() noexcept;

    bool isMainThread() const noexcept;

    // Any thread.
    void requestRestart() const noexcept;
    void requestCallback() const noexcept;
    /** Not from the audio thread. */
    void requestParameterFlush() const noexcept;

    /** Asks the host to resize the editor's window; false when it refuses. A host without the
        gui extension cannot be asked, and its window is taken to follow. */
    bool requestGuiResize (std::uint32_t width, std::uint32_t height) const noexcept;

    // Main thread.
    bool hasTimers() const noexcept { return timerSupport != nullptr && timerSupport->register_timer != nullptr; }
    bool registerTimer (std::uint32_t periodMs, clap_id& timerId) const noexcept;
    void unregisterTimer (clap_id timerId) const noexcept;
    void latencyChanged() const noexcept;
    void rescanParameters (clap_param_rescan_flags flags) const noexcept;
    void markStateDirty() const noexcept;

    const clap_host_t* const host;

private:
    template <typename Extension>
    const Extension* extension (const char* id) const noexcept;

    const clap_host_params_t* params = nullptr;
    const clap_host_latency_t* latency = nullptr;
    const clap_host_state_t* state = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_timer_support_t* timerSupport = nullptr;
    const clap_host_gui_t* gui = nullptr;
    std::thread::id mainThread;
};
} // namespace kestrin::clap
