// The wire engine and the echo, in 512-frame blocks as the processing chain runs them,
// at 48 kHz and at 16 times that (the highest oversampling). The counter "per_sample" is the
// time of one stereo sample.

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <vector>

#include "dsp/WireEcho.h"
#include "dsp/WireEngine.h"

namespace
{
// Times the wire engine and the echo on one fixed block of seeded noise, refilled before every
// call because both process in place, and reports each run through reportPerSample as time per
// stereo sample. The engine and the echo run at 48 kHz times the oversampling argument, the echo
// once with routingDirty clear and once with it set. A third run feeds NaN to the left channel
// with no wow and flutter.
constexpr int benchmarkBlock = 512;

// Keeps the noise untouched in inputLeft and inputRight and hands out working copies in left and
// right, so every iteration processes the same input.
struct NoiseBlock
{
    NoiseBlock()
    {
        // Seed 1 gives the same noise, and so comparable timings, on every run; each sample lies
        // in [-0.25, 0.25).
        juce::Random random (1);
        for (auto* channel : { &inputLeft, &inputRight })
            for (auto& sample : *channel)
                sample = (random.nextFloat() - 0.5f) * 0.5f;
    }

    // Copy assignment restores what the last block overwrote; the first call also sizes left and
    // right to the block.
    void refill()
    {
        left = inputLeft;
        right = inputRight;
    }

    std::vector<float> inputLeft = std::vector<float> (benchmarkBlock);
    std::vector<float> inputRight = std::vector<float> (benchmarkBlock);
    std::vector<float> left, right;
};

void reportPerSample (benchmark::State& state)
{
    const auto samples = static_cast<double> (state.iterations()) * benchmarkBlock;
    // kIsRate with kInvert divides the elapsed time by the sample count, so 1000 iterations of 512
    // samples report the total time over 512000.
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void wireEngine (benchmark::State& state)
{
    auto engine = std::make_unique<WireEngine>();
    // Argument 1 prepares at 48000 Hz, argument 16 at 768000 Hz.
    engine->prepare (48000.0 * (double) state.range (0));
    engine->setWowFlutter (0.8f);
    engine->setDipAmount (0.5f);
    NoiseBlock block;

    for (auto _ : state)
    {
        block.refill();
        engine->processBlock (block.left.data(), block.right.data(), benchmarkBlock);
        benchmark::DoNotOptimize (block.left.data());
    }
    reportPerSample (state);
}

void wireEcho (benchmark::State& state)
{
    auto echo = std::make_unique<WireEcho>();
    echo->filter.setCutoff (13000.0f);
    echo->prepare (48000.0 * (double) state.range (0));
    echo->routingDirty = state.range (1) != 0;
    echo->loopTimeSeconds = 0.4f;
    echo->setEnabled (true);
    echo->level.setTarget (1.0f);
    echo->dryGain.setTarget (1.0f);
    echo->feedback.setTarget (0.7f);
    echo->engine.setWowFlutter (0.8f);
    echo->drops.setAmount (0.5f);
    echo->clicks.setAmount (0.25f);
    echo->clicks.setThreshold (1.9958912f);

    // The same smoother, aimed at 1, goes into every block.
    ValueSmoother echoSwitch;
    echoSwitch.setTarget (1.0f);
    echoSwitch.reset (48000.0, 0.01);
    NoiseBlock block;

    for (auto _ : state)
    {
        block.refill();
        echo->processBlock (block.left.data(), block.right.data(), benchmarkBlock, echoSwitch);
        benchmark::DoNotOptimize (block.left.data());
    }
    reportPerSample (state);
}

/** A run of non-finite input: without wander every sample reaches the output at once and
    restarts the engine. */
void wireEngineNonFiniteRun (benchmark::State& state)
{
    auto engine = std::make_unique<WireEngine>();
    engine->prepare (48000.0);
    engine->setWowFlutter (0.0f);
    std::vector<float> left (benchmarkBlock), right (benchmarkBlock);

    for (auto _ : state)
    {
        // Refilled every iteration, because processing overwrites the buffers in place; the right
        // channel stays at zero.
        std::fill (left.begin(), left.end(), std::numeric_limits<float>::quiet_NaN());
        std::fill (right.begin(), right.end(), 0.0f);
        engine->processBlock (left.data(), right.data(), benchmarkBlock);
        benchmark::DoNotOptimize (left.data());
    }
    reportPerSample (state);
}
} // namespace

BENCHMARK (wireEngine)->ArgName ("oversampling")->Arg (1)->Arg (16);
BENCHMARK (wireEcho)->ArgNames ({ "oversampling", "dirty" })->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 16, 0 })->Args ({ 16, 1 });
BENCHMARK (wireEngineNonFiniteRun);
