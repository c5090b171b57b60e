// How long the settings store takes to load the largest product settings file it reads: the
// file sits in a folder every user of a Windows machine can write, and the processor loads it
// on the host's thread when it is constructed. The file is filled to the store's cap with
// empty attributes of the shortest distinct names, so it holds as many as a file can.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_filter=settings

#include <benchmark/benchmark.h>

#include "benchmarks/TemporaryHome.h"
#include "core/platform/SettingsStore.h"

namespace
{
/** The index-th shortest attribute name: a letter or "_" first, then letters, digits, "_",
    "-" or ".". */
juce::String attributeName (int index)
{
    static const juce::String first ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
    static const juce::String rest = first + "0123456789-.";

    auto remaining = index;
    int length = 1;
    for (int namesOfLength = first.length(); remaining >= namesOfLength; namesOfLength *= rest.length(), ++length)
        remaining -= namesOfLength;

    juce::String name;
    for (int position = length - 1; position > 0; --position, remaining /= rest.length())
        name = juce::String::charToString (rest[remaining % rest.length()]) + name;
    return juce::String::charToString (first[remaining]) + name;
}

/** A settings file of exactly maxBytes: as many empty attributes as fit. */
juce::MemoryBlock settingsFileAtTheCap (size_t maxBytes, int& numAttributes)
{
    const juce::String head ("<?xml version=\"1.0\"?>\n<Ondrel_GLOBAL_SETTINGS"), tail ("/>\n");
    juce::MemoryOutputStream text;
    text << head;

    for (numAttributes = 0;; ++numAttributes)
    {
        const auto attribute = " " + attributeName (numAttributes) + "=\"\"";
        if (text.getDataSize() + (size_t) attribute.length() + (size_t) tail.length() > maxBytes)
            break;
        text << attribute;
    }

    // Padding inside the tag fills the last few bytes, so the file is at the cap exactly.
    text << juce::String::repeatedString (" ", (int) (maxBytes - text.getDataSize() - (size_t) tail.length())) << tail;
    return text.getMemoryBlock();
}

void settingsLoadAtTheCap (benchmark::State& state)
{
    benchmarks::TemporaryHome temporaryHome;
    SettingsStore store;
    const juce::File file (store.getProductFile());

    int numAttributes = 0;
    const auto bytes = settingsFileAtTheCap (SettingsStore::maxFileBytes, numAttributes);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    if (file.getSize() != (juce::int64) SettingsStore::maxFileBytes)
        state.SkipWithError ("the file is not at the cap");

    for (auto _ : state)
        benchmark::DoNotOptimize (store.loadProduct());

    state.counters["attributesInFile"] = numAttributes;
    state.counters["attributesKept"] = store.loadProduct()->getNumAttributes();
}
} // namespace

BENCHMARK (settingsLoadAtTheCap)->Name ("settings/loadAFileAtTheCap")->Unit (benchmark::kMillisecond);
