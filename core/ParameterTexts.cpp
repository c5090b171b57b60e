#include "core/ParameterTexts.h"

#include "dsp/WireEcho.h"

#include <cmath>

namespace parameterTexts
{
using kestrin::fixed;
using kestrin::readNumber;

const char* const echoDivisionNames[15] = { "2/1", "1/1", "1/2D", "1/1T", "1/2",  "1/4D", "1/2T", "1/4",
                                            "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/16T" };

namespace
{
    constexpr int numDivisions = 15;
    constexpr int defaultDivision = 10; // "1/8"

    float squareRootOrZero (float x) { return x < 0.0f ? 0.0f : std::sqrt (x); }

    /** Milliseconds named by a text: a plain number is milliseconds, a number followed by
        "s" or "sec" (but not "ms") is seconds. */
    float millisecondsFromText (const juce::String& text)
    {
        const auto number = readNumber (text);
        const auto unit = text.trim().trimCharactersAtStart ("+-0123456789.eE ").toLowerCase();
        const bool seconds = unit.startsWith ("s");
        return seconds ? number * 1000.0f : number;
    }
} // namespace

int echoDivisionIndex (float normalisedValue) noexcept
{
    return static_cast<int> ((1.0f - normalisedValue) * 14.0f);
}

float echoValueForDivision (int divisionIndex) noexcept
{
    // (14 - i) / 14 rounded to float can land a hair above the boundary, where the
    // truncation gives i - 1; step down until it names i.
    auto value = static_cast<float> (14 - divisionIndex) / 14.0f;
    while (echoDivisionIndex (value) < divisionIndex)
        value = std::nextafter (value, 0.0f);
    return value;
}

juce::String recStopSpeedText (float v)
{
    return fixed (v * v * 10.0f, 2) + "sec";
}

float recStopSpeedFromText (const juce::String& text)
{
    return squareRootOrZero (readNumber (text) / 10.0f);
}

juce::String echoTimeText (float v, bool syncOn)
{
    if (syncOn)
    {
        const auto index = echoDivisionIndex (v);
        if (index >= 0 && index < numDivisions)
            return echoDivisionNames[index];
    }

    const auto seconds = WireEcho::freeLoopTimeFor (v);
    if (seconds < 1.0f)
        return juce::String (static_cast<int> (seconds * 1000.0f)) + "ms";
    return fixed (seconds, 1) + "sec";
}

float echoTimeFromText (const juce::String& text, bool syncOn)
{
    // The top of the knob reads "1.0sec", so a number of seconds counts as 1000 ms here too.
    if (! syncOn)
        return (millisecondsFromText (text) - 1.0f) * 0.001001001f;

    auto index = defaultDivision;
    for (int i = 0; i < numDivisions; ++i)
    {
        if (text.equalsIgnoreCase (echoDivisionNames[i]))
        {
            index = i;
            break;
        }
    }
    return echoValueForDivision (index);
}

juce::String noiseAttackText (float v)
{
    if (v >= 1.0f)
        return "1sec";

    const auto milliseconds = v * v * 1000.0f;
    if (milliseconds < 1.0f)
        return fixed (milliseconds, 2) + "ms";
    return juce::String (static_cast<int> (milliseconds)) + "ms";
}

float noiseAttackFromText (const juce::String& text)
{
    return squareRootOrZero (millisecondsFromText (text) / 1000.0f);
}

juce::String noiseReleaseText (float v)
{
    const auto milliseconds = v * v * 10000.0f;
    if (milliseconds < 1.0f)
        return fixed (milliseconds, 2) + "ms";
    if (milliseconds < 1000.0f)
        return juce::String (static_cast<int> (milliseconds)) + "ms";
    return fixed (milliseconds / 1000.0f, 1) + "sec";
}

float noiseReleaseFromText (const juce::String& text)
{
    return squareRootOrZero (millisecondsFromText (text) / 10000.0f);
}
} // namespace parameterTexts
