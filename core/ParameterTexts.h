#pragma once

#include "core/KestrinParameters.h"

/** The product's own value texts for the four parameters that show times or note divisions.
    Each works on the normalised value, which equals the real value of their 0-to-1 ranges. */
namespace parameterTexts
{
/** The echo's note divisions, longest first: index i is shown for trunc((1 - v) * 14) == i. */
extern const char* const echoDivisionNames[15];

/** The division index that both the Echo Time text and the echo mapping derive from v. */
int echoDivisionIndex (float normalisedValue) noexcept;

/** The normalised value whose division index is exactly i, even in single precision. */
float echoValueForDivision (int divisionIndex) noexcept;

juce::String recStopSpeedText (float normalisedValue);
float recStopSpeedFromText (const juce::String& text);

juce::String echoTimeText (float normalisedValue, bool syncOn);
float echoTimeFromText (const juce::String& text, bool syncOn);

juce::String noiseAttackText (float normalisedValue);
float noiseAttackFromText (const juce::String& text);

juce::String noiseReleaseText (float normalisedValue);
float noiseReleaseFromText (const juce::String& text);
} // namespace parameterTexts
