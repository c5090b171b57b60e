// The twelve display types of the float parameter: for each, the mapping between normalised
// and real value, the text of a value, and the value of a typed text.

#include "core/KestrinParameters.h"

#include <cmath>
#include <limits>

namespace kestrin
{
namespace
{
    using Range = juce::NormalisableRange<float>;
    using Remap = Range::ValueRemapFunction;

    // Casting to int drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2; every
    // whole-number text below relies on this.
    int truncated (float x) { return static_cast<int> (x); }

    juce::String truncatedText (float x) { return juce::String (truncated (x)); }

    // A remap that ignores the range ends and returns its input unchanged.
    Remap identity()
    {
        return [] (float, float, float x) { return x; };
    }

    //==============================================================================
    // Range mappings

    Range identityRange (float start, float end)
    {
        // With identity remaps the real value equals the normalised value, so this is only
        // meaningful for the 0-to-1 range it is given.
        return { start, end, identity(), identity() };
    }

    // Interpolates the logarithms of the ends; for 20 to 20000, v = 0.5 gives sqrt(20 * 20000),
    // about 632. The inverse answers 0 for r <= 0 instead of taking a logarithm of it. Both ends
    // must be positive and differ.
    Range logRange (float start, float end)
    {
        return { start, end,
                 [] (float s, float e, float v) { return std::exp (std::log (s) + (std::log (e) - std::log (s)) * v); },
                 [] (float s, float e, float r) { return r <= 0.0f ? 0.0f : (std::log (r) - std::log (s)) / (std::log (e) - std::log (s)); } };
    }

    /** Square law below unity and a straight line above it, so v = 0.5 is exactly unity gain. */
    Range gainWithSilenceRange (float start, float end)
    {
        // A range that starts at or above unity has no part below unity to square, so it is mapped
        // logarithmically.
        if (start >= 1.0f)
            return logRange (start, end);

        if (end > 1.0f)
            return { start, end,
                     [] (float s, float e, float v)
                     {
                         // Below the middle the root runs from start to 1, so v = 0 gives start
                         // squared and v = 0.5 gives exactly 1. With start 0, v = 0.25 gives a
                         // root of 0.5 and a gain of 0.25.
                         if (v <= 0.5f)
                         {
                             const auto root = (1.0f - s) * 2.0f * v + s;
                             return root * root;
                         }
                         // Above the middle the gain runs linearly from 1 up to end; with end 2, v
                         // = 0.75 gives 1.5.
                         return (e - 1.0f) * 2.0f * (v - 0.5f) + 1.0f;
                     },
                     [] (float s, float e, float r)
                     {
                         // Inverts each half; with start 0, r = 0.25 gives sqrt 0.5 times 0.5, so
                         // v = 0.25.
                         if (r <= 1.0f)
                             return (std::sqrt (r) - s) * 0.5f / (1.0f - s);
                         return 0.5f / (e - 1.0f) * (r - 1.0f) + 0.5f;
                     } };

        // When end is at most 1, the whole knob is a square law whose root runs linearly from
        // start to end.
        return { start, end,
                 [] (float s, float e, float v)
                 {
                     const auto root = (e - s) * v + s;
                     return root * root;
                 },
                 [] (float s, float e, float r) { return (std::sqrt (r) - s) / (e - s); } };
    }

    // Puts most of the knob at the low end; for 20 to 20000, v = 0.5 gives 20 + 19980 / 16, about
    // 1269.
    Range quarticRange (float start, float end)
    {
        return { start, end,
                 [] (float s, float e, float v) { return s + (e - s) * std::pow (v, 4.0f); },
                 [] (float s, float e, float r) { return std::pow ((r - s) / (e - s), 0.25f); } };
    }

    Range linearRange (float start, float end)
    {
        return { start, end,
                 [] (float s, float e, float v) { return s + (e - s) * v; },
                 [] (float s, float e, float r) { return (r - s) / (e - s); } };
    }

