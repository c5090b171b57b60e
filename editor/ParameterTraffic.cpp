// How the plug-in window's controls reach their parameters, and how parameter locks travel:
// the controls report to the window, the window sets the parameters on the message thread and
// keeps the processor's lock list.

#include "core/OndrelProcessor.h"
#include "editor/OndrelPluginWindow.h"
#include "editor/ParameterLock.h"

juce::AudioProcessorParameter* OndrelPluginWindow::parameterOf (juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<kestrin::KestrinKnob*> (slider))
        return knob->parameter;
    return nullptr;
}

void OndrelPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        gestures.begin (*parameter);
}

void OndrelPluginWindow::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        gestures.end (*parameter);
}

void OndrelPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    // The knobs' range is the parameter's normalised range, so the value goes over as it is.
    if (auto* parameter = parameterOf (slider))
        parameter->setValueNotifyingHost ((float) slider->getValue());
}

void OndrelPluginWindow::buttonClicked (juce::Button* button)
{
    auto* control = dynamic_cast<kestrin::KestrinButton*> (button);
    if (control == nullptr || control->parameter == nullptr)
        return;

    auto& parameter = *control->parameter;
    gestures.begin (parameter);
    parameter.setValueNotifyingHost (control->getToggleState() ? 1.0f : 0.0f);
    gestures.end (parameter);
}

//==============================================================================
void OndrelPluginWindow::actionListenerCallback (const juce::String& message)
{
    const auto isLockMessage = message == kestrin::parameterLock::updateMessage
                               || message == kestrin::parameterLock::lockAllMessage
                               || message == kestrin::parameterLock::unlockAllMessage;
    if (! isLockMessage)
        return;

    // The list is about to be rebuilt from the controls: the locks restored with the state
    // must be on them first, or a lock set in the first moments would drop them.
    if (lockSyncTicks >= 0)
    {
        applyProcessorLocks();
        lockSyncTicks = -1;
    }

    if (message == kestrin::parameterLock::lockAllMessage)
    {
        for (auto* knob : knobs)
            knob->setLocked (true);
        for (auto* control : switches)
            control->lock();
    }
    else if (message == kestrin::parameterLock::unlockAllMessage)
    {
        for (auto* knob : knobs)
            knob->setLocked (false);
        for (auto* control : switches)
            control->unlock();
    }

    updateLockedParameterList();
}

void OndrelPluginWindow::updateLockedParameterList()
{
    juce::StringArray names;
    for (auto* knob : knobs)
        if (knob->parameter != nullptr && knob->locked)
            names.add (knob->parameter->getName (50));
    for (auto* control : switches)
        if (control->parameter != nullptr && control->locked)
            names.add (control->parameter->getName (50));

    processor->setLocks (names, names.joinIntoString ("|"));
}

void OndrelPluginWindow::applyProcessorLocks()
{
    const auto names = processor->getLockedParameters();
    for (auto* knob : knobs)
        if (knob->parameter != nullptr && names.indexOf (knob->parameter->getName (50)) >= 0)
            knob->setLocked (true);
    for (auto* control : switches)
        if (control->parameter != nullptr && names.indexOf (control->parameter->getName (50)) >= 0)
            control->lock();
}

void OndrelPluginWindow::syncToggleButtons()
{
    const juce::Colour lit (panelLayout::litCaptionColour);
    const juce::Colour plain (panelLayout::captionColour);

    for (size_t i = 0; i < captionPairs.size(); ++i)
    {
        const auto& pair = captionPairs[i];
        auto* parameter = switchParameterFor (pair.control);
        if (parameter == nullptr)
            continue;

        const auto state = parameter->getValue() >= 0.5f ? 1 : 0;
        if (state == mirroredStates[i])
            continue;

        mirroredStates[i] = state;
        if (pair.forOff != nullptr)
            pair.forOff->setColour (juce::Label::textColourId, state == 0 ? lit : plain);
        if (pair.forOn != nullptr)
            pair.forOn->setColour (juce::Label::textColourId, state == 1 ? lit : plain);
    }
}
