// The control panel of the plug-in window: every knob, switch, lamp, shadow and caption below
// the top bar, built from the current shared images.

#include "core/OndrelProcessor.h"
#include "editor/OndrelPluginWindow.h"
#include "editor/WindowLayout.h"

namespace
{
constexpr int knobFrames = 129;
} // namespace

using panelLayout::Anchor;
using panelLayout::Shadow;

void OndrelPluginWindow::buildControls()
{
    auto& p = processor->params;

    for (auto* reel : { &reelLeft, &reelRight })
    {
        const auto& place = reel == &reelLeft ? windowLayout::leftReel : windowLayout::rightReel;
        setUpDisplayStrip (*reel, reel == &reelLeft ? images.leftReel : images.rightReel, place.frames, place.x, place.y);
        reel->setKnobRange (0.0, place.frames, 1.0);
        reel->setValue (random.nextInt (place.frames), juce::dontSendNotification);
    }

    setUpPanelSwitch (micSwitch, p.mic, images.switchLeft, images.switchRight, panelLayout::mic);
    setUpPanelSwitch (speakerSwitch, p.speaker, images.switchLeft, images.switchRight, panelLayout::speaker);

    addAndMakeVisible (sticker);
    sticker.setImage (images.sticker, juce::RectanglePlacement::stretchToFit);
    sticker.setBounds (panelLayout::sticker);
    sticker.setInterceptsMouseClicks (false, false);
    sticker.setAlpha (panelLayout::stickerAlpha);

    setUpPanelKnob (hissKnob, p.hiss, images.blackKnob, panelLayout::hiss);
    setUpPanelKnob (motorKnob, p.motor, images.blackKnob, panelLayout::motor);
    setUpPanelSwitch (noiseEnvSwitch, p.noiseEnv, images.switchLeft, images.switchRight, panelLayout::noiseEnv);
    setUpPanelSwitch (envelopeButton, nullptr, images.envelopeEditOff, images.envelopeEditOn, panelLayout::envelopeButton);
    envelopeButton.onClick = [this] { envelopePopup.setShown (envelopeButton.getToggleState()); };

    addAndMakeVisible (envelopeLink);
    envelopeLink.setBounds (panelLayout::envelopeLinkFor (envelopeButton.getBounds()));

    setUpPanelKnob (wowFlutterKnob, p.wowFlutter, images.lightKnob, panelLayout::wowFlutter);
    setUpPanelKnob (dropsKnob, p.drops, images.lightKnob, panelLayout::drops);
    setUpPanelKnob (clicksKnob, p.clicks, images.lightKnob, panelLayout::clicks);
    setUpPanelKnob (tiltEqKnob, p.tiltEq, images.lightKnob, panelLayout::tiltEq);
    setUpPanelSwitch (runLamp, nullptr, images.greenLedOff, images.greenLedOn, panelLayout::runLamp);
    setUpPanelSwitch (funkLamp, nullptr, images.redLedOff, images.redLedOn, panelLayout::funkLamp);
    // The lamp only switches the music loop off, quietly; the next refresh puts it out.
    funkLamp.onClick = [this] { processor->params.funk->setValue (0.0f); };

    setUpDisplayStrip (meterKnob, images.valve, windowLayout::meter.frames, windowLayout::meter.x, windowLayout::meter.y);

    setUpPanelSwitch (echoBypassSwitch, p.echoBypass, images.switchUp2, images.switchDown2, panelLayout::echoBypass);
    setUpPanelSwitch (echoSyncSwitch, p.echoSync, images.syncOff, images.syncOn, panelLayout::echoSync);
    setUpPanelKnob (echoTimeKnob, p.echoTime, images.lightKnob, panelLayout::echoTime);
    updateEchoTimeInterval (true);
    addAndMakeVisible (echoLink);
    echoLink.setBounds (panelLayout::echoLinkFor (echoSyncSwitch.getBounds()));

    setUpPanelKnob (echoFeedbackKnob, p.echoFeedback, images.lightKnob, panelLayout::echoFeedback);
    setUpPanelKnob (echoLevelKnob, p.echoLevel, images.lightKnob, panelLayout::echoLevel);
    setUpPanelSwitch (echoWetOnlySwitch, p.echoWetOnly, images.switchUp2, images.switchDown2, panelLayout::echoWetOnly);

    setUpPanelKnob (inputKnob, p.input, images.blackKnob, panelLayout::input);
    setUpPanelKnob (outputKnob, p.output, images.blackKnob, panelLayout::output);
    setUpPanelKnob (mixKnob, p.mix, images.blackKnob, panelLayout::mix);
    setUpPanelSwitch (softClipSwitch, p.softClip, images.switchLeft, images.switchRight, panelLayout::softClip);
    setUpPanelSwitch (routingSwitch, p.routing, images.toggleLeft, images.toggleRight, panelLayout::routing);
    setUpPanelSwitch (monoSwitch, p.mono, images.toggleLeft, images.toggleRight, panelLayout::mono);
    setUpPanelKnob (outputTrimKnob, p.outputTrim, images.nakedKnob, panelLayout::outputTrim);
    setUpPanelSwitch (recStopSwitch, p.recStop, images.switchDown, images.switchUp, panelLayout::recStop);
    setUpPanelKnob (recStopSpeedKnob, p.recStopSpeed, images.blackKnob, panelLayout::recStopSpeed);

    finishKnobs();
    finishSwitches();
    makeLockExempt();

    const auto swap = processor->swapMouseButtons.load();
    for (auto* knob : knobs)
        knob->swapMouseButtons = swap;
    for (auto* control : switches)
        control->swapMouseButtons = swap;
    envelopePopup.attackKnob.swapMouseButtons = swap;
    envelopePopup.releaseKnob.swapMouseButtons = swap;

    buildSections();

    addChildComponent (envelopePopup);
    envelopePopup.setBounds (panelLayout::envelopePopup);
}

