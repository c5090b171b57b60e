// The module's one exported symbol: the entry record, with a factory of the one plug-in.

#include "formats/clap/ClapPlugin.h"

#include <cstring>

namespace
{
using kestrin::clap::pluginDescriptor;

// Nothing is set up for the module as a whole: JUCE is initialised per instance, on the main
// thread, when the host initialises it. So a scan that only reads the descriptor is quick.
bool initialiseModule (const char*) { return true; }
void shutDownModule() {}

uint32_t pluginCount (const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* descriptorAt (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &pluginDescriptor() : nullptr;
}

const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    if (pluginId == nullptr || std::strcmp (pluginId, pluginDescriptor().id) != 0)
        return nullptr;
    return kestrin::clap::createPlugin (host);
}

const clap_plugin_factory_t pluginFactory { pluginCount, descriptorAt, createPlugin };

const void* factoryFor (const char* factoryId)
{
    if (factoryId == nullptr || std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) != 0)
        return nullptr;
    return &pluginFactory;
}
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    initialiseModule,
    shutDownModule,
    factoryFor
};
