// The extensions the plug-in offers, as the C records a host asks for by id. Each call only
// finds the instance and hands over; nothing may leave a call as an exception.

#include "formats/clap/ClapPlugin.h"
#include "formats/clap/GuardedCall.h"

#include <cstring>

namespace kestrin::clap
{
namespace
{
    // Every extension call below goes through here to get from the C handle the host passes back
    // to its ClapPlugin, so no record needs to hold a per-instance pointer.
    ClapPlugin& instance (const clap_plugin_t* plugin) noexcept
    {
        return ClapPlugin::from (plugin);
    }

    // The lambdas capture nothing, so each converts to the plain function pointer the C record
    // expects; they must be listed in the record's field order, here count and then get.
    const clap_plugin_audio_ports_t audioPortsExtension {
        [] (const clap_plugin_t* plugin, bool isInput) -> uint32_t
        {
            // With 0 as the fallback, a call that does not complete reports no ports rather than a
            // count the host would then index into.
            return guardedCall (0u, [&] { return instance (plugin).audioPortCount (isInput); });
        },
        [] (const clap_plugin_t* plugin, uint32_t index, bool isInput, clap_audio_port_info_t* info) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).audioPortInfo (index, isInput, info); });
        }
    };

    // The fields run count, get_info, get_value, value_to_text, text_to_value, flush; every id and
    // value passes straight to ClapParameterList, which owns the mapping between host ids and
    // plain values and the processor's parameters.
    const clap_plugin_params_t paramsExtension {
        [] (const clap_plugin_t* plugin) -> uint32_t
        {
            return guardedCall (0u, [&] { return instance (plugin).getParameterList().count(); });
        },
        [] (const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info) -> bool
        {
            return guardedCall (false, [&]
            {
                // The list takes the info by reference, so a null pointer must be refused here;
                // the short-circuit keeps the list from being touched at all.
                return info != nullptr && instance (plugin).getParameterList().getInfo (index, *info);
            });
        },
        [] (const clap_plugin_t* plugin, clap_id id, double* value) -> bool
        {
            return guardedCall (false, [&]
            {
                // Same guard as above for the value out-parameter; an unknown id makes getValue
                // return false and leaves the value alone.
                return value != nullptr && instance (plugin).getParameterList().getValue (id, *value);
            });
        },
        [] (const clap_plugin_t* plugin, clap_id id, double value, char* display, uint32_t size) -> bool
        {
            return guardedCall (false, [&]
            {
                // No null check here because valueToText itself refuses a null or zero-length
                // display buffer and a non-finite value.
                return instance (plugin).getParameterList().valueToText (id, value, display, size);
            });
        },
        [] (const clap_plugin_t* plugin, clap_id id, const char* display, double* value) -> bool
        {
            return guardedCall (false, [&]
            {
                // The display text is checked for null inside textToValue; only the result pointer
                // needs a check here.
                return value != nullptr && instance (plugin).getParameterList().textToValue (id, display, *value);
            });
        },
        [] (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
        {
            // Flush has no result, so the form of guardedCall without a fallback value is used.
            guardedCall ([&] { instance (plugin).flushParameters (in, out); });
        }
    };

    // The host's streams are handed on as they are; the false fallback tells the host the save or
    // load failed.
    const clap_plugin_state_t stateExtension {
        [] (const clap_plugin_t* plugin, const clap_ostream_t* stream) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).saveState (stream); });
        },
        [] (const clap_plugin_t* plugin, const clap_istream_t* stream) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).loadState (stream); });
        }
    };

    // A fallback of 0 reports no latency.
    const clap_plugin_latency_t latencyExtension {
        [] (const clap_plugin_t* plugin) -> uint32_t
        {
            return guardedCall (0u, [&] { return instance (plugin).getLatency(); });
        }
    };

    // Every timer of the host arrives here; onTimer ignores any id other than the one its message
    // loop registered.
    const clap_plugin_timer_support_t timerSupportExtension {
        [] (const clap_plugin_t* plugin, clap_id timerId)
        {
            guardedCall ([&] { instance (plugin).onTimer (timerId); });
        }
    };

    // Fields must follow the gui record's order; set_transient and suggest_title sit between
    // set_parent and show, and show and hide share guiShow.
    const clap_plugin_gui_t guiExtension {
        [] (const clap_plugin_t* plugin, const char* api, bool isFloating) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiIsApiSupported (api, isFloating); });
        },
        [] (const clap_plugin_t* plugin, const char** api, bool* isFloating) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiGetPreferredApi (api, isFloating); });
        },
        [] (const clap_plugin_t* plugin, const char* api, bool isFloating) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiCreate (api, isFloating); });
        },
        [] (const clap_plugin_t* plugin)
        {
            guardedCall ([&] { instance (plugin).guiDestroy(); });
        },
        [] (const clap_plugin_t* plugin, double scale) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiSetScale (scale); });
        },
        [] (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiGetSize (width, height); });
        },
        [] (const clap_plugin_t* plugin) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiCanResize(); });
        },
        [] (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiGetResizeHints (hints); });
        },
        [] (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiAdjustSize (width, height); });
        },
        [] (const clap_plugin_t* plugin, uint32_t width, uint32_t height) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiSetSize (width, height); });
        },
        [] (const clap_plugin_t* plugin, const clap_window_t* window) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiSetParent (window); });
        },
        // Floating windows are not offered, so there is nothing to keep above or to title.
        [] (const clap_plugin_t*, const clap_window_t*) -> bool { return false; },
        [] (const clap_plugin_t*, const char*) {},
        [] (const clap_plugin_t* plugin) -> bool
        {
            // Show and hide both map onto guiShow, told apart only by the flag.
            return guardedCall (false, [&] { return instance (plugin).guiShow (true); });
        },
        [] (const clap_plugin_t* plugin) -> bool
        {
            return guardedCall (false, [&] { return instance (plugin).guiShow (false); });
        }
    };

    // Callers must pass a non-null id; getExtension checks for that before its first comparison.
    bool is (const char* id, const char* wanted) noexcept
    {
        return std::strcmp (id, wanted) == 0;
    }
} // namespace

// The returned records are static and shared by every instance, which works because each entry in
// them finds its instance from the plugin argument.
const void* ClapPlugin::getExtension (const char* id) const noexcept
{
    // Before init there is no processor to speak for.
    if (id == nullptr || processor == nullptr)
        return nullptr;

    // Comparison is exact, so an id that differs in any character, such as a draft or versioned
    // name, falls through to null.
    if (is (id, CLAP_EXT_AUDIO_PORTS))
        return &audioPortsExtension;
    if (is (id, CLAP_EXT_PARAMS))
        return &paramsExtension;
    if (is (id, CLAP_EXT_STATE))
        return &stateExtension;
    if (is (id, CLAP_EXT_LATENCY))
        return &latencyExtension;
    if (is (id, CLAP_EXT_TIMER_SUPPORT))
        return &timerSupportExtension;
    if (is (id, CLAP_EXT_GUI))
        return &guiExtension;
    // An extension that is not listed is reported as absent rather than as a failure.
    return nullptr;
}
} // namespace kestrin::clap
