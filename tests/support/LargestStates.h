#pragma once

#include "core/OndrelProcessor.h"
#include "core/StateLimits.h"
#include "support/HostileInput.h"

#include <vector>

namespace testsupport
{
/** A state text the plug-in takes whose texts JUCE's writer spells longer than they are read,
    wrapped as a host hands it over. */
struct LargeState
{
    const char* name;
    juce::MemoryBlock blob;
};

/** The largest states the plug-in takes: one that fills the cap to its last byte beside every
    parameter, its texts of characters JUCE writes as "&#1114111;" (4 bytes read, 10 written),
    and one whose preset text is 200,000 "é" (2 bytes read, 6 written). */
inline std::vector<LargeState> largestStatesTaken()
{
    const juce::String widest = juce::String::charToString ((juce::juce_wchar) 0x10ffff);
    OndrelProcessor processor;
    juce::String parameters;
    for (auto* parameter : processor.getParameters())
        parameters << " " << parameter->getName (50).removeCharacters (" ") << "=\"0.25\"";

    const auto lockText = "Mix|Echo Time|" + juce::String::repeatedString (widest, 1000);
    const juce::String start = "<Ondrel_SETTINGS" + parameters + " Oversample=\"8\" EchoLevelPost=\"0\" HostBypass=\"1\""
                             + " ParameterLock=\"" + lockText + "\" Preset=\"";
    const juce::String end = "\"/>";
    const auto presetBytes = stateLimits::maxStateTextBytes - start.getNumBytesAsUTF8() - end.getNumBytesAsUTF8();
    const auto atTheCap = start + juce::String::repeatedString (widest, (int) (presetBytes / 4))
                        + juce::String::repeatedString ("x", (int) (presetBytes % 4)) + end;

    const auto eAcute = juce::String::charToString ((juce::juce_wchar) 0xe9);
    const auto manyEAcutes = "<Ondrel_SETTINGS Mix=\"0.25\" Preset=\"" + juce::String::repeatedString (eAcute, 200000) + "\"/>";

    return { { "a state that fills the cap", binaryStateOf (atTheCap) },
             { "a preset text of 200,000 e-acutes", binaryStateOf (manyEAcutes) } };
}
} // namespace testsupport
