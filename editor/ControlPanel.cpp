// The control panel: every knob, switch, lamp, shadow and caption below the top bar, built from
// the current shared images. The bound controls come from one table; the captions from the
// shared layout's caption table, which names the control each one follows.

#include "editor/ControlPanel.h"

#include "core/OndrelProcessor.h"
#include "editor/KestrinKnobBubbles.h"

namespace
{
using panelLayout::Anchor;
using panelLayout::Shadow;
using Parameters = OndrelProcessor::Parameters;
using ParameterOf = juce::AudioProcessorParameter* (*) (Parameters&);

// Turns a pointer-to-member of Parameters into a plain function, so the table can store one
// function pointer per row and read the parameter from whichever Parameters it is handed; for
// example parameter<&Parameters::hiss> returns parameters.hiss.
template <auto member>
juce::AudioProcessorParameter* parameter (Parameters& parameters)
{
    return parameters.*member;
}

// Frame counts of the film strips handed to setup: each knob strip and each reel strip has 129
// frames, and the valve meter has 20.
constexpr int knobFrames = 129;
constexpr int reelFrames = 129;
constexpr int meterFrames = 20;
// Opacity of the sticker image and the most opacity a panel knob's value bubble reaches.
constexpr float stickerAlpha = 0.82f;
constexpr float panelBubbleAlpha = 0.94f;

/** The panel knobs' bubbles sit this far above the knob's top (their offset is -(36 + height)),
    the RecStop Speed bubbles one pixel nearer, and the latter's text entry is wider. */
constexpr int bubbleRise = 36;
// Used only by finishKnobs, after its loop, to override the RecStop Speed knob's bubble offset and
// edit width.
constexpr int recStopSpeedBubbleRise = 35;
constexpr int recStopSpeedEditWidth = 66;

/** One bound control: a knob with its film strip, or a switch with its off and on images; its
    parameter (none for the lamps and the envelope button), its place and shadow, and the name
    the captions know it by. In the order the panel sets the controls up, which is also the
    order of the knob and switch lists. */
struct Binding
{
    // Exactly one of knob and control is set in each row: knobRow leaves control null and
    // switchRow leaves knob null. bindControls, finishKnobs, finishSwitches and controlFor all
    // branch on which one is non-null.
    kestrin::KestrinKnob ControlPanel::*knob;
    kestrin::KestrinButton ControlPanel::*control;
    // Null for the lamps and the envelope button, so bindControls hands setupSwitch a null
    // parameter for them.
    ParameterOf parameterOf;
    // The film strip for a knob, or the off image for a switch; onImage stays null for knobs.
    juce::Image EditorImages::*image;
    juce::Image EditorImages::*onImage;
    panelLayout::Place place;
    // Anchor::none, the default in switchRow, marks a row that no caption follows; controlFor
    // never looks it up.
    Anchor anchor;
};

// Builds a knob row with its switch members null.
constexpr Binding knobRow (kestrin::KestrinKnob ControlPanel::*member, ParameterOf parameterOf,
                        juce::Image EditorImages::*strip, panelLayout::Place place, Anchor anchor)
{
    return { member, nullptr, parameterOf, strip, nullptr, place, anchor };
}

// Builds a switch row with its knob member null; the one image pair serves both states.
constexpr Binding switchRow (kestrin::KestrinButton ControlPanel::*member, ParameterOf parameterOf, juce::Image EditorImages::*offImage,
                          juce::Image EditorImages::*onImage, panelLayout::Place place, Anchor anchor = Anchor::none)
{
    return { nullptr, member, parameterOf, offImage, onImage, place, anchor };
}

namespace layout = panelLayout;
using P = ControlPanel;
using I = EditorImages;

// Row order sets the order of the knobs and switches lists and the order in which children are
// added, so a later row is stacked above an earlier one. controlFor returns the first row with a
// matching anchor.
const Binding bindings[] = {
    switchRow (&P::micSwitch, parameter<&Parameters::mic>, &I::switchLeft, &I::switchRight, layout::mic, Anchor::mic),
    switchRow (&P::speakerSwitch, parameter<&Parameters::speaker>, &I::switchLeft, &I::switchRight, layout::speaker, Anchor::speaker),
    knobRow (&P::hissKnob, parameter<&Parameters::hiss>, &I::blackKnob, layout::hiss, Anchor::hiss),
    knobRow (&P::motorKnob, parameter<&Parameters::motor>, &I::blackKnob, layout::motor, Anchor::motor),
    switchRow (&P::noiseEnvSwitch, parameter<&Parameters::noiseEnv>, &I::switchLeft, &I::switchRight, layout::noiseEnv, Anchor::noiseEnv),
    switchRow (&P::envelopeButton, nullptr, &I::envelopeEditOff, &I::envelopeEditOn, layout::envelopeButton),
    knobRow (&P::wowFlutterKnob, parameter<&Parameters::wowFlutter>, &I::lightKnob, layout::wowFlutter, Anchor::wowFlutter),
    knobRow (&P::dropsKnob, parameter<&Parameters::drops>, &I::lightKnob, layout::drops, Anchor::drops),
    knobRow (&P::clicksKnob, parameter<&Parameters::clicks>, &I::lightKnob, layout::clicks, Anchor::clicks),
    knobRow (&P::tiltEqKnob, parameter<&Parameters::tiltEq>, &I::lightKnob, layout::tiltEq, Anchor::tiltEq),
    switchRow (&P::runLamp, nullptr, &I::greenLedOff, &I::greenLedOn, layout::runLamp),
    switchRow (&P::funkLamp, nullptr, &I::redLedOff, &I::redLedOn, layout::funkLamp),
    switchRow (&P::echoBypassSwitch, parameter<&Parameters::echoBypass>, &I::switchUp2, &I::switchDown2, layout::echoBypass, Anchor::echoBypass),
    switchRow (&P::echoSyncSwitch, parameter<&Parameters::echoSync>, &I::syncOff, &I::syncOn, layout::echoSync),
    knobRow (&P::echoTimeKnob, parameter<&Parameters::echoTime>, &I::lightKnob, layout::echoTime, Anchor::echoTime),
    knobRow (&P::echoFeedbackKnob, parameter<&Parameters::echoFeedback>, &I::lightKnob, layout::echoFeedback, Anchor::echoFeedback),
    knobRow (&P::echoLevelKnob, parameter<&Parameters::echoLevel>, &I::lightKnob, layout::echoLevel, Anchor::echoLevel),
    switchRow (&P::echoWetOnlySwitch, parameter<&Parameters::echoWetOnly>, &I::switchUp2, &I::switchDown2, layout::echoWetOnly, Anchor::echoWetOnly),
    knobRow (&P::inputKnob, parameter<&Parameters::input>, &I::blackKnob, layout::input, Anchor::input),
    knobRow (&P::outputKnob, parameter<&Parameters::output>, &I::blackKnob, layout::output, Anchor::output),
    knobRow (&P::mixKnob, parameter<&Parameters::mix>, &I::blackKnob, layout::mix, Anchor::mix),
    switchRow (&P::softClipSwitch, parameter<&Parameters::softClip>, &I::switchLeft, &I::switchRight, layout::softClip, Anchor::softClip),
    switchRow (&P::routingSwitch, parameter<&Parameters::routing>, &I::toggleLeft, &I::toggleRight, layout::routing, Anchor::routing),
    switchRow (&P::monoSwitch, parameter<&Parameters::mono>, &I::toggleLeft, &I::toggleRight, layout::mono, Anchor::mono),
    knobRow (&P::outputTrimKnob, parameter<&Parameters::outputTrim>, &I::nakedKnob, layout::outputTrim, Anchor::outputTrim),
    switchRow (&P::recStopSwitch, parameter<&Parameters::recStop>, &I::switchDown, &I::switchUp, layout::recStop, Anchor::recStop),
    knobRow (&P::recStopSpeedKnob, parameter<&Parameters::recStopSpeed>, &I::blackKnob, layout::recStopSpeed, Anchor::recStopSpeed),
};

/** The switches whose captions show their state, in the order they are coloured. */
constexpr Anchor captionPairOrder[] = { Anchor::mic, Anchor::speaker, Anchor::softClip, Anchor::noiseEnv, Anchor::routing,
                                        Anchor::mono, Anchor::echoBypass, Anchor::echoWetOnly, Anchor::recStop };
// addCaptions reads captionPairOrder at every index of captionPairs, so the two must have the same
// length.
static_assert (std::size (captionPairOrder) == ControlPanel::numCaptionPairs);

// Base colour of every caption; section titles are drawn this colour darkened by
// sectionTitleDarkening through Colour::darker.
constexpr juce::uint32 captionColour = 0xffd2d2d2;
constexpr float sectionTitleDarkening = 0.09f;
/** The caption of a switch's present state. */
constexpr juce::uint32 litCaptionColour = 0xfffebd7e;
} // namespace

