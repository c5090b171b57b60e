/*
 * Implements the two host parameter kinds: a float that stores its snapped real value in range
 * units, and a bool that stores the raw value it was set to. Each setter stores atomically, raises
 * smoothersOutOfDate and hands the owner's callback the name and the normalised value. At the
 * start of a block the audio thread calls updateSmoothers, which takes the flag once and retargets
 * the smoothers. Text conversion comes from makeDisplayConversions by display type, or from
 * functions passed in, with fallbacks built here for any that are empty.
 */
#include "core/KestrinParameters.h"

#include <cmath>
#include <limits>

namespace kestrin
{
namespace
{
    // The host gets the ID without spaces while the name keeps them. For example, "Wow Flutter"
    // becomes ID "WowFlutter" with the name "Wow Flutter".
    juce::ParameterID withoutSpaces (const juce::ParameterID& id)
    {
        return { id.getParamID().removeCharacters (" "), id.getVersionHint() };
    }

    /** Decimals of the fallback text: as many as the range's interval needs, 7 without one. */
    int decimalsForInterval (float interval)
    {
        // An interval of 0 means a continuous range, so the text shows 7 decimals.
        if (interval == 0.0f)
            return 7;
        // Whole-number steps such as 1 or 5 need no decimals.
        if (std::floor (interval) == interval)
            return 0;

        // The interval is scaled to 7 decimals and rounded, so float error such as 0.1f's
        // vanishes; trailing zeros are then counted. For 0.25 this gives 2500000, five zeros, and
        // 7 - 5 = 2 decimals. An interval below 1e-7 rounds to 0 and keeps all 7 decimals.
        auto scaled = static_cast<long long> (std::llround (std::abs (interval) * 1.0e7));
        int trailingZeros = 0;
        while (scaled != 0 && scaled % 10 == 0)
        {
            scaled /= 10;
            ++trailingZeros;
        }
        return juce::jmax (0, 7 - trailingZeros);
    }

