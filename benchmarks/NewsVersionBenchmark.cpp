// The news version comparison on the texts a hostile news cache may hold (128 KiB, the
// cache's cap): it runs on the thread that constructs every new instance, so it must stay
// linear in the text and far below a millisecond per kilobyte.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_filter=newsVersion

#include <benchmark/benchmark.h>

#include "news/NewsDocument.h"

namespace
{
constexpr int hostileLength = 128 * 1024;

void compareWith (benchmark::State& state, const juce::String& version)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (kestrin::newsdocument::isNewerVersion (version, "1.2.5"));

    state.SetBytesProcessed (state.iterations() * (int64_t) version.getNumBytesAsUTF8());
}

void newsVersionOfDots (benchmark::State& state)
{
    compareWith (state, juce::String::repeatedString (".", (int) state.range (0)));
}

void newsVersionOfDigits (benchmark::State& state)
{
    compareWith (state, juce::String::repeatedString ("9", (int) state.range (0)));
}

void newsVersionTypical (benchmark::State& state)
{
    compareWith (state, "1.3.0");
}
} // namespace

// Two lengths each: the time per byte must not grow with the length.
BENCHMARK (newsVersionOfDots)->Arg (hostileLength / 2)->Arg (hostileLength)->Unit (benchmark::kMicrosecond);
BENCHMARK (newsVersionOfDigits)->Arg (hostileLength / 2)->Arg (hostileLength)->Unit (benchmark::kMicrosecond);
BENCHMARK (newsVersionTypical);
