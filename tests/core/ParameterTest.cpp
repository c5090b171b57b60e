/*
 * Tests the parameter classes and their texts without audio. A float parameter keeps its real
 * value clamped into its range while its smoother target takes the raw normalised value, and the
 * smoothers move only when updateSmoothers runs, so setValue can come from any thread. Each
 * display type turns a real value into text and typed text back into a normalised value. Bool
 * parameters keep their raw value and pick a label by halves. The echo-time, Rec Stop speed and
 * noise envelope helpers read back what they print.
 */
#include <gtest/gtest.h>

#include "core/KestrinParameters.h"
#include "core/OndrelProcessor.h"
#include "core/ParameterTexts.h"

using kestrin::KestrinParameterBool;
using kestrin::KestrinParameterFloat;

namespace
{
// Builds a float parameter named "Test Value", version 1, with no callback, the given display type
// and the range [minimum, maximum].
KestrinParameterFloat makeFloat (int displayType, float minimum = 0.0f, float maximum = 1.0f, float defaultValue = 0.5f)
{
    return KestrinParameterFloat ({ "Test Value", 1 }, defaultValue, {}, displayType, { minimum, maximum });
}
} // namespace

TEST (KestrinParameterFloat, IdDropsSpacesAndNameKeepsThem)
{
    auto parameter = makeFloat (kestrin::percent);
    // The ID drops the space, while the name keeps it.
    EXPECT_EQ (parameter.getParameterID(), "TestValue");
    EXPECT_EQ (parameter.getName (50), "Test Value");
    EXPECT_EQ (parameter.getVersionHint(), 1);
}

TEST (KestrinParameterFloat, StoresTheRealValueAndClampsTheNormalisedOne)
{
    // The range runs from 0 to 4, so the out-of-range 1.7 clamps to the real top of 4 and a
    // normalised value of 1, yet the normalised smoother still targets the raw 1.7.
    KestrinParameterFloat parameter ({ "Four", 1 }, 0.0f, juce::NormalisableRange<float> (0.0f, 4.0f), {}, {}, {});
    parameter.setValue (1.7f);
    parameter.updateSmoothers();
    EXPECT_EQ (parameter.value.load(), 4.0f);
    EXPECT_EQ (parameter.getValue(), 1.0f);
    EXPECT_EQ (parameter.smoothedNormalisedValue.target, 1.7f);
}

TEST (KestrinParameterFloat, TextOfAnOutOfRangeValuePassesTheRawNormalisedValueOn)
{
    float seenReal = -1.0f, seenNormalised = 0.0f;
    // The callback records what getText passes on: -0.2 reaches it unclamped as the normalised
    // value, but as the range bottom, 2, for the real one.
    KestrinParameterFloat parameter ({ "Spy", 1 }, 0.5f, juce::NormalisableRange<float> (2.0f, 3.0f),
                                     [&] (float real, float normalised, int) { seenReal = real; seenNormalised = normalised; return juce::String(); },
                                     {}, {});
    parameter.getText (-0.2f, 10);
    EXPECT_EQ (seenReal, 2.0f);
    EXPECT_EQ (seenNormalised, -0.2f);
}

TEST (KestrinParameterFloat, ConstructionCallsTheCallbackTwice)
{
    int calls = 0;
    KestrinParameterFloat parameter ({ "Counted", 1 }, 0.3f, [&] (const juce::String&, float) { ++calls; },
                                     kestrin::percent, { 0.0f, 1.0f });
    // The float constructor calls its callback twice, and the bool one below never does.
    EXPECT_EQ (calls, 2);

    int boolCalls = 0;
    KestrinParameterBool toggle ({ "Toggle", 1 }, true, [&] (const juce::String&, float) { ++boolCalls; }, { "off", "on" });
    EXPECT_EQ (boolCalls, 0);
}

TEST (KestrinParameterFloat, FallbackTextUsesTheDecimalsOfTheInterval)
{
    struct Case { float interval; float value; const char* text; };
    // The text has as many decimals as the interval: seven for no interval, two for 0.05, one for
    // 0.5, none for 1.
    const Case cases[] = { { 0.0f, 0.25f, "0.2500000" }, { 1.0f, 3.0f, "3" }, { 0.05f, 0.35f, "0.35" }, { 0.5f, 2.5f, "2.5" } };

    for (const auto& c : cases)
    {
        KestrinParameterFloat parameter ({ "Plain", 1 }, 0.0f, juce::NormalisableRange<float> (0.0f, 10.0f, c.interval), {}, {}, {});
        // getText takes a normalised value, so the real value is converted first.
        EXPECT_EQ (parameter.getText (parameter.range.convertTo0to1 (c.value), 0), c.text) << c.interval;
    }
}

