// The die button of the top bar: random values for the unlocked knobs and switches, set
// through the controls so each change reaches the host as the user's own would.

#include "editor/OndrelPluginWindow.h"

#include <cmath>

namespace
{
/** A knob never reaches its maximum: 0, 0.01, ... 0.99 of its range. */
float randomKnobValue (juce::Random& random)
{
    return std::floor (random.nextFloat() * 100.0f) / 100.0f;
}
} // namespace

void OndrelPluginWindow::randomizeParameters()
{
    // Draws follow list order, one per control that takes part, so a seed gives one result.
    for (auto* knob : knobs)
    {
        if (knob == &controlPanel.outputTrimKnob || knob->randomLocked)
            continue;

        auto value = randomKnobValue (random);
        if (knob == &controlPanel.echoLevelKnob)
            value *= 0.5f; // a loud echo level swamps the dry signal
        // At once, not through the knob's asynchronous notification: a refresh tick that came
        // first would put the knob back to its parameter's old value.
        knob->setValue (value, juce::sendNotificationSync);
    }

    for (auto* control : switches)
    {
        if (control->locked || control == &topBar.bypassButton || control == &controlPanel.routingSwitch
            || control == &controlPanel.recStopSwitch)
            continue;

        // An unchanged state sends no click, so the host sees no gesture for it.
        control->setToggleState (random.nextBool(), juce::sendNotification);
    }
}
