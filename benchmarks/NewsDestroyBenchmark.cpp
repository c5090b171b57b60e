// Destroying an instance's news check while its pass is held, as one stuck in a name lookup
// that never answers would be: a host destroys its instances one after the other on its own
// thread, and the destructor only signals the pass. It takes far below 50 ms (microseconds);
// the tests bound a destroy at 1 s, which lies between that and a destroy that waited for its
// pass (seconds), so a machine loaded by a sanitizer or another build does not fail them.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_filter=newsDestroy

#include <benchmark/benchmark.h>

#include <memory>

#include "benchmarks/TemporaryHome.h"
#include "news/PluginNotifications.h"

namespace
{
using Step = kestrin::PluginNotifications::Step;

/** Where the pass waits, as the news tests hold it. */
struct HeldPass
{
    juce::WaitableEvent reached, released;
};

void newsDestroyWhileHeld (benchmark::State& state)
{
    // The news switch is on by default, and the cache is a fresh one.
    const benchmarks::TemporaryHome home;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto held = std::make_shared<HeldPass>();
        const std::weak_ptr<HeldPass> heldWatch = held;

        kestrin::PluginNotifications::Options options;
        options.server = kestrin::NewsServer::loopback (9); // never reached: the pass ends where it is held
        options.beforeStep = [held] (Step step)
        {
            if (step != Step::download)
                return;
            held->reached.signal();
            held->released.wait (10000);
        };
        auto news = std::make_unique<kestrin::PluginNotifications> ("ondrl", std::move (options));
        news->checkAndStart();
        const bool passHeld = held->reached.wait (10000);
        state.ResumeTiming();

        news.reset();

        state.PauseTiming();
        held->released.signal();
        held.reset();
        // The pass ends by itself and frees its share, the hold with it.
        for (int waited = 0; ! heldWatch.expired() && waited < 10000; ++waited)
            juce::Thread::sleep (1);
        state.ResumeTiming();

        if (! passHeld || ! heldWatch.expired())
        {
            state.SkipWithError ("the news pass did not start, or did not end once let go");
            break;
        }
    }
}
} // namespace

// A fixed count: each destroy takes microseconds, while making and ending a pass around it takes
// about a millisecond of untimed work, which an open-ended run would repeat for minutes.
BENCHMARK (newsDestroyWhileHeld)->Iterations (200)->Unit (benchmark::kMicrosecond);
