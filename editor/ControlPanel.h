#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "editor/EnvelopePopup.h"
#include "editor/HostGestures.h"
#include "editor/KestrinButton.h"
#include "editor/KestrinKnob.h"
#include "editor/KestrinLabel.h"
#include "editor/Link.h"
#include "editor/SharedData.h"
#include "resources/layout/PanelLayout.h"

class OndrelProcessor;

/** Everything below the top bar: the knobs, switches and lamps bound from one table, the reel
    images and the meter, shadows, sticker, connector lines, the captions and the envelope popup.
    It covers the whole window and lets clicks on its empty parts through to the window.

    The window listens to the bound controls and sets their parameters; the panel itself only
    sets a parameter from a clicked state caption and from the funk lamp. Message thread only,
    except a rebuild, which runs on the image thread while it holds the message-manager lock. */
class ControlPanel : public juce::Component
{
public:
    ControlPanel (OndrelProcessor&, HostGestures&);
    ~ControlPanel() override;

    /** Places and binds every control from the images, then the shadows, captions and the
        envelope popup; knob bubbles open in `bubbleParent`. Runs again after an image rebuild
        without duplicating anything. */
    void build (const EditorImages&, juce::Random&, juce::Component& bubbleParent);

    /** The parts the refresh tick shows besides the bound controls: the envelope knobs while
        the popup is open, the Echo Time step, the meter, the run and funk lamps and the
        envelope button. */
    void refreshDisplays();

    /** Lights the caption of each switch's present state. */
    void syncToggleButtons();

    /** Hides the envelope popup and puts the envelope button out. */
    void closeEnvelopePopup();

    //==============================================================================
    /** The knobs bound to parameters, and the switches and lamps, in panel order. */
    juce::Array<kestrin::KestrinKnob*> knobs;
    juce::Array<kestrin::KestrinButton*> switches;

    kestrin::KestrinKnob reelLeft, reelRight, meterKnob;
    kestrin::KestrinKnob wowFlutterKnob, dropsKnob, clicksKnob, tiltEqKnob, hissKnob, motorKnob, recStopSpeedKnob,
        echoTimeKnob, echoFeedbackKnob, echoLevelKnob, inputKnob, outputKnob, mixKnob, outputTrimKnob;
    kestrin::KestrinButton micSwitch, speakerSwitch, noiseEnvSwitch, echoBypassSwitch, echoSyncSwitch, echoWetOnlySwitch,
        monoSwitch, softClipSwitch, recStopSwitch, runLamp, funkLamp, envelopeButton, routingSwitch;
    Link echoLink, envelopeLink;
    juce::ImageComponent sticker;
    EnvelopePopup envelopePopup;

    juce::OwnedArray<juce::ImageComponent> shadows;
    juce::OwnedArray<KestrinLabel> stateCaptions, controlCaptions, sectionTitles;

    /** The two captions that name a switch's states, in colouring order. */
    struct CaptionPair
    {
        panelLayout::Anchor control;
        KestrinLabel* forOff = nullptr;
        KestrinLabel* forOn = nullptr;
    };
    static constexpr int numCaptionPairs = 9;
    std::array<CaptionPair, numCaptionPairs> captionPairs;
    /** Last state each pair shows; -1 until coloured. */
    std::array<int, numCaptionPairs> mirroredStates { -1, -1, -1, -1, -1, -1, -1, -1, -1 };

    /** Echo Sync state last applied to the Echo Time knob's step. */
    bool lastEchoSync = false;

    /** The control a caption follows, or null. */
    juce::Component* controlFor (panelLayout::Anchor);
    /** The parameter of the switch a caption follows, or null. */
    juce::AudioProcessorParameter* switchParameterFor (panelLayout::Anchor);

    /** The Echo Time knob's step while the echo is synced to the tempo. */
    static constexpr double syncedEchoTimeInterval = 0.069;
    /** The meter shows its last frame for every level of 1 / meterGain or more. */
    static constexpr float meterGain = 2.1f;

private:
    void bindControls (const EditorImages&);
    void addDisplays (const EditorImages&, juce::Random&);
    void addDisplayStrip (kestrin::KestrinKnob&, const juce::Image& strip, int frames, panelLayout::Place);
    void finishKnobs (const EditorImages&, juce::Component& bubbleParent);
    void finishSwitches (const EditorImages&);
    void addShadow (const EditorImages&, juce::Component& control, panelLayout::Shadow);
    void makeLockExempt();
    void buildSections (const EditorImages&);
    void addCaptions();
    void styleCaptions();
    void setFromCaption (panelLayout::Anchor, int state);
    void updateEchoTimeInterval (bool force);

    OndrelProcessor& processor;
    HostGestures& gestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
