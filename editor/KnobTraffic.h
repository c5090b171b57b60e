#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/HostGestures.h"

/** The listener that carries a knob's drags and value changes to its parameter, for every owner
    of knobs (the window and the envelope popup): a drag opens and closes a host gesture, and a
    value change goes to the host as it is, since a knob's range is its parameter's normalised
    range. A change outside a drag (a double click to the default) reaches the host without a
    gesture. Sliders that are not knobs bound to a parameter are ignored. Message thread only. */
class KnobTraffic : public juce::Slider::Listener
{
public:
    explicit KnobTraffic (HostGestures& gesturesToUse) : gestures (gesturesToUse) {}

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    HostGestures& gestures;

    JUCE_DECLARE_NON_COPYABLE (KnobTraffic)
};