ControlPanel::ControlPanel (OndrelProcessor& owner, HostGestures& hostGestures)
    : envelopePopup (&owner),
      processor (owner),
      gestures (hostGestures)
{
    // Clicks on the panel's empty parts reach the window: its background closes the popup.
    setInterceptsMouseClicks (false, true);
}

// Defaulted here, where the full types of the member controls are known.
ControlPanel::~ControlPanel() = default;

// Order matters: the lists are cleared so a rebuild does not add the same controls twice, and the
// controls are placed before anything that reads their bounds. finishKnobs needs each knob's
// height, and the links, shadows and captions are positioned from control bounds.
void ControlPanel::build (const EditorImages& images, juce::Random& random, juce::Component& bubbleParent)
{
    knobs.clear();
    switches.clear();

    addDisplays (images, random);
    bindControls (images);

    envelopeButton.onClick = [this] { envelopePopup.setShown (envelopeButton.getToggleState()); };
    // The lamp only switches the music loop off, quietly; the next refresh puts it out.
    funkLamp.onClick = [this] { processor.params.funk->setValue (0.0f); };
    // Forced, because lastEchoSync starts false, and an unsynced switch would otherwise never get
    // its range set.
    updateEchoTimeInterval (true);

    addAndMakeVisible (sticker);
    sticker.setImage (images.sticker, juce::RectanglePlacement::stretchToFit);
    sticker.setBounds (panelLayout::sticker);
    sticker.setInterceptsMouseClicks (false, false);
    sticker.setAlpha (stickerAlpha);

    addAndMakeVisible (envelopeLink);
    envelopeLink.setBounds (panelLayout::envelopeLinkFor (envelopeButton.getBounds()));
    addAndMakeVisible (echoLink);
    echoLink.setBounds (panelLayout::echoLinkFor (echoSyncSwitch.getBounds()));

    finishKnobs (images, bubbleParent);
    finishSwitches (images);
    makeLockExempt();

    // The mouse-button swap is read once per build and applied to every listed knob and switch,
    // and also to the two popup knobs, which are in neither list.
    const auto swap = processor.swapMouseButtons.load();
    for (auto* knob : knobs)
        knob->swapMouseButtons = swap;
    for (auto* control : switches)
        control->swapMouseButtons = swap;
    envelopePopup.attackKnob.swapMouseButtons = swap;
    envelopePopup.releaseKnob.swapMouseButtons = swap;

    buildSections (images);

    addChildComponent (envelopePopup);
    envelopePopup.setBounds (panelLayout::envelopePopup);
}