    // A parameter built without an owner callback can still be set; the empty callback is simply
    // skipped.
    void notify (const ParameterChangedCallback& callback, const juce::String& name, float normalisedValue)
    {
        if (callback)
            callback (name, normalisedValue);
    }
} // namespace

//==============================================================================
KestrinParameterFloat::KestrinParameterFloat (const juce::ParameterID& id,
                                              float defaultNormalisedValue,
                                              ParameterChangedCallback callback,
                                              int displayType,
                                              std::pair<float, float> minimumAndMaximum)
    : juce::RangedAudioParameter (withoutSpaces (id), id.getParamID())
{
    auto conversions = makeDisplayConversions (displayType, minimumAndMaximum.first, minimumAndMaximum.second);
    range = conversions.range;
    valueToText = std::move (conversions.valueToText);
    textToValue = std::move (conversions.textToValue);
    onValueChanged = std::move (callback);
    initialise (defaultNormalisedValue);
}

KestrinParameterFloat::KestrinParameterFloat (const juce::ParameterID& id,
                                              float defaultNormalisedValue,
                                              juce::NormalisableRange<float> rangeToUse,
                                              ValueToText valueToTextFunction,
                                              TextToValue textToValueFunction,
                                              ParameterChangedCallback callback)
    : juce::RangedAudioParameter (withoutSpaces (id), id.getParamID()),
      range (std::move (rangeToUse)),
      valueToText (std::move (valueToTextFunction)),
      textToValue (std::move (textToValueFunction)),
      onValueChanged (std::move (callback))
{
    // With no text function supplied, the real value is shown with as many decimals as the step
    // needs, cut to the host's maximum length when that length is above 0. With an interval of
    // 0.25, the real value 0.75 shows as "0.75".
    if (! valueToText)
    {
        const auto decimals = decimalsForInterval (range.interval);
        valueToText = [decimals] (float realValue, float, int maximumLength)
        {
            auto text = fixed (realValue, decimals);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    // With no parser supplied, the text's leading number is taken as a real value; getValueForText
    // then snaps it and maps it through the range.
    if (! textToValue)
        textToValue = [] (const juce::String& text) { return text.getFloatValue(); };

    initialise (defaultNormalisedValue);
}

void KestrinParameterFloat::initialise (float defaultNormalisedValue)
{
    // The default is kept as a snapped real value, so a default normalised position between steps
    // lands on a step.
    defaultValue = toReal (defaultNormalisedValue);
    value.store (defaultValue);
    metaParameter = false;

    notify (onValueChanged, getName (50), toNormalised (value.load()));

    // Retargets both smoothers towards the default; the owner's prepare snaps them there.
    setValue (defaultNormalisedValue);
    // This takes the flag that setValue just raised, so the first block finds nothing pending and
    // the smoothers already head for the default.
    updateSmoothers();
}

float KestrinParameterFloat::toReal (float normalisedValue) const
{
    // Clamping to 0..1 first means a host value outside the unit range still yields a legal real
    // value.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
}

float KestrinParameterFloat::toNormalised (float realValue) const
{
    // Snapping also clamps to the range, so a real value past the end reports the normalised
    // position of the bound.
    return range.convertTo0to1 (range.snapToLegalValue (realValue));
}

float KestrinParameterFloat::getValue() const
{
    // The host reads back the snapped position, not the raw value it set. On a stepped range,
    // setting 0.33 may read back as the nearest step.
    return toNormalised (value.load (std::memory_order_relaxed));
}

void KestrinParameterFloat::setValue (float newNormalisedValue)
{
    // The raw normalised value is kept apart from the snapped real value because the normalised
    // smoother follows it.
    latestNormalisedValue.store (newNormalisedValue, std::memory_order_relaxed);
    value.exchange (toReal (newNormalisedValue));
    // This release pairs with the acquire exchange in updateSmoothers, so the thread that takes
    // the flag also sees the two stores above.
    smoothersOutOfDate.store (true, std::memory_order_release);
    notify (onValueChanged, getName (50), getValue());
}

// Only one caller can win the exchange, so each raised flag retargets once. A setValue landing
// after the exchange raises the flag again, and the next block retargets with the newer value.
void KestrinParameterFloat::updateSmoothers() noexcept
{
    // A plain load first: most blocks find nothing new, and that costs no locked instruction.
    if (! smoothersOutOfDate.load (std::memory_order_relaxed) || ! smoothersOutOfDate.exchange (false, std::memory_order_acquire))
        return;

    // The normalised smoother follows the value exactly as it was set, unclamped.
    smoothedNormalisedValue.setTarget (latestNormalisedValue.load (std::memory_order_relaxed));
    smoothedValue.setTarget (value.load (std::memory_order_relaxed));
}

void KestrinParameterFloat::resetSmoothers (double sampleRate) noexcept
{
    // Any pending value is taken first, so the reset lands on the latest value rather than an
    // older target.
    updateSmoothers();
    smoothedValue.reset (sampleRate, 0.01);
    smoothedNormalisedValue.reset (sampleRate, 0.01);
}

float KestrinParameterFloat::getDefaultValue() const
{
    return toNormalised (defaultValue);
}

int KestrinParameterFloat::getNumSteps() const
{
    // JUCE's default step count is reported even for a range with an interval, so hosts treat the
    // parameter as continuous.
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String KestrinParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (toReal (normalisedValue), normalisedValue, maximumLength);
}

float KestrinParameterFloat::getValueForText (const juce::String& text) const
{
    // Parsed text is a real value; toNormalised snaps and clamps it, so text beyond the range's
    // end gives 1.
    return toNormalised (textToValue (text));
}

void KestrinParameterFloat::applySmoothedGain (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Only the left line advances the smoother, so it must run before the right line in each
        // iteration.
        left[i] *= smoothedValue.next();
        right[i] *= smoothedValue.current;
    }
}

void KestrinParameterFloat::setDefaultToCurrentValue() noexcept
{
    // This goes through toReal, so the new default is snapped to the range like any set value.
    defaultValue = toReal (getValue());
}

//==============================================================================
KestrinParameterBool::KestrinParameterBool (const juce::ParameterID& id,
                                            bool defaultState,
                                            ParameterChangedCallback callback,
                                            juce::StringArray labels)
    : juce::RangedAudioParameter (withoutSpaces (id), id.getParamID()),
      defaultValue (defaultState ? 1.0f : 0.0f),
      onValueChanged (std::move (callback))
{
    value.store (defaultValue);

    // With fewer than two labels, every state shows empty text.
    valueToText = [labels] (bool state, int)
    {
        return labels.size() < 2 ? juce::String() : labels[state ? 1 : 0];
    };

    // labels[1] and labels[0] give an empty string when the array is too short.
    juce::StringArray onWords { "on", "yes", "true", "enable", "enabled", labels[1] };
    juce::StringArray offWords { "off", "no", "false", "disable", "disabled", labels[0] };
    // A missing label must not make the empty text a word of either state.
    onWords.removeEmptyStrings();
    offWords.removeEmptyStrings();

    // Matching ignores case and checks the on-words first, so a word found in both lists reads as
    // on. Any other text falls back to its integer value: "2" is on, and "abc" reads as 0, which
    // is off.
    textToValue = [onWords, offWords] (const juce::String& text)
    {
        for (const auto& word : onWords)
            if (text.equalsIgnoreCase (word))
                return true;

        for (const auto& word : offWords)
            if (text.equalsIgnoreCase (word))
                return false;

        return text.getIntValue() != 0;
    };
}

float KestrinParameterBool::getValue() const
{
    // The value is returned unconverted, so a host value of 0.3 reads back as 0.3 even though it
    // means off.
    return value.load (std::memory_order_relaxed);
}

void KestrinParameterBool::setValue (float newValue)
{
    value.exchange (newValue);
    smoothersOutOfDate.store (true, std::memory_order_release);
    notify (onValueChanged, getName (50), getValue());
}

void KestrinParameterBool::updateSmoothers() noexcept
{
    if (smoothersOutOfDate.load (std::memory_order_relaxed) && smoothersOutOfDate.exchange (false, std::memory_order_acquire))
        smoothedValue.setTarget (value.load (std::memory_order_relaxed));
}

void KestrinParameterBool::resetSmoothers (double sampleRate) noexcept
{
    updateSmoothers();
    smoothedValue.reset (sampleRate, 0.01);
}

float KestrinParameterBool::getDefaultValue() const
{
    return defaultValue;
}

juce::String KestrinParameterBool::getText (float state, int maximumLength) const
{
    // Any value at or above 0.5 shows the on label.
    return valueToText (state >= 0.5f, maximumLength);
}

float KestrinParameterBool::getValueForText (const juce::String& text) const
{
    return textToValue (text) ? 1.0f : 0.0f;
}

void KestrinParameterBool::setDefaultToCurrentValue() noexcept
{
    // The raw stored value becomes the default, so the default may be a value between 0 and 1
    // rather than exactly 0 or 1.
    defaultValue = getValue();
}
} // namespace kestrin