TEST (KestrinParameterFloat, SmoothedGainMultipliesBothChannelsByTheSameRamp)
{
    auto parameter = makeFloat (kestrin::percent, 0.0f, 1.0f, 1.0f);
    // A 10 ms ramp at 44.1 kHz is 441 steps.
    parameter.smoothedValue.reset (44100.0, 0.01);
    parameter.setValue (0.0f);
    parameter.updateSmoothers();

    float left[441], right[441];
    std::fill (std::begin (left), std::end (left), 1.0f);
    std::fill (std::begin (right), std::end (right), 1.0f);
    parameter.applySmoothedGain (left, right, 441);

    // The first sample already carries one step down, 1 - 1/441 = 440/441, and the last one
    // reaches 0.
    EXPECT_FLOAT_EQ (left[0], 440.0f / 441.0f);
    for (int i = 0; i < 441; ++i)
        EXPECT_EQ (left[i], right[i]);
    EXPECT_EQ (left[440], 0.0f);
}

//==============================================================================
struct TextCase
{
    int displayType;
    float minimum, maximum;
    float realValue;
    const char* text;
};

TEST (DisplayTypes, ValueToText)
{
    const TextCase cases[] = {
        { kestrin::percent, 0, 1, 0.999f, "99%" },
        { kestrin::percent, 0, 1, 1.0f, "100%" },
        { kestrin::bipolarPercent, 0, 1, 0.75f, "+50%" },
        { kestrin::bipolarPercent, 0, 1, 0.25f, "-50%" },
        { kestrin::bipolarPercent, 0, 1, 0.5f, "off" },
        { kestrin::gainWithSilence, 0, 4, 1.0f, "0.0 dB" },
        { kestrin::gainWithSilence, 0, 4, 0.25f, "-12.0 dB" },
        { kestrin::gainWithSilence, 0, 4, 4.0f, "12.0 dB" },
        { kestrin::gainWithSilence, 0, 4, 0.0f, "-inf" },
        { kestrin::gainWithSilence, 0, 2, 2.0f, "6.0 dB" },
        { kestrin::logGain, 0.063096f, 15.848932f, 0.063096f, "-24.0 dB" },
        { kestrin::logGain, 0.063096f, 15.848932f, 15.848932f, "24.0 dB" },
        { kestrin::logFrequency, 20, 20000, 1500.0f, "1.5kHz" },
        { kestrin::logFrequency, 20, 20000, 25.7f, "25Hz" },
        { kestrin::quarticFrequency, 0.01f, 100, 0.05f, "0.050Hz" },
        { kestrin::quarticFrequency, 0.01f, 100, 12.5f, "12.50Hz" },
        { kestrin::signedLinear, -10, 10, 2.5f, "+2.5" },
        { kestrin::signedLinear, -10, 10, -2.5f, "-2.5" },
        { kestrin::squareLaw, 0, 10, 2.26f, "2.3" },
        { kestrin::pan, 0, 0, 0.4f, "0R" },
        { kestrin::pan, 0, 0, -35.0f, "35L" },
        { kestrin::pan, 0, 0, 0.0f, "Center" },
        { kestrin::stereoWidth, 0, 1, 0.0f, "mono" },
        { kestrin::stereoWidth, 0, 1, 0.5f, "off" },
        { kestrin::stereoWidth, 0, 1, 1.0f, "wide" },
        { kestrin::stereoWidth, 0, 1, 0.25f, "25%" },
        { kestrin::signedAmount, 0, 0, 42.5f, "+42" },
        { kestrin::signedAmount, 0, 0, -42.5f, "-42" },
        { kestrin::signedAmount, 0, 0, 0.0f, "off" },
    };

    for (const auto& c : cases)
    {
        // Pan and signedAmount get a zero range, and their texts are still derived from the real
        // value alone.
        auto conversions = kestrin::makeDisplayConversions (c.displayType, c.minimum, c.maximum);
        EXPECT_EQ (conversions.valueToText (c.realValue, 0.0f, 0), c.text) << "type " << c.displayType << " value " << c.realValue;
    }
}