void OndrelPluginWindow::setUpPanelKnob (kestrin::KestrinKnob& knob, juce::AudioProcessorParameter* parameter,
                                         const juce::Image& strip, panelLayout::Place place)
{
    knobs.add (&knob);
    addAndMakeVisible (knob);
    knob.setup (parameter, strip, knobFrames, place.x, place.y);
}

void OndrelPluginWindow::setUpPanelSwitch (kestrin::KestrinButton& control, juce::AudioProcessorParameter* parameter,
                                           const juce::Image& offImage, const juce::Image& onImage, panelLayout::Place place)
{
    switches.add (&control);
    addAndMakeVisible (control);
    control.setupSwitch (parameter, offImage, onImage, place.x, place.y);
}

void OndrelPluginWindow::finishKnobs()
{
    shadows.clear();

    for (auto* knob : knobs)
    {
        knob->bubbleStyle = kestrin::KestrinKnob::ValueBubble;
        knob->bubbleParent = this;
        knob->addListener (this);
        knob->addActionListener (this);
        knob->bubbleMaxAlpha = panelLayout::panelBubbleAlpha;
        knob->setDoubleResolution();
        // The bubbles sit 31 px above the knob's top.
        knob->bubbleOffsetX = 0.0f;
        knob->bubbleOffsetY = (float) -(panelLayout::bubbleRise + knob->getHeight());
        addShadow (*knob, knob == &outputTrimKnob ? Shadow::smallKnob : Shadow::knob);
    }

    recStopSpeedKnob.editBubbleWidth = panelLayout::recStopSpeedEditWidth;
    recStopSpeedKnob.bubbleOffsetX = 1.0f;
    recStopSpeedKnob.bubbleOffsetY = (float) -(panelLayout::recStopSpeedBubbleRise + recStopSpeedKnob.getHeight());
}

void OndrelPluginWindow::finishSwitches()
{
    for (auto* control : switches)
    {
        control->addListeners (this, this);
        control->setImageScale (2);

        if (control == &envelopeButton || control == &echoSyncSwitch || control == &bypassButton)
            continue;
        if (control == &monoSwitch || control == &routingSwitch)
            addShadow (*control, Shadow::toggle);
        else if (control == &funkLamp)
            addShadow (*control, Shadow::lamp);
        else
            addShadow (*control, Shadow::standard);
    }
}

void OndrelPluginWindow::addShadow (juce::Component& control, Shadow kind)
{
    auto* shadow = shadows.add (new juce::ImageComponent());
    addAndMakeVisible (shadow);
    shadow->setImage (images.shadowKnob, juce::RectanglePlacement::stretchToFit);
    shadow->setBounds (panelLayout::shadowBounds (kind, control.getBounds()));
    shadow->setInterceptsMouseClicks (false, false);
    shadow->toBehind (&control);
}

void OndrelPluginWindow::makeLockExempt()
{
    // The tape transport, the popup button and the lamps are never locked away or randomized.
    for (auto* control : { &recStopSwitch, &envelopeButton, &runLamp, &funkLamp })
        control->makeLockExempt();
    runLamp.setInterceptsMouseClicks (false, false);
}

