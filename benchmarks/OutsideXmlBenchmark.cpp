// Reading outside XML at its worst within the caps (1 MiB, a state's): the element is built in
// one pass, children attached without walking their siblings, and the bound on attributes keeps
// JUCE's attribute list, which is walked for every attribute added, short; an element beyond the
// bound is refused before any of its attributes is added.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_filter=outsideXml

#include <benchmark/benchmark.h>

#include "core/platform/OutsideXml.h"

#include <string>

namespace
{
constexpr size_t stateCap = 1 << 20;

void parseText (benchmark::State& state, const std::string& text, bool expectTaken)
{
    for (auto _ : state)
    {
        const auto parsed = outsidexml::parse (text.data(), text.size(), stateCap);
        if (static_cast<bool> (parsed) != expectTaken)
            state.SkipWithError ("the text was not read as expected");
        benchmark::DoNotOptimize (parsed.element.get());
    }

    state.SetBytesProcessed (state.iterations() * (int64_t) text.size());
}

std::string attributes (int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"0.5\"";
    return text;
}

void outsideXmlState (benchmark::State& state)
{
    parseText (state, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Ondrel_SETTINGS" + attributes (35) + "/>\r\n", true);
}

void outsideXmlChildren (benchmark::State& state)
{
    std::string text = "<a>";
    for (int i = 0; i < state.range (0); ++i)
        text += "<b/>x";
    parseText (state, text + "</a>", true);
}

void outsideXmlAttributesAtTheBound (benchmark::State& state)
{
    std::string text;
    for (int element = 0; element < state.range (0); ++element)
        text += "<b" + attributes (outsidexml::maxAttributes) + "/>";
    parseText (state, "<a>" + text + "</a>", true);
}

void outsideXmlAttributesBeyondTheBound (benchmark::State& state)
{
    parseText (state, "<a" + attributes ((int) state.range (0)) + "/>", false);
}
} // namespace

BENCHMARK (outsideXmlState)->Unit (benchmark::kMicrosecond);
// Two sizes each, about ten times apart: the time grows with the size, not with its square.
BENCHMARK (outsideXmlChildren)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (outsideXmlAttributesAtTheBound)->Arg (10)->Arg (100)->Unit (benchmark::kMillisecond);
BENCHMARK (outsideXmlAttributesBeyondTheBound)->Arg (10000)->Arg (80000)->Unit (benchmark::kMillisecond);