void ControlPanel::addDisplays (const EditorImages& images, juce::Random& random)
{
    // Each reel gets a range of 0 to reelFrames in steps of 1, so the value picks a frame. Its
    // start frame is random, 0 to 128, so the two reels rarely start in step.
    for (auto* reel : { &reelLeft, &reelRight })
    {
        addDisplayStrip (*reel, reel == &reelLeft ? images.leftReel : images.rightReel, reelFrames,
                         reel == &reelLeft ? panelLayout::leftReel : panelLayout::rightReel);
        reel->setKnobRange (0.0, reelFrames, 1.0);
        reel->setValue (random.nextInt (reelFrames), juce::dontSendNotification);
    }
    // The meter's range is not set here; refreshDisplays relies on the knob keeping each level
    // within its range.
    addDisplayStrip (meterKnob, images.valve, meterFrames, panelLayout::meter);
}

void ControlPanel::addDisplayStrip (kestrin::KestrinKnob& knob, const juce::Image& strip, int frames, panelLayout::Place place)
{
    addAndMakeVisible (knob);
    // Display strips show no bubble, take no input and have no bubble parent.
    knob.bubbleStyle = kestrin::KestrinKnob::DisplayOnly;
    knob.bubbleParent = nullptr;
    knob.setEnabled (false);
    knob.setup (nullptr, strip, frames, place.x, place.y);
    // Clicks on the reel images reach the window's hot spots.
    knob.setInterceptsMouseClicks (false, false);
    knob.setDoubleResolution();
}