//==============================================================================
void OndrelPluginWindow::buildSections()
{
    stateCaptions.clear();
    controlCaptions.clear();
    sectionTitles.clear();

    addCaptions();
    styleCaptions();

    envelopePopup.toFront (false);
    envelopePopup.setVisible (false);
    envelopePopup.setKnobStrip (images.nakedKnob);

    mirroredStates.fill (-1);
    syncToggleButtons();
}

void OndrelPluginWindow::addCaptions()
{
    for (size_t i = 0; i < captionPairs.size(); ++i)
        captionPairs[i] = { panelLayout::captionPairOrder[i], nullptr, nullptr };

    for (const auto& caption : panelLayout::captions)
    {
        auto& list = caption.list == panelLayout::CaptionList::state     ? stateCaptions
                     : caption.list == panelLayout::CaptionList::control ? controlCaptions
                                                                          : sectionTitles;
        auto* label = list.add (new KestrinLabel ({}, caption.text));

        const auto* control = controlFor (caption.control);
        label->setBounds (caption.geometry.boundsFor (control != nullptr ? control->getBounds() : juce::Rectangle<int>()));

        if (caption.state < 0)
            continue;

        for (auto& pair : captionPairs)
            if (pair.control == caption.control)
                (caption.state == 0 ? pair.forOff : pair.forOn) = label;

        if (caption.list == panelLayout::CaptionList::state)
            label->onClick = [this, anchor = caption.control, state = caption.state] { setFromCaption (anchor, state); };
    }
}

void OndrelPluginWindow::styleCaptions()
{
    auto style = [this] (juce::OwnedArray<KestrinLabel>& list, panelLayout::CaptionStyle captionStyle, juce::Colour colour)
    {
        for (auto* label : list)
        {
            addAndMakeVisible (label);
            label->setJustificationType (juce::Justification::centred);
            label->setColour (juce::Label::textColourId, colour);
            label->setFont (juce::Font (captionStyle.fontHeight, captionStyle.bold ? juce::Font::bold : juce::Font::plain));
            label->setInterceptsMouseClicks (captionStyle.takesClicks, captionStyle.takesClicks);
        }
    };

    const juce::Colour colour (panelLayout::captionColour);
    style (stateCaptions, panelLayout::stateCaptionStyle, colour);
    style (controlCaptions, panelLayout::controlCaptionStyle, colour);
    style (sectionTitles, panelLayout::sectionTitleStyle, colour.darker (panelLayout::sectionTitleDarkening));
}

void OndrelPluginWindow::setFromCaption (Anchor anchor, int state)
{
    if (auto* parameter = switchParameterFor (anchor))
    {
        gestures.begin (*parameter);
        parameter->setValueNotifyingHost ((float) state);
        gestures.end (*parameter);
    }
}

//==============================================================================
juce::Component* OndrelPluginWindow::controlFor (Anchor anchor)
{
    switch (anchor)
    {
        case Anchor::wowFlutter: return &wowFlutterKnob;
        case Anchor::drops: return &dropsKnob;
        case Anchor::clicks: return &clicksKnob;
        case Anchor::tiltEq: return &tiltEqKnob;
        case Anchor::hiss: return &hissKnob;
        case Anchor::motor: return &motorKnob;
        case Anchor::echoTime: return &echoTimeKnob;
        case Anchor::echoFeedback: return &echoFeedbackKnob;
        case Anchor::echoLevel: return &echoLevelKnob;
        case Anchor::input: return &inputKnob;
        case Anchor::output: return &outputKnob;
        case Anchor::mix: return &mixKnob;
        case Anchor::outputTrim: return &outputTrimKnob;
        case Anchor::recStopSpeed: return &recStopSpeedKnob;
        case Anchor::mic: return &micSwitch;
        case Anchor::speaker: return &speakerSwitch;
        case Anchor::noiseEnv: return &noiseEnvSwitch;
        case Anchor::echoBypass: return &echoBypassSwitch;
        case Anchor::echoWetOnly: return &echoWetOnlySwitch;
        case Anchor::softClip: return &softClipSwitch;
        case Anchor::routing: return &routingSwitch;
        case Anchor::mono: return &monoSwitch;
        case Anchor::recStop: return &recStopSwitch;
        case Anchor::none: break;
    }
    return nullptr;
}

juce::AudioProcessorParameter* OndrelPluginWindow::switchParameterFor (Anchor anchor)
{
    if (auto* control = dynamic_cast<kestrin::KestrinButton*> (controlFor (anchor)))
        return control->parameter;
    return nullptr;
}
