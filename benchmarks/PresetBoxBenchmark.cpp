// How long the preset box takes to rescan its folder tree on the message thread, at its
// bounds: the presets folder holds links back to itself, a link to a generated tree wider and
// deeper than the box lists with more files than it reads, and a link to /usr.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_filter=presetBox

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "benchmarks/TemporaryHome.h"
#include "core/platform/SettingsStore.h"
#include "editor/ComboboxSubmenu.h"

namespace
{
void link (const juce::File& target, const juce::File& linkFile)
{
    juce::File::createSymbolicLink (linkFile, target.getFullPathName(), true);
}

void presetBoxRescan (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmarks::TemporaryHome temporaryHome;
    const juce::File root (SettingsStore().getPresetsFolder());

    for (int i = 0; i < 7; ++i)
        link (root, root.getChildFile ("Again" + juce::String (i)));

    const auto big = temporaryHome.home.getChildFile ("Big");
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int k = 0; k < 12; ++k)
            {
                const auto folder = big.getChildFile ("W" + juce::String (i) + "/W" + juce::String (j) + "/W" + juce::String (k));
                folder.createDirectory();
                for (int file = 0; file < 8; ++file)
                    folder.getChildFile ("P" + juce::String (file) + ".tvp").create();
            }
    link (big, root.getChildFile ("Big"));
    link (juce::File ("/usr"), root.getChildFile ("System"));

    kestrin::ComboboxSubmenu box;
    for (auto _ : state)
    {
        box.refresh (false);
        benchmark::DoNotOptimize (box.getEntryCount());
    }
    state.counters["entries"] = box.getEntryCount() - 1;
}
} // namespace

BENCHMARK (presetBoxRescan)->Name ("presetBox/rescanAtTheBounds")->Unit (benchmark::kMillisecond);
