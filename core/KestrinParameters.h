#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <utility>

#include "dsp/ValueSmoother.h"

namespace kestrin
{
/** How a float parameter maps, shows and reads its value. */
enum DisplayType
{
    percent = 0,
    bipolarPercent = 1,
    gainWithSilence = 2,
    logGain = 3,
    logFrequency = 4,
    quarticFrequency = 5,
    signedLinear = 6,
    squareLaw = 7,
    pan = 8,
    stereoWidth = 9,
    signedAmount = 10,
    negativeAmount = 11
};

/** The owner's change callback: the parameter's name (cut to 50 characters) and its new
    normalised value. It may run on any thread, so it must be cheap and thread-safe. */
using ParameterChangedCallback = std::function<void (const juce::String& name, float normalisedValue)>;

/** The smoothers of a parameter belong to the audio thread. A parameter may be set on any
    thread; it then only stores its value and raises a flag, and the audio thread moves the
    smoothers to the new value at the start of its next block. */
class SmoothedParameter
{
public:
    virtual ~SmoothedParameter() = default;

    /** Audio thread: heads the smoothers for the latest value set on any thread. */
    virtual void updateSmoothers() noexcept = 0;

    /** While no block is processed: a 10 ms ramp at the rate, landed on the latest value. */
    virtual void resetSmoothers (double sampleRate) noexcept = 0;

protected:
    std::atomic<bool> smoothersOutOfDate { false };
};

/** A continuous host parameter. It stores its real value (in the units of its range); the host
    sees the normalised value, which is always computed back through the range. Two 10 ms
    smoothers follow the real and the normalised value for the audio thread. */
class KestrinParameterFloat : public juce::RangedAudioParameter,
                              public SmoothedParameter
{
public:
    using ValueToText = std::function<juce::String (float realValue, float normalisedValue, int maximumLength)>;
    using TextToValue = std::function<float (const juce::String&)>;

    KestrinParameterFloat (const juce::ParameterID& id,
                           float defaultNormalisedValue,
                           ParameterChangedCallback callback,
                           int displayType,
                           std::pair<float, float> minimumAndMaximum);

    KestrinParameterFloat (const juce::ParameterID& id,
                           float defaultNormalisedValue,
                           juce::NormalisableRange<float> range,
                           ValueToText valueToText,
                           TextToValue textToValue,
                           ParameterChangedCallback callback);

    float getValue() const override;
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override { return metaParameter; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    void updateSmoothers() noexcept override;
    void resetSmoothers (double sampleRate) noexcept override;

    /** Multiplies left by the next smoothed value per sample, and right by the same value. */
    void applySmoothedGain (float* left, float* right, int numSamples) noexcept;

    /** The init preset makes the present value the parameter's default. */
    void setDefaultToCurrentValue() noexcept;

    /** Kept for the framework's derived classes; nothing calls it. */
    virtual void parameterHook() {}

    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangedCallback onValueChanged;
    bool metaParameter = false;
    ValueSmoother smoothedValue;
    ValueSmoother smoothedNormalisedValue;

private:
    std::atomic<float> latestNormalisedValue { 0.0f };

    void initialise (float defaultNormalisedValue);
    float toNormalised (float realValue) const;
    float toReal (float normalisedValue) const;
};

/** A two-state host parameter with a label for each state ("off"/"on", "Rec"/"Stop").
    It stores the value exactly as set; every reader treats 0.5 and above as on. */
class KestrinParameterBool : public juce::RangedAudioParameter,
                             public SmoothedParameter
{
public:
    KestrinParameterBool (const juce::ParameterID& id,
                          bool defaultState,
                          ParameterChangedCallback callback,
                          juce::StringArray labels);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float value, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    bool isOn() const noexcept { return value.load (std::memory_order_relaxed) >= 0.5f; }

    void updateSmoothers() noexcept override;
    void resetSmoothers (double sampleRate) noexcept override;

    /** The init preset makes the present value the parameter's default. */
    void setDefaultToCurrentValue() noexcept;

    /** Kept for the framework's derived classes; nothing calls it. */
    virtual void parameterHook() {}

    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    std::function<juce::String (bool state, int maximumLength)> valueToText;
    std::function<bool (const juce::String&)> textToValue;
    ParameterChangedCallback onValueChanged;
    ValueSmoother smoothedValue;
};

/** The range and the two text functions of a display type. Display types outside 0 to 11
    are rejected with an assertion and fall back to `percent`. */
struct DisplayConversions
{
    juce::NormalisableRange<float> range;
    KestrinParameterFloat::ValueToText valueToText;
    KestrinParameterFloat::TextToValue textToValue;
};

DisplayConversions makeDisplayConversions (int displayType, float minimum, float maximum);

/** The number at the start of a text, as JUCE reads a double, with "-inf" as minus infinity. */
float readNumber (const juce::String& text);

/** Text with exactly the given number of decimals, as JUCE writes a double. */
juce::String fixed (double number, int decimals);
} // namespace kestrin
