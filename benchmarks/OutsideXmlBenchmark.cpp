// Reading outside XML at its worst within each route's cap. JUCE keeps every element and
// attribute name in one global pool, a sorted array that each new name shifts, so a text of
// many names would cost the square of their number; the reader bounds the names and elements
// one text may bring, refuses a text the moment it passes a bound, and pools the names of a
// taken text once each. The counter "per_MiB" is the time per MiB of the text.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_filter=outsideXml
//
// Each route reads with its own cap, which is the argument of the benchmarks of names: a news
// download (64 KiB), the news cache (128 KiB), a settings file (256 KiB), a host state, a
// preset file or a paste (1 MiB), and the render tool's state file (4 MiB: four times the
// state's cap, room for a host's blob that holds the state in base 64; the state inside it is
// then read with the state's cap of 1 MiB). Their texts take new names in every iteration, as
// a host that hands over one hostile state after another would.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "ClapTestHost.h"
#include "core/OndrelProcessor.h"
#include "core/platform/OutsideXml.h"
#include "formats/clap/ClapPlugin.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr size_t stateCap = 1 << 20;

void reportPerMiB (benchmark::State& state, size_t textBytes)
{
    state.SetBytesProcessed (state.iterations() * (int64_t) textBytes);
    // Inverted, the rate in MiB is the time per MiB.
    state.counters["per_MiB"] = benchmark::Counter ((double) textBytes / (1 << 20),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void expectRead (benchmark::State& state, bool taken, bool expectTaken)
{
    if (taken != expectTaken)
        state.SkipWithError ("the text was not read as expected");
}

void parseText (benchmark::State& state, const std::string& text, size_t cap, bool expectTaken)
{
    for (auto _ : state)
    {
        const auto parsed = outsidexml::parse (text.data(), text.size(), cap);
        expectRead (state, static_cast<bool> (parsed), expectTaken);
        benchmark::DoNotOptimize (parsed.element.get());
    }
    reportPerMiB (state, text.size());
}

/** A prefix no earlier text has used, so that no text finds its names in JUCE's pool already. */
std::string freshNamePrefix()
{
    static int texts = 0;
    return "t" + std::to_string (texts++) + "_";
}

std::string attributes (int count, const std::string& prefix = {})
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " " + prefix + "a" + std::to_string (i) + "=\"0.5\"";
    return text;
}

/** Empty elements, each with a name of its own, as many as the cap holds. */
std::string distinctNamesFilling (size_t cap, const std::string& rootTag, const std::string& prefix)
{
    std::string text = "<" + rootTag + ">";
    const auto end = "</" + rootTag + ">";
    for (int i = 0;; ++i)
    {
        const auto element = "<" + prefix + std::to_string (i) + "/>";
        if (text.size() + element.size() + end.size() > cap)
            break;
        text += element;
    }
    return text + end;
}

/** The most the reader takes within the cap: every name the bound allows, then elements at the
    attribute bound (JUCE walks an element's attributes for each one it adds) up to the element
    bound, and a comment to fill what is left of the cap. */
std::string mostTakenFilling (size_t cap, const std::string& rootTag, const std::string& prefix)
{
    std::string text = "<" + rootTag + ">";
    const auto end = "</" + rootTag + ">";
    const auto widest = "<" + prefix + "e0" + attributes (outsidexml::maxAttributes, prefix) + "/>";
    constexpr size_t commentMarks = 7; // "<!--" and "-->"

    // The root's name, the elements' and the attributes'.
    const auto numElementNames = outsidexml::maxDistinctNames - 1 - outsidexml::maxAttributes;
    int numElements = 1;
    for (; numElements <= numElementNames; ++numElements)
        text += "<" + prefix + "e" + std::to_string (numElements - 1) + "/>";
    for (; numElements < outsidexml::maxElements && text.size() + widest.size() + end.size() + commentMarks <= cap; ++numElements)
        text += widest;

    if (text.size() + end.size() + commentMarks <= cap)
        text += "<!--" + std::string (cap - text.size() - end.size() - commentMarks, ' ') + "-->";
    return text + end;
}

std::string filling (bool distinctNames, size_t cap, const std::string& rootTag)
{
    return distinctNames ? distinctNamesFilling (cap, rootTag, freshNamePrefix()) : mostTakenFilling (cap, rootTag, freshNamePrefix());
}

/** A text of the cap's size made anew, with new names, for every iteration. */
void parseFilling (benchmark::State& state, bool distinctNames)
{
    const auto cap = (size_t) state.range (0);
    size_t textBytes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto text = filling (distinctNames, cap, "r");
        textBytes = text.size();
        state.ResumeTiming();

        const auto parsed = outsidexml::parse (text.data(), text.size(), cap);
        expectRead (state, static_cast<bool> (parsed), ! distinctNames);
        benchmark::DoNotOptimize (parsed.element.get());
    }
    reportPerMiB (state, textBytes);
}

