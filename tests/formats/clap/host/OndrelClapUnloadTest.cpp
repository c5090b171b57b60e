// A host that unloads the built Ondrel.clap while news checks of its instances are still stuck
// in a name lookup that never answers: destroying the instances returns at once, the module
// can be unloaded, loaded again and used, and the process runs on and exits cleanly. Each case
// runs in a process of its own, which a crash or a hang ends without taking the others along.

#include <gtest/gtest.h>

#include "OndrelClapFixture.h"
#include "SilentNameServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

using namespace clap_test;

namespace
{
[[noreturn]] void failInChild (const std::string& why)
{
    std::cerr << "failed: " << why << std::endl;
    std::_Exit (3);
}

/** Switches the news check on or off in this process's fresh settings, for the instances
    made from now on. */
void switchNews (bool on)
{
    const std::filesystem::path documents = std::getenv ("XDG_DOCUMENTS_DIR");
    std::ofstream (documents / "Tervalo" / "Settings" / "Tervalo.tvs") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                         "<TERVALO_GLOBAL_SETTINGS TV-pn1=\""
                                                                      << (on ? "1" : "0") << "\"/>\n";
}

template <typename Condition>
bool waitFor (Condition condition, int timeoutMs)
{
    for (int waited = 0; ! condition() && waited < timeoutMs; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return condition();
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** Makes instances until `wanted` of them are stuck in their news lookup. About half of the
    instances check the news (one random bit each), so a few more are made than that. */
std::vector<std::unique_ptr<HostedPlugin>> instancesWithHangingLookups (ClapModule& module, ClapTestHost& host, int wanted)
{
    std::vector<std::unique_ptr<HostedPlugin>> plugins;
    const auto* factory = module.factory();

    while (silent_name_server::hangingCount() < wanted && plugins.size() < 64)
    {
        const auto before = silent_name_server::hangingCount();
        plugins.push_back (std::make_unique<HostedPlugin> (host, factory->create_plugin (factory, host.clapHost(), pluginId)));
        if (! plugins.back()->isValid())
            failInChild ("an instance could not be made");
        // A check reaches its lookup within milliseconds; one that comes later still counts.
        waitFor ([before] { return silent_name_server::hangingCount() > before; }, 300);
    }

    if (silent_name_server::hangingCount() < wanted)
        failInChild ("too few instances checked the news");
    return plugins;
}

/** Destroys the instances one after the other, as a host does; returns the longest destroy in
    milliseconds. */
double destroyEach (std::vector<std::unique_ptr<HostedPlugin>>& plugins)
{
    std::cerr << "destroying " << plugins.size() << " instances, " << silent_name_server::hangingCount() << " checking:";
    double slowest = 0.0;
    for (auto& plugin : plugins)
    {
        const auto started = std::chrono::steady_clock::now();
        plugin.reset();
        const auto took = millisecondsSince (started);
        std::cerr << " " << took << " ms";
        slowest = std::max (slowest, took);
    }
    std::cerr << std::endl;
    plugins.clear();
    return slowest;
}

/** The pinned module, loaded again, serves a new instance. */
void useTheModuleAgain()
{
    ClapModule module (modulePath);
    if (! module.isLoaded())
        failInChild ("the module did not load again: " + module.error());

    ClapTestHost host;
    const auto* factory = module.factory();
    HostedPlugin plugin (host, factory->create_plugin (factory, host.clapHost(), pluginId));
    if (! plugin.isValid() || ! plugin.activate (48000.0, 1, 256))
        failInChild ("the module loaded again made no working instance");
    auto audio = sineChannels (2, 256, 440.0, 48000.0);
    if (plugin.process (&audio, audio, 0, 256) != CLAP_PROCESS_CONTINUE)
        failInChild ("the instance of the module loaded again did not process");
}

void removeFreshHome()
{
    const std::filesystem::path home = std::getenv ("HOME");
    if (home.filename().string().rfind ("ondrel-clap-test-home.", 0) == 0)
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
}

/** The host's whole session: instances whose news lookups hang, destroyed, the module
    unloaded. Then the lookups answer, except `stillHanging` of them, which hang on while the
    process exits. */
[[noreturn]] void hostSessionThenExit (int stillHanging)
{
    silent_name_server::switchOn();
    double slowestDestroy = 0.0;

    {
        auto module = std::make_unique<ClapModule> (modulePath);
        if (! module->isLoaded())
            failInChild (modulePath + ": " + module->error());

        // The module's last instance shuts JUCE down as it goes (tens of milliseconds, news or
        // none): one that never checks the news stays while the others are timed.
        ClapTestHost host;
        const auto* factory = module->factory();
        switchNews (false);
        auto bystander = std::make_unique<HostedPlugin> (host, factory->create_plugin (factory, host.clapHost(), pluginId));
        if (! bystander->isValid())
            failInChild ("an instance could not be made");

        switchNews (true);
        auto plugins = instancesWithHangingLookups (*module, host, 2);
        slowestDestroy = destroyEach (plugins);

        bystander.reset();
        module.reset(); // deinit, then dlclose
    }

    // The checks run on in the code of a module the host has unloaded.
    const auto answered = silent_name_server::hangingCount() - stillHanging;
    silent_name_server::letGo (answered);
    if (! waitFor ([answered] { return silent_name_server::returnedCount() >= answered; }, 10000))
        failInChild ("the lookups did not return");
    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    useTheModuleAgain();
    removeFreshHome();

    // A destroy only asks the news check to stop, which takes microseconds
    // (benchmarks/NewsDestroyBenchmark.cpp); one that waited for the lookup would take
    // seconds. The bound lies between them, clear of what a loaded machine adds.
    if (slowestDestroy > 1000.0)
        failInChild ("a destroy waited " + std::to_string (slowestDestroy) + " ms");
    std::cerr << "ran on after unloading" << std::endl;
    std::exit (0);
}
} // namespace

TEST (OndrelClapUnload, UnloadingWhileNewsLookupsHangIsSafeAndEveryDestroyReturnsAtOnce)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const int stillHanging : { 0, 1 })
    {
        SCOPED_TRACE (stillHanging == 0 ? "every lookup answers after unloading" : "one lookup still hangs at exit");
        EXPECT_EXIT (hostSessionThenExit (stillHanging), testing::ExitedWithCode (0), "ran on after unloading");
    }
}
