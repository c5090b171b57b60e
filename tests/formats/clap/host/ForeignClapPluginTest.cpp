// The same test host on CLAP plug-ins we did not write (Debian's zam-plugins), so the host
// itself is shown to work and the Ondrel tests do not just agree with their own mistakes. The
// limiter asks for the host's latency extension; the compressor has a side-chain input port,
// which the host must feed too.

#include <gtest/gtest.h>

#include "ClapTestHost.h"

#include <cmath>
#include <filesystem>
#include <memory>

using namespace clap_test;

namespace
{

// Concatenates the lines with a newline after each, so a failed expectation prints one host
// violation per line. An empty list gives an empty string.
std::string joined (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// Runs each test on the plug-in file named by the test parameter, looked up under /usr/lib/clap.
// Every test gets its own host, loaded module and plug-in instance.
class ForeignClapPlugin : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // If the file is absent, the test is skipped rather than failed.
        path = std::string ("/usr/lib/clap/") + GetParam();
        if (! std::filesystem::exists (path))
            GTEST_SKIP() << path << " is missing (Debian's zam-plugins is not installed): "
                            "the test host is not tried on a plug-in we did not write";

        // Only the factory's first descriptor is used, so in a file with several plug-ins the rest
        // go untested. The plug-in is given this fixture's host, which records any rule it breaks.
        module = std::make_unique<ClapModule> (path);
        ASSERT_TRUE (module->isLoaded()) << path << ": " << module->error();

        const auto* factory = module->factory();
        ASSERT_NE (factory, nullptr);
        ASSERT_GE (factory->get_plugin_count (factory), 1u);
        descriptor = factory->get_plugin_descriptor (factory, 0);
        ASSERT_NE (descriptor, nullptr);

        plugin = std::make_unique<HostedPlugin> (host, factory->create_plugin (factory, host.clapHost(), descriptor->id));
        ASSERT_TRUE (plugin->isValid()) << path;
        ASSERT_NE (plugin->audioPorts, nullptr);
        ASSERT_NE (plugin->params, nullptr);

        // Channel counts come from port 0 of each direction only. The output count must be above
        // zero, because processWithEvents needs somewhere to write.
        inputs = channelsOf (true);
        outputs = channelsOf (false);
        ASSERT_GT (outputs, 0u);
    }

    void TearDown() override
    {
        // The plug-in is destroyed before its module is unloaded, because its code lives in that
        // module. Violations are read afterwards, so anything the plug-in breaks while being
        // destroyed is also reported.
        plugin.reset();
        module.reset();
        EXPECT_TRUE (host.violations().empty()) << joined (host.violations());
    }

    std::size_t channelsOf (bool isInput) const
    {
        // Gives 0 when there are no ports in that direction, and also when the port query fails.
        // For example, a stereo main input gives 2.
        if (plugin->audioPorts->count (plugin->get(), isInput) == 0)
            return 0;
        clap_audio_port_info_t info {};
        return plugin->audioPorts->get (plugin->get(), 0, isInput, &info) ? info.channel_count : 0;
    }

    /** Runs a sine through the plug-in with a parameter event in the middle of every block. */
    Channels processWithEvents (double rate, std::uint32_t block, std::size_t numSamples, clap_id id, double value)
    {
        // Sends a fresh event list with every block, each holding one value event at half the
        // block length; a 256-frame block puts the event at offset 128. A plug-in with no input
        // ports is handed a null input.
        auto input = sineChannels (inputs, numSamples, 440.0, rate);
        auto output = silentChannels (outputs, numSamples);
        for (std::uint32_t start = 0; start < numSamples; start += block)
        {
            InputEvents events;
            events.addParameterValue (block / 2, id, value);
            EXPECT_EQ (plugin->process (inputs > 0 ? &input : nullptr, output, start, block, &events), CLAP_PROCESS_CONTINUE);
        }
        return output;
    }

    std::string path;
    ClapTestHost host;
    std::unique_ptr<ClapModule> module;
    const clap_plugin_descriptor_t* descriptor = nullptr;
    std::unique_ptr<HostedPlugin> plugin;
    std::size_t inputs = 0, outputs = 0;
};

TEST_P (ForeignClapPlugin, DescribesItselfAndItsParameters)
{
    // Both strings are read as C strings, so both must be non-null as well as non-empty.
    EXPECT_GT (std::string (descriptor->id).size(), 0u);
    EXPECT_GT (std::string (descriptor->name).size(), 0u);

    const auto infos = plugin->parameterInfos();
    ASSERT_FALSE (infos.empty());

    for (const auto& info : infos)
    {
        SCOPED_TRACE (info.name);
        EXPECT_LE (info.min_value, info.default_value);
        EXPECT_LE (info.default_value, info.max_value);

        const auto current = plugin->value (info.id);
        EXPECT_GE (current, info.min_value);
        EXPECT_LE (current, info.max_value);

        // Each of the minimum, default and maximum must convert to text. A conversion the plug-in
        // declines yields the "<refused>" text.
        for (const auto value : { info.min_value, info.default_value, info.max_value })
            EXPECT_NE (plugin->text (info.id, value), "<refused>");
    }
}

TEST_P (ForeignClapPlugin, ProcessesWithEventsAtSeveralRatesAndReactivates)
{
    // The first listed parameter is pushed to its maximum inside every block. After processing, it
    // must read back exactly that maximum.
    const auto target = plugin->parameterInfos().front();

    for (const auto rate : { 44100.0, 96000.0 })
    {
        // Activated with a minimum of 1 and a maximum of 512 frames. The 256-frame blocks stay
        // within that; 40 of them make 10240 samples.
        ASSERT_TRUE (plugin->activate (rate, 1, 512)) << rate;
        const auto output = processWithEvents (rate, 256, 256 * 40, target.id, target.max_value);
        EXPECT_TRUE (allFinite (output));
        EXPECT_GT (peak (output), 0.0);
        EXPECT_EQ (plugin->value (target.id), target.max_value);
        // Deactivating before the next rate keeps the CLAP order: a plug-in is activated again
        // only while inactive.
        plugin->deactivate();
    }
}

// Exists only so that a separate instantiation can choose which files run the latency test.
class ForeignClapPluginWithLatency : public ForeignClapPlugin
{
};

TEST_P (ForeignClapPluginWithLatency, ReportsItsLatencyOnceActive)
{
    ASSERT_NE (plugin->latency, nullptr);
    ASSERT_TRUE (plugin->activate (48000.0, 1, 512));
    // The reported latency must be under one second at 48 kHz. It is read after activation, when
    // the value applies.
    EXPECT_LT (plugin->latencySamples(), 48000u);
    auto output = processWithEvents (48000.0, 512, 512 * 4, plugin->parameterInfos().front().id, 0.5);
    EXPECT_TRUE (allFinite (output));
}

// Turns the file name into the test name by cutting it at the first dot, so "a.clap" becomes "a".
// Test names cannot contain a dot.
std::string nameOf (const testing::TestParamInfo<const char*>& info)
{
    const std::string file (info.param);
    return file.substr (0, file.find ('.'));
}

// Both files run the general tests; only the first one also runs the latency test.
INSTANTIATE_TEST_SUITE_P (ZamPlugins, ForeignClapPlugin, testing::Values ("ZaMaximX2.clap", "ZamCompX2.clap"), nameOf);
INSTANTIATE_TEST_SUITE_P (ZamPlugins, ForeignClapPluginWithLatency, testing::Values ("ZaMaximX2.clap"), nameOf);
} // namespace