void ControlPanel::bindControls (const EditorImages& images)
{
    for (const auto& binding : bindings)
    {
        // No parameter when the row has no parameterOf, which is the case for the lamps and the
        // envelope button.
        auto* parameter = binding.parameterOf != nullptr ? binding.parameterOf (processor.params) : nullptr;
        if (binding.knob != nullptr)
        {
            // Resolves the row's member pointer against this panel to reach the actual knob.
            auto& knob = this->*binding.knob;
            knobs.add (&knob);
            addAndMakeVisible (knob);
            knob.setup (parameter, images.*binding.image, knobFrames, binding.place.x, binding.place.y);
        }
        else
        {
            auto& control = this->*binding.control;
            switches.add (&control);
            addAndMakeVisible (control);
            control.setupSwitch (parameter, images.*binding.image, images.*binding.onImage, binding.place.x, binding.place.y);
        }
    }
}

void ControlPanel::finishKnobs (const EditorImages& images, juce::Component& bubbleParent)
{
    // Clearing the owned array deletes the previous build's shadow components, and a deleted
    // component leaves its parent, so a rebuild does not stack shadows.
    shadows.clear();

    for (const auto& binding : bindings)
    {
        if (binding.knob == nullptr)
            continue;

        auto* knob = &(this->*binding.knob);
        knob->bubbleStyle = kestrin::KestrinKnob::ValueBubble;
        knob->bubbleParent = &bubbleParent;
        knob->bubbleMaxAlpha = panelBubbleAlpha;
        knob->setDoubleResolution();
        // The bubbles sit 31 px above the knob's top.
        knob->bubbleOffsetX = 0.0f;
        // The offset depends on the height that setup gave the knob; a 40 px knob, for example,
        // gets -(36 + 40) = -76.
        knob->bubbleOffsetY = (float) -(bubbleRise + knob->getHeight());
        addShadow (images, *knob, binding.place.shadow);
    }

    // These assignments must come after the loop, or the loop's general values would replace them.
    recStopSpeedKnob.editBubbleWidth = recStopSpeedEditWidth;
    recStopSpeedKnob.bubbleOffsetX = 1.0f;
    recStopSpeedKnob.bubbleOffsetY = (float) -(recStopSpeedBubbleRise + recStopSpeedKnob.getHeight());
}

void ControlPanel::finishSwitches (const EditorImages& images)
{
    for (const auto& binding : bindings)
    {
        if (binding.control == nullptr)
            continue;

        auto& control = this->*binding.control;
        control.setImageScale (2);
        // Every knob gets a shadow of its row's kind, but a switch gets one only when its row
        // names a shadow.
        if (binding.place.shadow != Shadow::none)
            addShadow (images, control, binding.place.shadow);
    }
}

void ControlPanel::addShadow (const EditorImages& images, juce::Component& control, Shadow kind)
{
    auto* shadow = shadows.add (new juce::ImageComponent());
    addAndMakeVisible (shadow);
    shadow->setImage (images.shadowKnob, juce::RectanglePlacement::stretchToFit);
    // The shadow is placed from the control's bounds, so the control must already be set up.
    shadow->setBounds (panelLayout::shadowBounds (kind, control.getBounds()));
    shadow->setInterceptsMouseClicks (false, false);
    // The shadow is added after its control, so it is moved directly behind it and drawn under it.
    shadow->toBehind (&control);
}

