#pragma once

#include <juce_core/juce_core.h>

#include "news/PluginNotifications.h"
#include "support/TestEnvironment.h"

namespace testsupport
{
/** Switches the news on or off in the global settings file for one scope; afterwards they
    are off again, so a processor the test builds later never tries the real news server. */
class NewsSwitch
{
public:
    explicit NewsSwitch (bool on) { write (on); }
    ~NewsSwitch() { write (false); }

private:
    static void write (bool on)
    {
        makerFolder().getChildFile ("Settings/Tervalo.tvs")
            .replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TERVALO_GLOBAL_SETTINGS TV-pn1=\"")
                              + (on ? "1" : "0") + "\"/>\n");
    }
};

inline juce::File newsCacheFile() { return makerFolder().getChildFile ("Temp/News/Ondrel.tvn"); }

/** Writes the cache file with exactly these bytes (and a modification time of now). */
inline void writeNewsCache (const juce::String& bytes)
{
    newsCacheFile().getParentDirectory().createDirectory();
    newsCacheFile().replaceWithData (bytes.toRawUTF8(), bytes.getNumBytesAsUTF8());
}

inline juce::String readNewsCache() { return newsCacheFile().loadFileAsString(); }

/** Options for a news instance that talks to a loopback port. The default time-out is far
    beyond any answer of the loopback server, even on a loaded machine under Wine; a test of a
    server that never answers gives a short one. */
inline kestrin::PluginNotifications::Options loopbackNewsOptions (int port, int connectionTimeoutMs = 30000)
{
    kestrin::PluginNotifications::Options options;
    options.server = kestrin::NewsServer::loopback (port);
    options.connectionTimeoutMs = connectionTimeoutMs;
    return options;
}
} // namespace testsupport
