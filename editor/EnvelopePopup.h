#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/HostGestures.h"
#include "editor/KestrinKnob.h"
#include "editor/KnobTraffic.h"

class OndrelProcessor;

/** The small dark panel that the envelope button opens over the noise section: the noise
    envelope's Attack and Release knobs with their captions. The knobs are lock-exempt (presets
    and the randomizer never reach them) and reach their parameters through the popup's own
    knob traffic, as the window's knobs do. */
class EnvelopePopup : public juce::Component
{
public:
    explicit EnvelopePopup (OndrelProcessor*);
    ~EnvelopePopup() override;

    /** Drops both knobs' bubbles, then shows or hides the popup. */
    void setShown (bool shouldBeShown);

    /** The film strip of both knobs; they are set up again with it. */
    void setKnobStrip (const juce::Image& strip);

    /** Recreates the title and the two knob captions. */
    void layoutLabels();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    kestrin::KestrinKnob attackKnob, releaseKnob;
    juce::OwnedArray<juce::Label> titleLabels, knobLabels;
    OndrelProcessor* processor;

    static constexpr int knobX = 16, knobY = 35;
    static constexpr float bubbleOffsetY = -71.0f;
    static constexpr juce::uint32 fillColour = 0xff202020;
    static constexpr juce::uint32 greyBase = 0xff727a81;

private:
    void setUpKnob (kestrin::KestrinKnob&, juce::AudioProcessorParameter*, int x);

    juce::Image knobStrip;
    HostGestures gestures;
    KnobTraffic knobTraffic { gestures };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopePopup)
};