void ControlPanel::makeLockExempt()
{
    // The tape transport, the popup button and the lamps are never locked away or randomized.
    for (auto* control : { &recStopSwitch, &envelopeButton, &runLamp, &funkLamp })
        control->makeLockExempt();
    // The run lamp ignores clicks entirely, while the funk lamp keeps them for its onClick.
    runLamp.setInterceptsMouseClicks (false, false);
}

//==============================================================================
void ControlPanel::refreshDisplays()
{
    // The envelope knobs are only refreshed while the popup shows them.
    if (envelopePopup.isVisible())
    {
        envelopePopup.attackKnob.refreshFromParameter();
        envelopePopup.releaseKnob.refreshFromParameter();
    }

    updateEchoTimeInterval (false);

    // The knob holds the level within its range, so every level of 1 / 2.1 or more is the last frame.
    meterKnob.setValue (processor.getMeterLevel() * meterGain, juce::dontSendNotification);

    // The run lamp is lit unless the processor is bypassed or the tape is stopped or stopping.
    const auto tapeState = processor.tapeStartStop.getState();
    const auto tapeHalted = tapeState == TapeStartStop::stopped || tapeState == TapeStartStop::stopping;
    runLamp.setToggleState (! processor.bypassed.load() && ! tapeHalted, juce::dontSendNotification);
    // The funk lamp mirrors the funk parameter with a threshold of 0.5, which is how the lamp goes
    // out after its click sets the parameter to 0.
    funkLamp.setToggleState (processor.params.funk->getValue() >= 0.5f, juce::dontSendNotification);
    // The button follows the popup's visibility, so it goes out when the popup is closed by other
    // means.
    envelopeButton.setToggleState (envelopePopup.isVisible(), juce::dontSendNotification);
}

void ControlPanel::updateEchoTimeInterval (bool force)
{
    const auto synced = echoSyncSwitch.getToggleState();
    // The range is only reset when the sync state changes, or when forced by build.
    if (synced == lastEchoSync && ! force)
        return;

    lastEchoSync = synced;
    // Synced, the knob steps through the note divisions; free, it moves freely.
    echoTimeKnob.setKnobRange (0.0, 1.0, synced ? syncedEchoTimeInterval
                                                : 1.0 / (double) processor.params.echoTime->getNumSteps());
}

