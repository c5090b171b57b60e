/*
 * The popup holds two knobs bound to the processor's noise-envelope attack and release parameters,
 * with a title and captions. resized sets up both knobs and then rebuilds the labels, which are
 * placed from the knob bounds. setKnobStrip stores the strip and runs resized again. Every knob
 * change goes to the popup's knobTraffic, which is built on its own HostGestures.
 */
#include "editor/EnvelopePopup.h"

#include "core/OndrelProcessor.h"
#include "editor/KestrinKnobBubbles.h"

namespace
{
// This count is passed to each knob's setup as the number of frames in the strip.
constexpr int knobFrames = 129;
constexpr int smallKnobSize = 38;
} // namespace

EnvelopePopup::EnvelopePopup (OndrelProcessor* owner)
    : processor (owner)
{
}

EnvelopePopup::~EnvelopePopup()
{
    // knobTraffic is declared after the knobs, so it is destroyed before them. Removing it here
    // keeps the knobs from holding a dangling listener.
    attackKnob.removeListener (&knobTraffic);
    releaseKnob.removeListener (&knobTraffic);
}

void EnvelopePopup::setShown (bool shouldBeShown)
{
    // The bubbles are cleared on both showing and hiding, so a bubble from an earlier visit never
    // carries over.
    for (auto* knob : { &attackKnob, &releaseKnob })
    {
        knob->valueBubble.reset();
        knob->editValueBubble.reset();
    }
    setVisible (shouldBeShown);
}

void EnvelopePopup::setKnobStrip (const juce::Image& strip)
{
    knobStrip = strip;
    resized();
}

void EnvelopePopup::resized()
{
    // Without a processor there are no parameters to bind, so the knobs stay unset.
    if (processor == nullptr)
        return;

    setUpKnob (attackKnob, processor->params.noiseEnvelopeAttack, knobX);
    // The release knob mirrors the attack knob from the right edge. For a width of 150, x = 150 −
    // 16 − 38 = 96.
    setUpKnob (releaseKnob, processor->params.noiseEnvelopeRelease, getWidth() - knobX - smallKnobSize);
    // The labels read the knob positions, so they must be laid out after both knobs are set up.
    layoutLabels();
}

void EnvelopePopup::setUpKnob (kestrin::KestrinKnob& knob, juce::AudioProcessorParameter* parameter, int x)
{
    addAndMakeVisible (knob);
    knob.setup (parameter, knobStrip, knobFrames, x, knobY);
    knob.bubbleStyle = kestrin::KestrinKnob::ValueBubble;
    knob.bubbleParent = this;
    knob.addListener (&knobTraffic);
    knob.bubbleOffsetX = 0.0f;
    knob.bubbleOffsetY = bubbleOffsetY;
    knob.bubbleMaxAlpha = 0.95f;
    knob.setDoubleResolution();
    // Presets and the randomizer leave the envelope alone; the menu offers "Edit Value" only.
    knob.makeLockExempt();
}

void EnvelopePopup::layoutLabels()
{
    // Clearing the owned arrays deletes the old labels, so repeated layouts do not stack labels on
    // top of each other.
    titleLabels.clear();
    knobLabels.clear();

    const auto colour = juce::Colour (greyBase).brighter (0.22f);
    auto addLabel = [this, colour] (juce::OwnedArray<juce::Label>& list, const juce::String& text,
                                    juce::Rectangle<int> bounds, juce::Font font)
    {
        auto* label = list.add (new juce::Label ({}, text));
        addAndMakeVisible (label);
        label->setBounds (bounds);
        label->setJustificationType (juce::Justification::centred);
        // The labels ignore clicks, so the mouse reaches the popup and the knobs under them.
        label->setInterceptsMouseClicks (false, false);
        label->setColour (juce::Label::textColourId, colour);
        label->setFont (font);
    };

    const juce::Font captionFont (13.0f, juce::Font::plain);
    addLabel (titleLabels, "ENVELOPE", { 0, 7, getWidth(), 15 }, juce::Font (16.0f, juce::Font::bold));

    auto under = [] (const juce::Component& knob)
    {
        // The caption is 30 px wider than the knob and centred on it. A knob at x 16 and width 38
        // gives a caption at x 1, width 68, placed 2 px below the knob.
        return juce::Rectangle<int> (knob.getX() - 15, knob.getBottom() + 2, knob.getWidth() + 30, 12);
    };
    addLabel (knobLabels, "ATTACK", under (attackKnob), captionFont);
    addLabel (knobLabels, "RELEASE", under (releaseKnob), captionFont);
}

void EnvelopePopup::paint (juce::Graphics& g)
{
    // The 1 px inset keeps the 1 px outline from being clipped at the component's edges.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (juce::Colour (fillColour));
    g.fillRoundedRectangle (area, 7.0f);
    g.setColour (juce::Colour (greyBase).brighter (0.42f));
    g.drawRoundedRectangle (area, 7.0f, 1.0f);
}

void EnvelopePopup::mouseDown (const juce::MouseEvent&)
{
    // Only knobs whose edit bubble is open are touched, and each bubble's timer is started at 100
    // ms.
    for (auto* knob : { &attackKnob, &releaseKnob })
        if (knob->editValueBubble != nullptr)
            knob->editValueBubble->startTimer (100);
}
