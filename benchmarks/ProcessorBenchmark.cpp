// The whole processor at 48 kHz stereo in 512-sample blocks, with its defaults and with every
// stage busy, at each oversampling factor. The counter "realtime" is seconds of audio per
// second of one core. And its preparation at 16x for host maxima from a usual block to 2^27
// samples: beyond the internal block a host's maximum costs no more.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "benchmarks/BusySetting.h"
#include "core/OndrelProcessor.h"
#include "benchmarks/BenchmarkSettings.h"

namespace
{

void processorBenchmark (benchmark::State& state, bool busy)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OndrelProcessor processor;
    if (busy)
        benchmarks::makeBusy (processor);
    processor.setOversampling ((int) state.range (0));
    processor.prepareToPlay (benchmarkRate, benchmarkBlock);

    juce::AudioBuffer<float> buffer (2, benchmarkBlock);
    juce::Random random (1);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < benchmarkBlock; ++i)
                buffer.setSample (channel, i, (random.nextFloat() - 0.5f) * 0.5f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto audioSeconds = static_cast<double> (state.iterations()) * benchmarkBlock / benchmarkRate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (processorBenchmark, defaults, false)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Arg (16)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processorBenchmark, busy, true)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Arg (16)->Unit (benchmark::kMicrosecond);

namespace
{
void processorPreparationBenchmark (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OndrelProcessor processor;
    processor.setOversampling (16);
    const auto hostMaximum = (int) state.range (0);

    for (auto _ : state)
        processor.prepareToPlay (benchmarkRate, hostMaximum);
}
} // namespace

BENCHMARK (processorPreparationBenchmark)->Arg (512)->Arg (OndrelProcessor::largestInternalBlock)->Arg (1 << 27)->Unit (benchmark::kMillisecond);
