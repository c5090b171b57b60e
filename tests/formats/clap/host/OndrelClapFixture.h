/*
 * Test fixture for the built CLAP module. The module is loaded once per suite in a static member
 * and shared by every test, while each test gets its own ClapTestHost and plug-in instance. SetUp
 * requires the params, state, latency and audio-ports extensions. TearDown destroys the plug-in
 * first and then checks the host's recorded thread-rule violations, so the helpers
 * setWhileInactive and run always act on a plug-in that belongs to that host.
 */
#pragma once

// The test fixture for the built Ondrel.clap: the module loaded once per suite, a fresh plug-in
// instance for every test, and the host's thread-rule checks at the end of each.

#include <gtest/gtest.h>

#include "ClapTestHost.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace clap_test
{
// The path is set by the build through the ONDREL_CLAP_MODULE macro.
inline const std::string modulePath = ONDREL_CLAP_MODULE;
inline constexpr auto pluginId = "com.Tervalo.Ondrel";

inline std::string joined (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

//==============================================================================
class OndrelClap : public testing::Test
{
protected:
    // A failed load is not reported here. Each test's SetUp asserts it instead, so the error text
    // appears in every test.
    static void SetUpTestSuite() { module = std::make_unique<ClapModule> (modulePath); }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (module->isLoaded()) << modulePath << ": " << module->error();
        plugin = createPlugin();
        ASSERT_TRUE (plugin->isValid());
        ASSERT_NE (plugin->params, nullptr);
        ASSERT_NE (plugin->state, nullptr);
        ASSERT_NE (plugin->latency, nullptr);
        ASSERT_NE (plugin->audioPorts, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        EXPECT_TRUE (host.violations().empty()) << joined (host.violations());
    }

    std::unique_ptr<HostedPlugin> createPlugin()
    {
        const auto* factory = module->factory();
        // Each call creates a new instance on this fixture's host. The caller owns the result, and
        // the shared module must outlive it.
        return std::make_unique<HostedPlugin> (host, factory->create_plugin (factory, host.clapHost(), pluginId));
    }

    clap_id id (const std::string& name) const
    {
        // An unknown name is recorded as a failure but returns CLAP_INVALID_ID, so the test goes
        // on and the plug-in is then asked about an invalid id.
        const auto found = plugin->idOf (name);
        EXPECT_TRUE (found.has_value()) << name;
        return found.value_or (CLAP_INVALID_ID);
    }

    /** Sets parameters while inactive, through a flush on the main thread. */
    void setWhileInactive (const std::vector<std::pair<std::string, double>>& values)
    {
        // Every value event is placed at offset 0. The final false tells the flush helper the
        // plug-in is inactive, matching the main-thread flush described above.
        InputEvents events;
        for (const auto& [name, value] : values)
            events.addParameterValue (0, id (name), value);
        plugin->flush (&events, nullptr, false);
    }

    /** Processes the input in blocks cycling through the sizes; returns the output. */
    Channels run (Channels* input, std::size_t numOutputs, std::size_t numSamples, const std::vector<std::uint32_t>& blockSizes,
                  const clap_event_transport_t* transport = nullptr)
    {
        // Block sizes repeat in order, and the last block is cut to what remains. For example, 10
        // samples with sizes {4} run as blocks of 4, 4 and 2. No input events are sent; the
        // transport, if given, goes with every block.
        auto output = silentChannels (numOutputs, numSamples);
        std::size_t next = 0;
        for (std::size_t start = 0; start < numSamples;)
        {
            const auto frames = static_cast<std::uint32_t> (std::min<std::size_t> (blockSizes[next++ % blockSizes.size()], numSamples - start));
            EXPECT_EQ (plugin->process (input, output, static_cast<std::uint32_t> (start), frames, nullptr, nullptr, transport),
                       CLAP_PROCESS_CONTINUE);
            start += frames;
        }
        return output;
    }

    static inline std::unique_ptr<ClapModule> module;
    ClapTestHost host;
    std::unique_ptr<HostedPlugin> plugin;
};

} // namespace clap_test
