#include "editor/KestrinKnob.h"

namespace kestrin
{
KestrinKnob::KestrinKnob()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
}

KestrinKnob::~KestrinKnob() = default;

void KestrinKnob::setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& strip, int frames, int x, int y)
{
    if (parameterToUse != nullptr)
        parameter = parameterToUse;

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (parameter != nullptr)
    {
        // Float parameters have 2147483647 steps, so the knob moves freely.
        setKnobRange (0.0, 1.0, 1.0 / (double) parameter->getNumSteps());
        setValue (parameter->getValue(), juce::dontSendNotification);
        setDoubleClickReturnValue (true, parameter->getDefaultValue());

        if (bubbleStyle != DisplayOnly)
        {
            lockEnabled = true;
            editValueEnabled = true;
            randomLockEnabled = true;
            setTitle (parameter->getName (50));
        }
    }
    else
    {
        setKnobRange (0.0, 1.0, 0.001);
        setValue (0.5, juce::dontSendNotification);
        setDoubleClickReturnValue (true, 0.5);
    }

    setFilmStrip (strip, frames);
    placeAt (x, y);
}

void KestrinKnob::setFilmStrip (const juce::Image& strip, int frames)
{
    filmStrip.set (strip, frames);
    repaint();
}

void KestrinKnob::placeAt (int x, int y)
{
    setBounds (filmStrip.boundsAt (x, y));
}

void KestrinKnob::setDoubleResolution()
{
    filmStrip.imageScale = 2;
    placeAt (getX(), getY());
}

void KestrinKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    rangeLength = maximum - minimum;
}

void KestrinKnob::refreshFromParameter()
{
    if (parameter == nullptr || mouseIsDown)
        return;

    const auto parameterValue = (double) parameter->getValue();
    if (getValue() != parameterValue)
        setValue (parameterValue, juce::dontSendNotification);
}

void KestrinKnob::stepFrameBackward()
{
    auto frame = (int) getValue() - 1;
    if (frame < 0)
        frame = filmStrip.numFrames - 1;
    setValue (frame, juce::dontSendNotification);
}

int KestrinKnob::getCurrentFrameIndex() const noexcept
{
    return filmStrip.frameIndexFor (getValue(), getMinimum(), rangeLength);
}

void KestrinKnob::paint (juce::Graphics& g)
{
    if (! filmStrip.isEmpty())
        filmStrip.paintFrame (g, getCurrentFrameIndex());
}

juce::String KestrinKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";
    return parameter->getText ((float) value, 4);
}
} // namespace kestrin