    // v = 0.5 reaches a quarter of the way from start to end.
    Range squareLawRange (float start, float end)
    {
        return { start, end,
                 [] (float s, float e, float v) { return s + (e - s) * v * v; },
                 [] (float s, float e, float r) { return std::sqrt ((r - s) / (e - s)); } };
    }

    // Ignores any caller's range: v = 0 is -100, v = 0.5 is 0 and v = 1 is 100.
    Range panRange()
    {
        return { -100.0f, 100.0f,
                 [] (float, float, float v) { return 200.0f * v - 100.0f; },
                 [] (float, float, float r) { return (r + 100.0f) * 0.005f; } };
    }

    //==============================================================================
    // Value to text

    juce::String percentText (float r) { return truncatedText (r * 100.0f) + "%"; }

    // 0.5 is the neutral point; r = 0.75 shows "+50%" and r = 0.25 shows "-50%".
    juce::String bipolarPercentText (float r)
    {
        if (r > 0.5f)
            return "+" + truncatedText ((r - 0.5f) * 2.0f * 100.0f) + "%";
        if (r < 0.5f)
            return "-" + truncatedText ((1.0f - 2.0f * r) * 100.0f) + "%";
        return "off";
    }

    juce::String decibelText (float r, bool silenceAsMinusInfinity)
    {
        // Only the gain-with-silence type shows exact zero as "-inf"; the other type shows it as
        // "-100.0 dB".
        if (r == 0.0f && silenceAsMinusInfinity)
            return "-inf";

        // Clamped at -100 dB, and r = 0.5 gives about -6.02, shown as "-6.0 dB".
        const auto decibels = r > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (r)) : -100.0f;
        return fixed (decibels, 1) + " dB";
    }

    juce::String frequencyText (float r)
    {
        // 1500 shows as "1.5kHz" and 440.7 as "440Hz". Below 20 Hz, two decimals are shown, and
        // below 0.1 Hz, three.
        if (r > 999.0f)
            return fixed (r / 1000.0f, 1) + "kHz";
        if (r < 0.1f)
            return fixed (r, 3) + "Hz";
        if (r < 20.0f)
            return fixed (r, 2) + "Hz";
        return truncatedText (r) + "Hz";
    }

    // Only positive values get a sign added; negative ones carry their own minus from the number
    // text.
    juce::String signedLinearText (float r) { return (r > 0.0f ? "+" : "") + fixed (r, 1); }

    juce::String panText (float r)
    {
        // The magnitude is truncated, so 30.9 shows "30R" and -30.9 shows "30L".
        if (r > 0.0f)
            return truncatedText (r) + "R";
        if (r < 0.0f)
            return truncatedText (-r) + "L";
        return "Center";
    }

    juce::String stereoWidthText (float r)
    {
        // Only the three exact values get names; 0.75 shows as "75%".
        if (r == 0.0f)
            return "mono";
        if (r == 0.5f)
            return "off";
        if (r == 1.0f)
            return "wide";
        return percentText (r);
    }

    juce::String amountText (float r)
    {
        // Values within 0.001 of zero read "off"; truncation keeps the minus, so -3.7 shows "-3".
        if (r > 0.001f)
            return "+" + truncatedText (r);
        if (r < -0.001f)
            return truncatedText (r);
        return "off";
    }

    //==============================================================================
    // Text to value

    float percentFromText (const juce::String& text) { return readNumber (text) / 100.0f; }

    // Reverses the bipolar text: 50 gives 0.75, -50 gives 0.25, and zero, including text that
    // reads as zero, gives the neutral 0.5.
    float bipolarPercentFromText (const juce::String& text)
    {
        const auto n = readNumber (text);
        if (n > 0.0f)
            return n / 100.0f * 0.5f + 0.5f;
        if (n < 0.0f)
            return 0.5f - (-n) / 100.0f * 0.5f;
        return 0.5f;
    }