void ControlPanel::closeEnvelopePopup()
{
    envelopePopup.setShown (false);
    // The button state is set without notification, so its onClick does not run again.
    envelopeButton.setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
void ControlPanel::buildSections (const EditorImages& images)
{
    // Clearing these owned arrays deletes the previous build's labels.
    stateCaptions.clear();
    controlCaptions.clear();
    sectionTitles.clear();

    addCaptions();
    styleCaptions();

    // The popup is kept above the captions and stays hidden until the envelope button opens it.
    envelopePopup.toFront (false);
    envelopePopup.setVisible (false);
    envelopePopup.setKnobStrip (images.nakedKnob);

    // The new labels start in the plain colour, so every mirrored state is reset and
    // syncToggleButtons recolours each pair.
    mirroredStates.fill (-1);
    syncToggleButtons();
}

void ControlPanel::addCaptions()
{
    // Each pair is reset so that it drops its pointers to the labels just deleted.
    for (size_t i = 0; i < captionPairs.size(); ++i)
        captionPairs[i] = { captionPairOrder[i], nullptr, nullptr };

    for (const auto& caption : panelLayout::captions)
    {
        // Any caption whose list is neither state nor control becomes a section title.
        auto& list = caption.list == panelLayout::CaptionList::state     ? stateCaptions
                     : caption.list == panelLayout::CaptionList::control ? controlCaptions
                                                                          : sectionTitles;
        auto* label = list.add (new KestrinLabel ({}, caption.text));

        const auto* control = controlFor (caption.control);
        // A caption without a control is placed from an empty rectangle.
        label->setBounds (caption.geometry.boundsFor (control != nullptr ? control->getBounds() : juce::Rectangle<int>()));

        // Captions with a negative state name no switch state and join no pair.
        if (caption.state < 0)
            continue;

        // State 0 fills forOff and any other state fills forOn; a later caption for the same
        // anchor and state replaces an earlier one.
        for (auto& pair : captionPairs)
            if (pair.control == caption.control)
                (caption.state == 0 ? pair.forOff : pair.forOn) = label;

        // Only state captions are clickable; each one captures its anchor and state by value.
        if (caption.list == panelLayout::CaptionList::state)
            label->onClick = [this, anchor = caption.control, state = caption.state] { setFromCaption (anchor, state); };
    }
}

void ControlPanel::styleCaptions()
{
    auto style = [this] (juce::OwnedArray<KestrinLabel>& list, panelLayout::CaptionStyle captionStyle, juce::Colour colour)
    {
        for (auto* label : list)
        {
            addAndMakeVisible (label);
            label->setJustificationType (juce::Justification::centred);
            label->setColour (juce::Label::textColourId, colour);
            label->setFont (juce::Font (captionStyle.fontHeight, captionStyle.bold ? juce::Font::bold : juce::Font::plain));
            // takesClicks decides clicks for both the label and its children.
            label->setInterceptsMouseClicks (captionStyle.takesClicks, captionStyle.takesClicks);
        }
    };

    const juce::Colour colour (captionColour);
    style (stateCaptions, panelLayout::stateCaptionStyle, colour);
    style (controlCaptions, panelLayout::controlCaptionStyle, colour);
    style (sectionTitles, panelLayout::sectionTitleStyle, colour.darker (sectionTitleDarkening));
}

void ControlPanel::setFromCaption (Anchor anchor, int state)
{
    // Anchors without a switch parameter do nothing. The begin and end calls bracket the change as
    // one host gesture, and the state 0 or 1 is set as the normalised value.
    if (auto* parameter = switchParameterFor (anchor))
    {
        gestures.begin (*parameter);
        parameter->setValueNotifyingHost ((float) state);
        gestures.end (*parameter);
    }
}

void ControlPanel::syncToggleButtons()
{
    const juce::Colour lit (litCaptionColour);
    const juce::Colour plain (captionColour);

    for (size_t i = 0; i < captionPairs.size(); ++i)
    {
        const auto& pair = captionPairs[i];
        auto* parameter = switchParameterFor (pair.control);
        if (parameter == nullptr)
            continue;

        // A normalised value of 0.5 or more counts as on.
        const auto state = parameter->getValue() >= 0.5f ? 1 : 0;
        // Colours change only when the state differs from the last one shown.
        if (state == mirroredStates[i])
            continue;

        mirroredStates[i] = state;
        // The caption of the present state is lit and the other is drawn plain; a missing caption
        // is skipped.
        if (pair.forOff != nullptr)
            pair.forOff->setColour (juce::Label::textColourId, state == 0 ? lit : plain);
        if (pair.forOn != nullptr)
            pair.forOn->setColour (juce::Label::textColourId, state == 1 ? lit : plain);
    }
}

//==============================================================================
juce::Component* ControlPanel::controlFor (Anchor anchor)
{
    // Anchor::none marks rows no caption follows, so it must never match.
    if (anchor == Anchor::none)
        return nullptr;

    for (const auto& binding : bindings)
        if (binding.anchor == anchor)
            return binding.knob != nullptr ? static_cast<juce::Component*> (&(this->*binding.knob)) : &(this->*binding.control);
    return nullptr;
}

juce::AudioProcessorParameter* ControlPanel::switchParameterFor (Anchor anchor)
{
    // A knob fails the cast, so only switches yield a parameter, which may still be null.
    if (auto* control = dynamic_cast<kestrin::KestrinButton*> (controlFor (anchor)))
        return control->parameter;
    return nullptr;
}
