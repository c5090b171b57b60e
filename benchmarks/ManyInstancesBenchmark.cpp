// Many busy instances in one process, as in a large mix: 32 processors at 48 kHz in 512-sample
// blocks without oversampling, each block run through all of them on one thread.
//
//   cpu_per_instance      share of one core that one instance takes, in percent (CPU time of
//                         the whole process, so work on other threads counts too)
//   realtime_per_instance seconds of audio per second of one core, for one instance
//   MiB_first_instance    resident memory that the first instance adds
//   MiB_per_extra         resident memory that each further instance adds
//   threads_per_instance  threads that each instance adds, on average over all of them
//   threads_per_extra     threads that each further instance adds
//   threads_per_extra_before_audio   the same, prepared but before any audio
//
// Every instance first plays 11 seconds of audio, so that its loops are decoded and every
// delay memory has been written once round and is resident.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_filter=manyInstances

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/BusySetting.h"
#include "core/OndrelProcessor.h"
#include "benchmarks/BenchmarkSettings.h"

namespace
{
constexpr int instanceCount = 32;
constexpr double warmUpSeconds = 11.0;

struct ProcessFigures
{
    double residentMiB = 0.0;
    int threads = 0;
};

/** The process's resident memory and thread count, as the kernel reports them. */
ProcessFigures readProcessFigures()
{
    ProcessFigures figures;
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
    {
        if (line.rfind ("VmRSS:", 0) == 0)
            figures.residentMiB = std::stod (line.substr (6)) / 1024.0; // the kernel counts kB
        else if (line.rfind ("Threads:", 0) == 0)
            figures.threads = std::stoi (line.substr (8));
    }

    return figures;
}

struct Instance
{
    Instance()
    {
        benchmarks::makeBusy (processor);
        processor.setOversampling (1);
        processor.prepareToPlay (benchmarkRate, benchmarkBlock);
    }

    void processBlock()
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < benchmarkBlock; ++i)
                buffer.setSample (channel, i, (random.nextFloat() - 0.5f) * 0.5f);
        processor.processBlock (buffer, midi);
    }

    OndrelProcessor processor;
    juce::AudioBuffer<float> buffer { 2, benchmarkBlock };
    juce::Random random { 1 };
    juce::MidiBuffer midi;
};

/** Plays the warm-up audio through new instances; the pauses give the loop decoders time. */
void warmUp (std::vector<std::unique_ptr<Instance>>& instances, size_t firstNew)
{
    const auto blocks = static_cast<int> (warmUpSeconds * benchmarkRate / benchmarkBlock);

    for (int block = 0; block < blocks; ++block)
    {
        for (auto i = firstNew; i < instances.size(); ++i)
            instances[i]->processBlock();

        if (block < 20)
            juce::Thread::sleep (25);
    }
}

void manyInstances (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto before = readProcessFigures();

    std::vector<std::unique_ptr<Instance>> instances;
    instances.push_back (std::make_unique<Instance>());
    warmUp (instances, 0);
    const auto withOne = readProcessFigures();

    while (instances.size() < (size_t) instanceCount)
        instances.push_back (std::make_unique<Instance>());
    const auto allPrepared = readProcessFigures();
    warmUp (instances, 1);
    const auto withAll = readProcessFigures();

    const auto cpuStart = std::clock();

    for (auto _ : state)
        for (auto& instance : instances)
            instance->processBlock();

    const auto cpuSeconds = static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;

    const auto extra = static_cast<double> (instanceCount - 1);
    const auto blockSeconds = benchmarkBlock / benchmarkRate;
    const auto audioSecondsPerInstance = static_cast<double> (state.iterations()) * blockSeconds;

    const auto cpuSecondsPerInstance = cpuSeconds / instanceCount;

    state.counters["realtime_per_instance"] = audioSecondsPerInstance / cpuSecondsPerInstance;
    state.counters["cpu_per_instance"] = 100.0 * cpuSecondsPerInstance / audioSecondsPerInstance;
    state.counters["MiB_first_instance"] = withOne.residentMiB - before.residentMiB;
    state.counters["MiB_per_extra"] = (withAll.residentMiB - withOne.residentMiB) / extra;
    state.counters["threads_per_instance"] = (withAll.threads - before.threads) / static_cast<double> (instanceCount);
    state.counters["threads_per_extra"] = (withAll.threads - withOne.threads) / extra;
    state.counters["threads_per_extra_before_audio"] = (allPrepared.threads - withOne.threads) / extra;
}
} // namespace

// CPU time of the whole process, so that work handed to other threads counts too; a fixed
// iteration count, so the long set-up runs once.
BENCHMARK (manyInstances)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations (300);