TEST (DisplayTypes, TextToNormalisedValue)
{
    struct Case { int displayType; float minimum, maximum; const char* text; float normalised; };
    const Case cases[] = {
        { kestrin::percent, 0, 1, "150", 1.0f },
        { kestrin::percent, 0, 1, "-20", 0.0f },
        { kestrin::percent, 0, 1, "42%", 0.42f },
        { kestrin::gainWithSilence, 0, 4, "-inf", 0.0f },
        { kestrin::gainWithSilence, 0, 4, "-100", 0.0f },
        { kestrin::gainWithSilence, 0, 4, "-250", 0.0f },
        { kestrin::gainWithSilence, 0, 4, "0", 0.5f },
        { kestrin::gainWithSilence, 0, 4, "6", 0.6659f },
        { kestrin::logGain, 0.063096f, 15.848932f, "0 dB", 0.5f },
        { kestrin::logFrequency, 20, 20000, "1.5k", 0.62500f },
        { kestrin::logFrequency, 20, 20000, "1.5 kHz", 0.62500f },
        { kestrin::pan, 0, 0, "35L", 0.325f },
        { kestrin::pan, 0, 0, "35l", 0.325f },
        { kestrin::bipolarPercent, 0, 1, "-50", 0.25f },
    };

    for (const auto& c : cases)
    {
        auto parameter = makeFloat (c.displayType, c.minimum, c.maximum);
        EXPECT_NEAR (parameter.getValueForText (c.text), c.normalised, 1.0e-4f) << "type " << c.displayType << " text " << c.text;
    }
}

