// How the plug-in window's controls reach their parameters, and how parameter locks travel:
// the controls report to the window, the window sets the parameters on the message thread and
// keeps the processor's lock list.

#include "core/OndrelProcessor.h"
#include "editor/OndrelPluginWindow.h"
#include "editor/ParameterLock.h"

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