    // Multiplying by 0.05 divides the decibels by 20, so "-6" gives about 0.501. At or below -100,
    // including "-inf", the gain is 0, matching the text side.
    float gainFromDecibelText (const juce::String& text)
    {
        const auto n = readNumber (text);
        return n > -100.0f ? std::pow (10.0f, n * 0.05f) : 0.0f;
    }

    // Any k in the text scales by 1000, so "1.5kHz" gives 1500.
    float frequencyFromText (const juce::String& text)
    {
        const auto n = readNumber (text);
        return text.containsIgnoreCase ("k") ? n * 1000.0f : n;
    }

    // "30L" gives -30; "Center" contains no L and reads as 0.
    float panFromText (const juce::String& text)
    {
        const auto n = readNumber (text);
        return text.containsIgnoreCase ("L") ? -n : n;
    }

    // Nudges the value 0.0001 away from zero, so that a typed 3 that lands a hair low after the
    // normalised round trip still truncates to "+3".
    float amountFromText (const juce::String& text)
    {
        const auto n = readNumber (text);
        if (n > 0.0f)
            return n + 0.0001f;
        if (n < 0.0f)
            return n - 0.0001f;
        return 0.0f;
    }

    // Adapts a one-argument text function to the value-to-text signature, passing it only the real
    // value and dropping the other two arguments.
    template <typename TextFunction>
    KestrinParameterFloat::ValueToText fromReal (TextFunction function)
    {
        return [function] (float realValue, float, int) { return function (realValue); };
    }
} // namespace

// Leading white space is skipped and "-inf" in any case gives negative infinity; otherwise the
// number at the start of the text is read.
float readNumber (const juce::String& text)
{
    if (text.trimStart().startsWithIgnoreCase ("-inf"))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float> (text.getDoubleValue());
}

// Uses the given number of decimal places, so -6.0206 with 1 becomes "-6.0".
juce::String fixed (double number, int decimals)
{
    return juce::String (number, decimals);
}

DisplayConversions makeDisplayConversions (int displayType, float minimum, float maximum)
{
    // Each type yields a range, a value-to-text and a text-to-value. The percent, bipolar, pan,
    // stereo width and signed amount types ignore minimum and maximum.
    switch (displayType)
    {
        case percent:          return { identityRange (0.0f, 1.0f), fromReal (percentText), percentFromText };
        case bipolarPercent:   return { identityRange (0.0f, 1.0f), fromReal (bipolarPercentText), bipolarPercentFromText };
        case gainWithSilence:  return { gainWithSilenceRange (minimum, maximum), fromReal ([] (float r) { return decibelText (r, true); }), gainFromDecibelText };
        case logGain:          return { logRange (minimum, maximum), fromReal ([] (float r) { return decibelText (r, false); }), gainFromDecibelText };
        case logFrequency:     return { logRange (minimum, maximum), fromReal (frequencyText), frequencyFromText };
        case quarticFrequency: return { quarticRange (minimum, maximum), fromReal (frequencyText), frequencyFromText };
        case signedLinear:     return { linearRange (minimum, maximum), fromReal (signedLinearText), readNumber };
        case squareLaw:        return { squareLawRange (minimum, maximum), fromReal ([] (float r) { return fixed (r, 1); }), readNumber };
        case pan:              return { panRange(), fromReal (panText), panFromText };
        case stereoWidth:      return { identityRange (0.0f, 1.0f), fromReal (stereoWidthText), percentFromText };
        // The signed amount reuses the fixed -100 to 100 pan range, with amount texts in place of
        // pan texts.
        case signedAmount:     return { panRange(), fromReal (amountText), amountFromText };
        // The whole of -200 to 0 is reachable: the knob runs linearly from -200 up to off.
        case negativeAmount:   return { linearRange (-200.0f, 0.0f), fromReal (amountText), amountFromText };
        // An unknown type asserts in debug builds and then falls back to the percent conversions.
        default:
            jassertfalse; // no such display type
            return makeDisplayConversions (percent, minimum, maximum);
    }
}
} // namespace kestrin