TEST (DisplayTypes, GainRangeReachesUnityAtTheMiddle)
{
    // In this 0 to 4 range the middle of the knob is unity, a quarter gives 0.25 and the top gives
    // 4.
    auto input = makeFloat (kestrin::gainWithSilence, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ (input.range.convertFrom0to1 (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (input.range.convertFrom0to1 (1.0f), 4.0f);
    EXPECT_FLOAT_EQ (input.range.convertFrom0to1 (0.25f), 0.25f);
    EXPECT_NEAR (input.getValueForText ("6"), 0.6659f, 1.0e-4f);
}

//==============================================================================
TEST (KestrinParameterBool, StoresTheRawValueAndShowsTheLabelOfItsHalf)
{
    // setValue stores 0.3 as is, and the label depends on which half the value is in: below 0.5
    // the first label, from 0.5 the second.
    KestrinParameterBool parameter ({ "Rec Stop", 1 }, false, {}, { "Rec", "Stop" });
    parameter.setValue (0.3f);
    EXPECT_EQ (parameter.getValue(), 0.3f);
    EXPECT_EQ (parameter.getCurrentValueAsText(), "Rec");
    parameter.setValue (0.5f);
    EXPECT_EQ (parameter.getCurrentValueAsText(), "Stop");
    EXPECT_EQ (parameter.getAllValueStrings(), juce::StringArray ({ "Rec", "Stop" }));
}

TEST (KestrinParameterBool, ReadsWordsLabelsAndNumbers)
{
    KestrinParameterBool parameter ({ "Rec Stop", 1 }, false, {}, { "Rec", "Stop" });
    struct Case { const char* text; float value; };
    // Yes/enabled/true give 1 and off gives 0, as does unknown or empty text. Any nonzero number
    // gives 1, including a negative one with leading spaces. Labels match without regard to case:
    // the second label gives 1 and the first 0.
    const Case cases[] = { { "YES", 1 }, { "Enabled", 1 }, { "True", 1 }, { "Off", 0 }, { "2", 1 }, { "abc", 0 },
                           { "", 0 }, { "stop", 1 }, { "STOP", 1 }, { "rec", 0 }, { "  -3", 1 }, { "0", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (parameter.getValueForText (c.text), c.value) << '"' << c.text << '"';
}

//==============================================================================
TEST (ParameterTexts, EchoDivisionsRoundTripForEveryName)
{
    // All 15 synced divisions must survive a round trip from their lower-cased names, through the
    // value, back to the index and the exact name.
    for (int i = 0; i < 15; ++i)
    {
        const auto value = parameterTexts::echoTimeFromText (juce::String (parameterTexts::echoDivisionNames[i]).toLowerCase(), true);
        EXPECT_EQ (parameterTexts::echoDivisionIndex (value), i);
        EXPECT_EQ (parameterTexts::echoTimeText (value, true), parameterTexts::echoDivisionNames[i]);
    }
    // Unreadable text falls back to the 1/8 division.
    EXPECT_EQ (parameterTexts::echoTimeText (parameterTexts::echoTimeFromText ("no such note", true), true), "1/8");
    EXPECT_EQ (parameterTexts::echoTimeText (0.5f, true), "1/4");
    EXPECT_EQ (parameterTexts::echoTimeText (1.0f, true), "2/1");
    EXPECT_EQ (parameterTexts::echoTimeText (0.0f, true), "1/16T");
}

TEST (ParameterTexts, TimesBothWays)
{
    EXPECT_EQ (parameterTexts::echoTimeText (0.25f, false), "250ms");
    EXPECT_EQ (parameterTexts::echoTimeText (1.0f, false), "1.0sec");
    // Free times are read as milliseconds when they have no unit, and map back through (seconds -
    // 0.001) / 0.999: 500 gives 0.499 / 0.999 = 0.4995, and 0.25 s gives 0.249 / 0.999 = 0.249249.
    EXPECT_NEAR (parameterTexts::echoTimeFromText ("500", false), 0.4995f, 1.0e-6f);
    EXPECT_EQ (parameterTexts::echoTimeText (parameterTexts::echoTimeFromText ("1.0sec", false), false), "1.0sec");
    EXPECT_NEAR (parameterTexts::echoTimeFromText ("0.25 s", false), 0.249249f, 1.0e-6f);

    // The stop time is the value squared times ten seconds: 0.5 gives 2.5 s, and "2.5" reads back
    // as sqrt (2.5 / 10) = 0.5. "20" reads above 1 and is not clamped, while "-3" reads as 0.
    EXPECT_EQ (parameterTexts::recStopSpeedText (0.5f), "2.50sec");
    EXPECT_FLOAT_EQ (parameterTexts::recStopSpeedFromText ("2.5"), 0.5f);
    EXPECT_GT (parameterTexts::recStopSpeedFromText ("20"), 1.0f);
    EXPECT_EQ (parameterTexts::recStopSpeedFromText ("-3"), 0.0f);

    // Release uses the same square times ten seconds, in ms below one second: 0.3 gives 0.9 s =
    // 900 ms, and 0.001 gives 10 microseconds, shown as 0.01ms. Unitless text reads as ms.
    EXPECT_EQ (parameterTexts::noiseReleaseText (0.5f), "2.5sec");
    EXPECT_EQ (parameterTexts::noiseReleaseText (0.3f), "900ms");
    EXPECT_EQ (parameterTexts::noiseReleaseText (0.001f), "0.01ms");
    EXPECT_EQ (parameterTexts::noiseReleaseText (0.1f), "100ms");
    EXPECT_FLOAT_EQ (parameterTexts::noiseReleaseFromText ("100"), 0.1f);
    EXPECT_FLOAT_EQ (parameterTexts::noiseReleaseFromText ("2.5sec"), 0.5f);

    // Attack is the value squared times one second: 0.5 gives 250 ms.
    EXPECT_EQ (parameterTexts::noiseAttackText (1.0f), "1sec");
    EXPECT_EQ (parameterTexts::noiseAttackText (0.5f), "250ms");
    EXPECT_FLOAT_EQ (parameterTexts::noiseAttackFromText ("250"), 0.5f);
    EXPECT_FLOAT_EQ (parameterTexts::noiseAttackFromText ("1sec"), 1.0f);
    EXPECT_FLOAT_EQ (parameterTexts::noiseAttackFromText ("250ms"), 0.5f);
}

TEST (KestrinParameterFloat, SmoothersMoveOnlyWhenTheAudioThreadUpdatesThem)
{
    auto parameter = makeFloat (kestrin::percent, 0.0f, 1.0f, 0.2f);
    // resetSmoothers sets the current value straight to the stored 0.2, with no ramp.
    parameter.resetSmoothers (44100.0);
    ASSERT_FLOAT_EQ (parameter.smoothedValue.current, 0.2f);

    parameter.setValue (0.8f); // from any thread: only the value and a flag change
    EXPECT_FLOAT_EQ (parameter.value.load(), 0.8f);
    EXPECT_FLOAT_EQ (parameter.smoothedValue.target, 0.2f);

    parameter.updateSmoothers();
    EXPECT_FLOAT_EQ (parameter.smoothedValue.target, 0.8f);
    // The new target starts a 441-step countdown, which is 10 ms at 44.1 kHz.
    EXPECT_EQ (parameter.smoothedValue.countdown, 441);
    parameter.smoothedValue.next();
    parameter.updateSmoothers(); // nothing new: the ramp runs on
    // An update with no new value leaves the running ramp alone, so the countdown is 440 rather
    // than restarting at 441.
    EXPECT_EQ (parameter.smoothedValue.countdown, 440);
}
