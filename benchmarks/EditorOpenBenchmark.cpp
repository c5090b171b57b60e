// How long a host waits for the editor: from createEditor until the whole window has been
// painted once (into an image, so no display server's timing counts).
//
//   editorOpen/first          the first editor of a process, opened right after its processor
//                             is constructed: every repetition builds a processor whose shared
//                             images are new, so the editor waits for their decode, started by
//                             the processor a moment before, or does it itself
//   editorOpen/firstAfterIdle the same, but opened once the processor's background decode has
//                             finished, as a host that sets the instance up first sees it
//   editorOpen/later          an editor opened while another processor holds the decoded images
//
// Counters of editorOpen/first (resident memory, as the kernel reports it; only the first
// repetition of a process starts from memory that no image has used before):
//   MiB_first_editor  what the processor's images, the first editor and its first paint add
//   MiB_reels_turned  what they add once both reels have shown every frame
//
// Wall-clock time; the CPU time of editorOpen/first is the whole process's, so the decode on
// the images' thread counts as well (and so do the sound loops' decode and the news check,
// which start with the processor). Pin the process to one core to see the time the host's
// thread is blocked without help from other cores:
//   taskset -c 3 xvfb-run -a ./benchmarks/ondrel-benchmarks --benchmark_filter=editorOpen --benchmark_repetitions=9
// Each measurement leaves the time the processor's construction and destruction take outside,
// and so does JUCE's one-off set-up of its desktop, made before the first measurement: on
// Linux without a desktop session's settings daemon (as under Xvfb) it asks a gsettings child
// process for the theme, which says nothing about the editor.
// On a busy machine the times vary from run to run; the instructions of the measured part
// count the same every time:
//   xvfb-run -a valgrind --tool=callgrind --toggle-collect='*openAndPaint*' ./benchmarks/ondrel-benchmarks --benchmark_filter=editorOpen/first

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/OndrelProcessor.h"
#include "editor/OndrelEditor.h"
#include "editor/OndrelPluginWindow.h"

namespace
{
double residentMiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0; // the kernel counts kB
    return 0.0;
}

/** Opens an editor and paints all of it once, as its first appearance on screen does. */
std::unique_ptr<juce::AudioProcessorEditor> openAndPaint (OndrelProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
    benchmark::DoNotOptimize (shot.getPixelAt (0, 0));
    return editor;
}

/** Steps both reels through every frame, painting each, as the running tape does. */
void turnTheReels (juce::AudioProcessorEditor& editor)
{
    auto& panel = dynamic_cast<OndrelEditor&> (editor).getWindow()->controlPanel;
    for (auto* reel : { &panel.reelLeft, &panel.reelRight })
        for (int frame = 0; frame < 129; ++frame)
        {
            reel->stepFrameBackward();
            benchmark::DoNotOptimize (reel->createComponentSnapshot (reel->getLocalBounds()).getPixelAt (0, 0));
        }
}

/** Both processors' images are new; the first opens as soon as its processor exists, the
    other once its images' thread has finished the decode the processor started. */
void openFirstEditor (benchmark::State& state, bool afterIdle)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Desktop::getInstance();
    double editorMiB = 0.0, reelsMiB = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            const auto before = residentMiB();
            auto processor = std::make_unique<OndrelProcessor>();
            while (afterIdle && processor->getSharedData()->isThreadRunning())
                juce::Thread::sleep (1);
            state.ResumeTiming();

            auto editor = openAndPaint (*processor);

            state.PauseTiming();
            editorMiB = residentMiB() - before;
            turnTheReels (*editor);
            reelsMiB = residentMiB() - before;
        }
        state.ResumeTiming();
    }

    state.counters["MiB_first_editor"] = editorMiB;
    state.counters["MiB_reels_turned"] = reelsMiB;
}

void editorOpenFirst (benchmark::State& state)
{
    openFirstEditor (state, false);
}

void editorOpenFirstAfterIdle (benchmark::State& state)
{
    openFirstEditor (state, true);
}

void editorOpenLater (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OndrelProcessor holder;
    openAndPaint (holder);

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            auto processor = std::make_unique<OndrelProcessor>();
            state.ResumeTiming();
            const auto editor = openAndPaint (*processor);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (editorOpenFirst)->Name ("editorOpen/first")->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations (1);
BENCHMARK (editorOpenFirstAfterIdle)->Name ("editorOpen/firstAfterIdle")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (editorOpenLater)->Name ("editorOpen/later")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