void outsideXmlDistinctNames (benchmark::State& state) { parseFilling (state, true); }
void outsideXmlMostTaken (benchmark::State& state) { parseFilling (state, false); }

void outsideXmlState (benchmark::State& state)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Ondrel_SETTINGS" + attributes (35) + "/>\r\n";
    parseText (state, text, stateCap, true);
}

void outsideXmlChildren (benchmark::State& state)
{
    std::string text = "<a>";
    for (int i = 0; i < state.range (0); ++i)
        text += "<b/>x";
    parseText (state, text + "</a>", stateCap, true);
}

void outsideXmlAttributesAtTheBound (benchmark::State& state)
{
    std::string text;
    for (int element = 0; element < state.range (0); ++element)
        text += "<b" + attributes (outsidexml::maxAttributes) + "/>";
    parseText (state, "<a>" + text + "</a>", stateCap, true);
}

void outsideXmlAttributesBeyondTheBound (benchmark::State& state)
{
    parseText (state, "<a" + attributes ((int) state.range (0)) + "/>", stateCap, false);
}

//==============================================================================
/** A state text at the cap as a host holds it: in JUCE's binary wrapping (8 bytes ahead, a
    zero behind, outside the text's cap). */
std::vector<std::uint8_t> hostStateFilling (bool distinctNames)
{
    const auto text = filling (distinctNames, stateCap, "Ondrel_SETTINGS");
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356);
    blob.writeInt ((int) text.size());
    blob.write (text.data(), text.size());
    blob.writeByte (0);

    const auto* bytes = static_cast<const std::uint8_t*> (blob.getData());
    return { bytes, bytes + blob.getDataSize() };
}

constexpr size_t wrappingBytes = 9;

/** A host's state through the processor (VST3), on the host's thread: read and applied. */
void outsideXmlHostState (benchmark::State& state, bool distinctNames)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OndrelProcessor processor;
    size_t textBytes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto blob = hostStateFilling (distinctNames);
        textBytes = blob.size() - wrappingBytes;
        state.ResumeTiming();

        processor.setStateInformation (blob.data(), (int) blob.size());
    }
    reportPerMiB (state, textBytes);
}

/** The same through the CLAP layer, which looks at the element's tag before it loads it. */
void outsideXmlClapState (benchmark::State& state, bool distinctNames)
{
    clap_test::ClapTestHost host;
    clap_test::HostedPlugin plugin (host, kestrin::clap::createPlugin (host.clapHost()));
    if (! plugin.isValid())
        return state.SkipWithError ("no plug-in");
    size_t textBytes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto blob = hostStateFilling (distinctNames);
        textBytes = blob.size() - wrappingBytes;
        clap_test::StreamIn stream (std::move (blob));
        state.ResumeTiming();

        expectRead (state, plugin.loadState (stream), ! distinctNames);
    }
    reportPerMiB (state, textBytes);
}
} // namespace

BENCHMARK (outsideXmlState)->Unit (benchmark::kMicrosecond);
BENCHMARK (outsideXmlDistinctNames)->Arg (64 << 10)->Arg (128 << 10)->Arg (256 << 10)->Arg (1 << 20)->Arg (4 << 20)->Unit (benchmark::kMillisecond);
BENCHMARK (outsideXmlMostTaken)->Arg (64 << 10)->Arg (128 << 10)->Arg (256 << 10)->Arg (1 << 20)->Arg (4 << 20)->Unit (benchmark::kMillisecond);
// Two sizes each, about ten times apart: the time grows with the size, not with its square.
BENCHMARK (outsideXmlChildren)->Arg (200)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (outsideXmlAttributesAtTheBound)->Arg (10)->Arg (100)->Unit (benchmark::kMillisecond);
BENCHMARK (outsideXmlAttributesBeyondTheBound)->Arg (10000)->Arg (80000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (outsideXmlHostState, distinctNames, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (outsideXmlHostState, mostTaken, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (outsideXmlClapState, distinctNames, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (outsideXmlClapState, mostTaken, false)->Unit (benchmark::kMillisecond);
