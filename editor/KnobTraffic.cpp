/*
 * Forwards knob drags and value changes to each knob's bound parameter, wrapping drags in begin
 * and end host gestures.
 */
#include "editor/KnobTraffic.h"

#include "editor/KestrinKnob.h"

namespace
{
juce::AudioProcessorParameter* parameterOf (juce::Slider* slider)
{
    // dynamic_cast yields null for any slider that is not a KestrinKnob, and the knob's own
    // parameter pointer may also be null.
    if (auto* knob = dynamic_cast<kestrin::KestrinKnob*> (slider))
        return knob->parameter;
    return nullptr;
}
} // namespace

void KnobTraffic::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        gestures.begin (*parameter);
}

void KnobTraffic::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        gestures.end (*parameter);
}

void KnobTraffic::sliderValueChanged (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        parameter->setValueNotifyingHost ((float) slider->getValue());
}
