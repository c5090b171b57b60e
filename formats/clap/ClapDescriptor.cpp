/*
 * Holds the CLAP plugin descriptor as a static constant and hands it out by reference, so its
 * strings and feature list outlive every call.
 */
#include "formats/clap/ClapPlugin.h"

namespace kestrin::clap
{
namespace
{
    // The null entry ends the list, as CLAP requires for features.
    const char* const features[] = {
        CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
        CLAP_PLUGIN_FEATURE_DELAY,
        CLAP_PLUGIN_FEATURE_DISTORTION,
        CLAP_PLUGIN_FEATURE_STEREO,
        CLAP_PLUGIN_FEATURE_MONO,
        nullptr
    };

    const clap_plugin_descriptor_t descriptor {
        CLAP_VERSION_INIT,
        "com.Tervalo.Ondrel",
        JucePlugin_Name,
        JucePlugin_Manufacturer,
        "",
        "",
        "",
        JucePlugin_VersionString,
        "The sound of an old wire recorder",
        const_cast<const char**> (features)
    };
} // namespace

const clap_plugin_descriptor_t& pluginDescriptor() noexcept
{
    return descriptor;
}
} // namespace kestrin::clap
