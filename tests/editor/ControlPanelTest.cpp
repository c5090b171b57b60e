// The control panel as the window builds it: where every control, shadow and caption sits, the
// control lists and their order, caption styles, clicks and colours, the envelope popup and a
// second build after an image rebuild.

#include <gtest/gtest.h>

#include "editor/KestrinKnobBubbles.h"
#include "resources/layout/PanelLayout.h"
#include "support/ControlDriving.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

using testsupport::EditorFixture;
using testsupport::mouseEventOn;
using Rect = juce::Rectangle<int>;

namespace
{
// Placed pairs a name that is printed with every failed expectation, the component under test, and
// the bounds that component must report from getBounds, which are relative to its parent.
struct Placed
{
    const char* name;
    juce::Component* component;
    Rect bounds;
};

/** Every control where the shared layout table puts it; the sizes come from the images, so
    this also holds the images to the table's sizes. */
std::vector<Placed> expectedControls (OndrelPluginWindow& w)
{
    namespace layout = panelLayout;
    // Most bounds come from the shared layout table. Bypass is taken from the top bar, not from
    // the panel, and it and the two links are held to literal numbers instead of table entries.
    auto& p = w.controlPanel;
    // The order only affects the order of the failure messages, because checkPanel checks each
    // entry on its own.
    return {
        { "reelLeft", &p.reelLeft, layout::leftReel.bounds() },
        { "reelRight", &p.reelRight, layout::rightReel.bounds() },
        { "Hiss", &p.hissKnob, layout::hiss.bounds() },
        { "Motor", &p.motorKnob, layout::motor.bounds() },
        { "Wow Flutter", &p.wowFlutterKnob, layout::wowFlutter.bounds() },
        { "Drops", &p.dropsKnob, layout::drops.bounds() },
        { "Clicks", &p.clicksKnob, layout::clicks.bounds() },
        { "TiltEQ", &p.tiltEqKnob, layout::tiltEq.bounds() },
        { "meter", &p.meterKnob, layout::meter.bounds() },
        { "Echo Time", &p.echoTimeKnob, layout::echoTime.bounds() },
        { "Echo Feedback", &p.echoFeedbackKnob, layout::echoFeedback.bounds() },
        { "Echo Level", &p.echoLevelKnob, layout::echoLevel.bounds() },
        { "Input", &p.inputKnob, layout::input.bounds() },
        { "Output", &p.outputKnob, layout::output.bounds() },
        { "Mix", &p.mixKnob, layout::mix.bounds() },
        { "Output Trim", &p.outputTrimKnob, layout::outputTrim.bounds() },
        { "RecStop Speed", &p.recStopSpeedKnob, layout::recStopSpeed.bounds() },
        { "Mic", &p.micSwitch, layout::mic.bounds() },
        { "Speaker", &p.speakerSwitch, layout::speaker.bounds() },
        { "Noise Env", &p.noiseEnvSwitch, layout::noiseEnv.bounds() },
        { "envelope button", &p.envelopeButton, layout::envelopeButton.bounds() },
        { "run lamp", &p.runLamp, layout::runLamp.bounds() },
        { "funk lamp", &p.funkLamp, layout::funkLamp.bounds() },
        { "Echo Bypass", &p.echoBypassSwitch, layout::echoBypass.bounds() },
        { "Echo Sync", &p.echoSyncSwitch, layout::echoSync.bounds() },
        { "Echo Wet Only", &p.echoWetOnlySwitch, layout::echoWetOnly.bounds() },
        { "Soft Clip", &p.softClipSwitch, layout::softClip.bounds() },
        { "Routing", &p.routingSwitch, layout::routing.bounds() },
        { "Mono", &p.monoSwitch, layout::mono.bounds() },
        { "RecStop", &p.recStopSwitch, layout::recStop.bounds() },
        { "Bypass", &w.topBar.bypassButton, { 915, 14, 20, 20 } },
        { "sticker", &p.sticker, layout::sticker },
        { "envelope link", &p.envelopeLink, { 59, 630, 26, 18 } },
        { "echo link", &p.echoLink, { 349, 545, 23, 14 } },
        { "envelope popup", &p.envelopePopup, layout::envelopePopup },
    };
}

/** Shadows in the order they are made: one per knob of the knob list, then one per switch
    that has one, each named by its control. */
std::vector<Placed> expectedShadows (OndrelPluginWindow& w)
{
    // The bounds are literal numbers, so a change in the table or in an image size shows up here.
    // The order matters, because checkPanel compares entry i with the panel's i-th shadow.
    auto& p = w.controlPanel;
    // Most shadows are one pixel larger than their control on every side. For example, the design
    // puts Motor at 130,445,81,81 and its shadow at 129,444,83,83.
    return {
        { "Hiss", &p.hissKnob, { 27, 444, 83, 83 } },
        { "Motor", &p.motorKnob, { 129, 444, 83, 83 } },
        { "Wow Flutter", &p.wowFlutterKnob, { 259, 391, 83, 83 } },
        { "Drops", &p.dropsKnob, { 376, 391, 83, 83 } },
        { "Clicks", &p.clicksKnob, { 493, 391, 83, 83 } },
        { "TiltEQ", &p.tiltEqKnob, { 610, 391, 83, 83 } },
        { "Echo Time", &p.echoTimeKnob, { 327, 557, 83, 83 } },
        { "Echo Feedback", &p.echoFeedbackKnob, { 435, 532, 83, 83 } },
        { "Echo Level", &p.echoLevelKnob, { 543, 557, 83, 83 } },
        { "Input", &p.inputKnob, { 731, 104, 83, 83 } },
        { "Output", &p.outputKnob, { 833, 104, 83, 83 } },
        { "Mix", &p.mixKnob, { 731, 219, 83, 83 } },
        { "Output Trim", &p.outputTrimKnob, { 801, 414, 42, 42 } },
        { "RecStop Speed", &p.recStopSpeedKnob, { 833, 555, 83, 83 } },
        { "Mic", &p.micSwitch, { 48, 124, 67, 67 } },
        { "Speaker", &p.speakerSwitch, { 150, 124, 67, 67 } },
        { "Noise Env", &p.noiseEnvSwitch, { 86, 571, 67, 67 } },
        { "run lamp", &p.runLamp, { 314, 320, 42, 42 } },
        { "funk lamp", &p.funkLamp, { 593, 318, 45, 45 } },
        { "Echo Bypass", &p.echoBypassSwitch, { 252, 564, 67, 67 } },
        { "Echo Wet Only", &p.echoWetOnlySwitch, { 630, 564, 67, 67 } },
        { "Soft Clip", &p.softClipSwitch, { 840, 230, 67, 67 } },
        { "Routing", &p.routingSwitch, { 753, 352, 41, 39 } },
        { "Mono", &p.monoSwitch, { 853, 352, 41, 39 } },
        { "RecStop", &p.recStopSwitch, { 742, 565, 67, 67 } },
    };
}

// List values double as indexes into the counts array in checkPanel, so its three slots cover
// state, control and section.
enum List
{
    state,
    control,
    section
};

// Picks the panel's label array for a list. Any value that is neither state nor control falls
// through to sectionTitles.
juce::OwnedArray<KestrinLabel>& listOf (OndrelPluginWindow& w, List list)
{
    return list == state ? w.controlPanel.stateCaptions : list == control ? w.controlPanel.controlCaptions : w.controlPanel.sectionTitles;
}

// Maps the table's CaptionList onto the local List with the same fall-through to section.
List listOf (panelLayout::CaptionList list)
{
    return list == panelLayout::CaptionList::state ? state : list == panelLayout::CaptionList::control ? control : section;
}

/** The caption with this text and bounds, wherever it is. */
KestrinLabel* findCaption (OndrelPluginWindow& w, const juce::String& text, Rect bounds)
{
    // Searches the state, control and section lists in that order and returns the first label that
    // matches both text and bounds. Texts such as OFF and ON repeat across switches, so the bounds
    // are what single one out. It returns nullptr when nothing matches.
    for (auto* list : { &w.controlPanel.stateCaptions, &w.controlPanel.controlCaptions, &w.controlPanel.sectionTitles })
        for (auto* label : *list)
            if (label->getText() == text && label->getBounds() == bounds)
                return label;
    return nullptr;
}

// A linear search over the processor's parameters that compares each name cut to at most 50
// characters. It returns the first match, or nullptr when none has that name.
juce::AudioProcessorParameter* parameterNamed (OndrelProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (50) == name)
            return parameter;
    return nullptr;
}

// getInterceptsMouseClicks fills in both flags. Only the component's own flag is returned, and the
// flag for its children is ignored.
bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

// Shared by the first-build test and the rebuild test, so both are held to the same positions,
// shadow order and caption lists.
void checkPanel (OndrelPluginWindow& w)
{
    for (const auto& c : expectedControls (w))
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;

    // ASSERT rather than EXPECT, so a count mismatch ends the function before the loop below
    // indexes past either list.
    const auto shadows = expectedShadows (w);
    ASSERT_EQ (w.controlPanel.shadows.size(), (int) shadows.size()) << "exactly one shadow per shadowed control";
    for (size_t i = 0; i < shadows.size(); ++i)
    {
        auto* shadow = w.controlPanel.shadows[(int) i];
        EXPECT_EQ (shadow->getBounds(), shadows[i].bounds) << "shadow of " << shadows[i].name;
        // The shadow's child index must be exactly one below its control's, for example 9 for a
        // control at 10. That puts it directly behind the control with nothing painted between
        // them.
        EXPECT_EQ (w.controlPanel.getIndexOfChildComponent (shadow) + 1, w.controlPanel.getIndexOfChildComponent (shadows[i].component))
            << "directly behind " << shadows[i].name;
        // A shadow must not intercept clicks itself, whatever it allows its children.
        EXPECT_FALSE (takesClicks (*shadow));
    }

    // The captions follow their controls, which sit where the design puts them.
    int counts[3] = {};
    // Walks the caption table in order and hands each entry the next unused label of its list. The
    // labels in each list must therefore follow the table's order, not just match it as a set.
    for (const auto& c : panelLayout::captions)
    {
        const auto list = listOf (c.list);
        auto& labels = listOf (w, list);
        // Guards the indexing on the next line when a list holds fewer labels than the table gives
        // it.
        ASSERT_LT (counts[list], labels.size()) << c.text;
        auto* label = labels[counts[list]++];
        EXPECT_EQ (label->getText(), c.text);
        EXPECT_EQ (label->getBounds(), c.designBounds()) << c.text;
    }
    // After the walk each count equals the number of table entries for that list. Equal sizes here
    // mean no list holds extra labels beyond the table.
    EXPECT_EQ (w.controlPanel.stateCaptions.size(), counts[state]);
    EXPECT_EQ (w.controlPanel.controlCaptions.size(), counts[control]);
    EXPECT_EQ (w.controlPanel.sectionTitles.size(), counts[section]);
    // The three lists together must hold exactly the 43 labels that the table test counts.
    EXPECT_EQ (w.controlPanel.stateCaptions.size() + w.controlPanel.controlCaptions.size() + w.controlPanel.sectionTitles.size(), 43);
}
} // namespace

TEST (ControlPanel, EveryControlShadowAndCaptionInItsPlace)
{
    EditorFixture fixture;
    checkPanel (fixture.window());
}

// Compares each table entry with the literal bounds of the design. A broken tie then fails with
// the number the design expects, instead of the same error spreading to every control that derives
// from it.
TEST (ControlPanel, LayoutTableKeepsTheDesignsTies)
{
    // Positions the design derives from other controls, and captions that follow them: a slip
    // in a tie of the table shows here with the number the design asks for.
    struct Point
    {
        const char* name;
        Rect table, design;
    };
    namespace layout = panelLayout;
    // Captions are picked by their position in the table. Reordering the table moves indexes 4,
    // 32, 36, 37 and 42 onto other captions and fails these checks.
    const auto captionAt = [] (int index) { return layout::captions[index].designBounds(); };
    const Point points[] = {
        { "Motor", layout::motor.bounds(), { 130, 445, 81, 81 } },
        { "Drops", layout::drops.bounds(), { 377, 392, 81, 81 } },
        { "TiltEQ", layout::tiltEq.bounds(), { 611, 392, 81, 81 } },
        { "Echo Feedback", layout::echoFeedback.bounds(), { 436, 533, 81, 81 } },
        { "Echo Level", layout::echoLevel.bounds(), { 544, 558, 81, 81 } },
        { "Output", layout::output.bounds(), { 834, 105, 81, 81 } },
        { "Mix", layout::mix.bounds(), { 732, 220, 81, 81 } },
        { "Output Trim", layout::outputTrim.bounds(), { 803, 414, 38, 38 } },
        { "RecStop Speed", layout::recStopSpeed.bounds(), { 834, 556, 81, 81 } },
        { "Speaker", layout::speaker.bounds(), { 150, 120, 67, 67 } },
        { "Noise Env", layout::noiseEnv.bounds(), { 86, 567, 67, 67 } },
        { "envelope button", layout::envelopeButton.bounds(), { 46, 602, 32, 32 } },
        { "funk lamp", layout::funkLamp.bounds(), { 593, 316, 45, 45 } },
        { "Echo Wet Only", layout::echoWetOnly.bounds(), { 630, 560, 67, 67 } },
        { "Soft Clip", layout::softClip.bounds(), { 840, 226, 67, 67 } },
        { "Mono", layout::mono.bounds(), { 850, 346, 45, 45 } },
        { "DEVICES", captionAt (4), { 18, 83, 232, 22 } },
        { "PLAYBACK", captionAt (32), { 707, 521, 232, 22 } },
        { "OUT TRIM", captionAt (36), { 791, 449, 62, 24 } },
        { "MONO", captionAt (37), { 835, 384, 75, 24 } },
        { "DIRTY", captionAt (42), { 776, 333, 45, 22 } },
    };
    // Each point is compared on its own, so every wrong tie is reported, not just the first.
    for (const auto& p : points)
        EXPECT_EQ (p.table, p.design) << p.name;
    // 43 entries, so 42, the highest index used above, is the last caption.
    EXPECT_EQ (std::size (layout::captions), 43u);
}

// Building the top bar and the controls twice more on a window that is already built must replace
// what is there, not stack copies on top of it.
TEST (ControlPanel, TwoBuildsInARowLeaveOneOfEverything)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    // Child counts are taken after the fixture's own build, so equality after two more builds
    // shows that each build leaves the count unchanged.
    const auto children = w.getNumChildComponents();
    const auto panelChildren = w.controlPanel.getNumChildComponents();
    for (int i = 0; i < 2; ++i)
    {
        w.buildTopBar();
        w.buildControls();
    }
    // The full layout check also runs on the rebuilt panel, so a rebuild must restore the same
    // bounds, shadow order and caption order.
    checkPanel (w);
    EXPECT_EQ (w.getNumChildComponents(), children);
    EXPECT_EQ (w.controlPanel.getNumChildComponents(), panelChildren);
    // The knob and switch lists must be rebuilt, not appended to; two extra builds that appended
    // would leave 42 entries in each.
    EXPECT_EQ (w.knobs.size(), 14);
    EXPECT_EQ (w.switches.size(), 14);
}

TEST (ControlPanel, KnobAndSwitchListsInPanelOrder)
{
    EditorFixture fixture;
    auto& w = fixture.window();

    // The expected knob order: the panel's knobs from Hiss to RecStop Speed. The window's list
    // must equal it element for element.
    const juce::Array<kestrin::KestrinKnob*> knobs { &w.controlPanel.hissKnob, &w.controlPanel.motorKnob, &w.controlPanel.wowFlutterKnob, &w.controlPanel.dropsKnob, &w.controlPanel.clicksKnob,
                                                     &w.controlPanel.tiltEqKnob, &w.controlPanel.echoTimeKnob, &w.controlPanel.echoFeedbackKnob, &w.controlPanel.echoLevelKnob,
                                                     &w.controlPanel.inputKnob, &w.controlPanel.outputKnob, &w.controlPanel.mixKnob, &w.controlPanel.outputTrimKnob, &w.controlPanel.recStopSpeedKnob };
    EXPECT_EQ (w.knobs, knobs);
    const char* knobNames[] = { "Hiss", "Motor", "Wow Flutter", "Drops", "Clicks", "TiltEQ", "Echo Time", "Echo Feedback",
                                "Echo Level", "Input", "Output", "Mix", "Output Trim", "RecStop Speed" };
    for (int i = 0; i < knobs.size(); ++i)
        EXPECT_EQ (knobs[i]->parameter->getName (50), knobNames[i]);

    // The switch list starts with the top bar's Bypass button and then follows the panel,
    // including the envelope button and both lamps.
    const juce::Array<kestrin::KestrinButton*> switches { &w.topBar.bypassButton, &w.controlPanel.micSwitch, &w.controlPanel.speakerSwitch, &w.controlPanel.noiseEnvSwitch,
                                                          &w.controlPanel.envelopeButton, &w.controlPanel.runLamp, &w.controlPanel.funkLamp, &w.controlPanel.echoBypassSwitch,
                                                          &w.controlPanel.echoSyncSwitch, &w.controlPanel.echoWetOnlySwitch, &w.controlPanel.softClipSwitch,
                                                          &w.controlPanel.routingSwitch, &w.controlPanel.monoSwitch, &w.controlPanel.recStopSwitch };
    EXPECT_EQ (w.switches, switches);
    // The envelope button and the two lamps carry no parameter, so the loop below turns their null
    // parameter into an empty string to compare against the three empty names.
    const char* switchNames[] = { "Bypass", "Mic", "Speaker", "Noise Env", "", "", "", "Echo Bypass", "Echo Sync",
                                  "Echo Wet Only", "Soft Clip", "Routing", "Mono", "RecStop" };
    for (int i = 0; i < switches.size(); ++i)
        EXPECT_EQ (switches[i]->parameter == nullptr ? juce::String() : switches[i]->parameter->getName (50), switchNames[i]);

    for (auto* knob : knobs)
    {
        // Knob bubbles are parented to the window, not the panel, and the offset is checked in the
        // knob's coordinates, so the bubble ends up above the knob.
        EXPECT_EQ (knob->bubbleParent, &w);
        EXPECT_NEAR (knob->bubbleMaxAlpha, 0.94f, 1.0e-6);
        // The bubble's bottom must sit rise pixels above the knob's top. Solving bottom + 5 +
        // offset = y - rise, an 81-pixel knob with rise 31 needs an offset of -117, since y + 81 +
        // 5 - 117 = y - 31. RecStop Speed alone rises 30.
        const auto rise = knob == &w.controlPanel.recStopSpeedKnob ? 30 : 31;
        EXPECT_EQ (knob->getBottom() + 5 + (int) knob->bubbleOffsetY, knob->getY() - rise) << "bubble above the knob";
    }
    // Only RecStop Speed's edit-bubble width is pinned here.
    EXPECT_EQ (w.controlPanel.recStopSpeedKnob.editBubbleWidth, 66);
}

TEST (ControlPanel, CaptionStylesAndWhichCaptionsTakeClicks)
{
    EditorFixture fixture;
    auto& w = fixture.window();

    struct Style
    {
        List list;
        float height;
        bool bold;
        juce::uint32 colour;
        bool clicks;
    };
    // Font height, weight, colour and click handling for the control and section lists. State
    // captions get their own checks below, because their colour depends on the switch state.
    const Style styles[] = { { control, 13.5f, false, 0xffd2d2d2, false }, { section, 15.5f, true, 0xffc0c0c0, false } };
    for (const auto& style : styles)
        for (auto* label : listOf (w, style.list))
        {
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), style.height) << label->getText();
            EXPECT_EQ (label->getFont().isBold(), style.bold);
            EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
            EXPECT_EQ (takesClicks (*label), style.clicks);
            // The state captions of the vertical switches are lit by their state.
            if (label->findColour (juce::Label::textColourId) != juce::Colour (0xfffebd7e))
            {
                // Every label that is not currently showing the lit colour must carry its list's
                // plain colour.
                EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (style.colour)) << label->getText();
            }
        }
    // State captions are smaller, not bold, and do take clicks; the next test relies on that to
    // set switches.
    for (auto* label : w.controlPanel.stateCaptions)
    {
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.25f);
        EXPECT_FALSE (label->getFont().isBold());
        EXPECT_TRUE (takesClicks (*label));
    }

    // A click on a control caption reaches whatever lies beneath it.
    for (auto* label : w.controlPanel.controlCaptions)
        EXPECT_NE (w.getComponentAt (label->getBounds().getCentre()), label) << label->getText();
}

TEST (ControlPanel, StateCaptionClicksSetTheirSwitchWithAGesture)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    // Records the gesture calls the host receives, so each click can be checked for one begin,
    // value and end.
    testsupport::HostRecorder host (*fixture.processor);

    struct Click
    {
        const char* text;
        Rect bounds;
        const char* sets;
        float value;
    };
    // Each caption is found by text and bounds, and every click sets its parameter to 0 for the
    // OFF or CLEAN side and to 1 for the ON or DIRTY side.
    const Click clicks[] = {
        { "OFF", { 144, 108, 40, 22 }, "Speaker", 0 },  { "ON", { 184, 108, 40, 22 }, "Speaker", 1 },
        { "OFF", { 42, 108, 40, 22 }, "Mic", 0 },       { "ON", { 82, 108, 40, 22 }, "Mic", 1 },
        { "OFF", { 80, 555, 40, 22 }, "Noise Env", 0 }, { "ON", { 120, 555, 40, 22 }, "Noise Env", 1 },
        { "OFF", { 834, 214, 40, 22 }, "Soft Clip", 0 }, { "ON", { 874, 214, 40, 22 }, "Soft Clip", 1 },
        { "OFF", { 834, 333, 40, 22 }, "Mono", 0 },     { "ON", { 873, 333, 40, 22 }, "Mono", 1 },
        { "CLEAN", { 727, 333, 45, 22 }, "Routing", 0 }, { "DIRTY", { 776, 333, 45, 22 }, "Routing", 1 },
    };
    for (const auto& c : clicks)
    {
        auto* parameter = parameterNamed (*fixture.processor, c.sets);
        ASSERT_NE (parameter, nullptr);
        // Starts the parameter at the opposite value, for example 0 before clicking ON, so the
        // click has to change it for the check to pass.
        parameter->setValue (1.0f - c.value);
        // Clears earlier events so that only this click's gesture is compared.
        host.events.clear();

        auto* label = findCaption (w, c.text, c.bounds);
        ASSERT_NE (label, nullptr) << c.text;
        // Only a mouse-down is sent, at 2,2 inside the label, so the change must come from the
        // press alone.
        label->mouseDown (mouseEventOn (*label, { 2.0f, 2.0f }));
        EXPECT_EQ (parameter->getValue(), c.value) << c.text << " of " << c.sets;
        const auto name = juce::String (c.sets);
        // Exactly one gesture, in order, named after the parameter, with nothing before or after
        // it.
        EXPECT_EQ (host.events, juce::StringArray ("begin " + name, "value " + name, "end " + name));
    }
}

TEST (ControlPanel, CaptionsLightTheStateOfTheirSwitch)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& processor = *fixture.processor;

    struct Pair
    {
        const char* parameter;
        const char* offText;
        Rect offBounds;
        const char* onText;
        Rect onBounds;
    };
    const Pair pairs[] = {
        { "Mic", "OFF", { 42, 108, 40, 22 }, "ON", { 82, 108, 40, 22 } },
        { "Speaker", "OFF", { 144, 108, 40, 22 }, "ON", { 184, 108, 40, 22 } },
        { "Soft Clip", "OFF", { 834, 214, 40, 22 }, "ON", { 874, 214, 40, 22 } },
        { "Noise Env", "OFF", { 80, 555, 40, 22 }, "ON", { 120, 555, 40, 22 } },
        { "Routing", "CLEAN", { 727, 333, 45, 22 }, "DIRTY", { 776, 333, 45, 22 } },
        { "Mono", "OFF", { 834, 333, 40, 22 }, "ON", { 873, 333, 40, 22 } },
        { "Echo Bypass", "OFF", { 252, 545, 67, 22 }, "ON", { 252, 626, 67, 22 } },
        { "Echo Wet Only", "MIX", { 630, 545, 67, 22 }, "WET", { 630, 626, 67, 22 } },
        { "RecStop", "START", { 742, 627, 67, 22 }, "STOP", { 742, 546, 67, 22 } },
    };
    // Each pair's two captions switch between these two colours.
    const juce::Colour lit (0xfffebd7e), plain (0xffd2d2d2);
    auto colourOf = [] (KestrinLabel* label) { return label->findColour (juce::Label::textColourId); };

    // 0.7 and 0.3 sit between the ends, so the threshold is exercised. At 0.5 and above the second
    // caption of a pair is lit, below it the first one is. For RecStop the lit caption at 1 is
    // STOP, which sits above START.
    for (const float value : { 1.0f, 0.0f, 0.7f, 0.3f })
    {
        for (const auto& p : pairs)
            parameterNamed (processor, p.parameter)->setValue (value);
        // setValue goes straight to the parameter, so the panel is synced explicitly before the
        // colours are read.
        w.controlPanel.syncToggleButtons();

        for (const auto& p : pairs)
        {
            auto* off = findCaption (w, p.offText, p.offBounds);
            auto* on = findCaption (w, p.onText, p.onBounds);
            ASSERT_TRUE (off != nullptr && on != nullptr) << p.parameter;
            EXPECT_EQ (colourOf (off), value >= 0.5f ? plain : lit) << p.parameter << " at " << value;
            EXPECT_EQ (colourOf (on), value >= 0.5f ? lit : plain) << p.parameter << " at " << value;
        }
    }

    // Unchanged states recolour nothing.
    auto* mixCaption = findCaption (w, "MIX", { 630, 545, 67, 22 });
    // Red marks the caption. The states still match the last pass at 0.3, so a sync that only
    // recolours on change leaves red in place.
    mixCaption->setColour (juce::Label::textColourId, juce::Colours::red);
    w.controlPanel.syncToggleButtons();
    EXPECT_EQ (colourOf (mixCaption), juce::Colours::red);

    // A new build colours every pair again.
    w.buildTopBar();
    // A rebuild makes new captions. With Echo Wet Only still at 0.3, the MIX side must come out
    // lit rather than plain.
    w.buildControls();
    EXPECT_EQ (colourOf (findCaption (w, "MIX", { 630, 545, 67, 22 })), lit);
}

TEST (ControlPanel, FunkLampGoesOutWithoutTellingTheHost)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    // The lamp follows the parameter only on a refresh tick, so the tick comes before the toggle
    // check.
    fixture.processor->params.funk->setValue (1.0f);
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_TRUE (w.controlPanel.funkLamp.getToggleState());

    testsupport::HostRecorder host (*fixture.processor);
    // A full press and release at 5,5, with the release carrying no modifier keys.
    w.controlPanel.funkLamp.mouseDown (mouseEventOn (w.controlPanel.funkLamp, { 5.0f, 5.0f }));
    w.controlPanel.funkLamp.mouseUp (mouseEventOn (w.controlPanel.funkLamp, { 5.0f, 5.0f }, {}));
    EXPECT_EQ (fixture.processor->params.funk->getValue(), 0.0f);
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_FALSE (w.controlPanel.funkLamp.getToggleState());
    // The funk parameter drops to 0, yet the recorder saw no begin, value or end.
    EXPECT_TRUE (host.events.isEmpty());

    // The run lamp, by contrast, ignores clicks entirely.
    EXPECT_FALSE (takesClicks (w.controlPanel.runLamp)) << "the run lamp takes no clicks";
}

TEST (ControlPanel, EnvelopeButtonOpensThePopupAndABackgroundClickClosesIt)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    EXPECT_FALSE (w.controlPanel.envelopePopup.isVisible());

    // A single press on the envelope button opens the popup.
    w.controlPanel.envelopeButton.mouseDown (mouseEventOn (w.controlPanel.envelopeButton, { 5.0f, 5.0f }));
    EXPECT_TRUE (w.controlPanel.envelopePopup.isVisible());
    // The popup's inner bounds are relative to the popup. Each 68-pixel knob label is centred
    // under its 38-pixel knob: attack's centre 16 + 19 = 35 equals 1 + 34, and release's 80 + 19 =
    // 99 equals 65 + 34.
    EXPECT_EQ (w.controlPanel.envelopePopup.getBounds(), Rect (50, 556, 134, 100));
    EXPECT_EQ (w.controlPanel.envelopePopup.attackKnob.getBounds(), Rect (16, 35, 38, 38));
    EXPECT_EQ (w.controlPanel.envelopePopup.releaseKnob.getBounds(), Rect (80, 35, 38, 38));
    ASSERT_EQ (w.controlPanel.envelopePopup.knobLabels.size(), 2);
    EXPECT_EQ (w.controlPanel.envelopePopup.knobLabels[0]->getBounds(), Rect (1, 75, 68, 12));
    EXPECT_EQ (w.controlPanel.envelopePopup.knobLabels[1]->getBounds(), Rect (65, 75, 68, 12));
    EXPECT_EQ (w.controlPanel.envelopePopup.titleLabels[0]->getBounds(), Rect (0, 7, 134, 15));
    for (auto* knob : { &w.controlPanel.envelopePopup.attackKnob, &w.controlPanel.envelopePopup.releaseKnob })
    {
        // Both popup knobs are locked with locking disabled, so the panel's lock leaves them alone
        // and they show no badge.
        EXPECT_TRUE (knob->locked && ! knob->lockEnabled) << "lock-exempt";
        EXPECT_FALSE (knob->lockBadge.isVisible()) << "and shows no badge";
    }

    // The button's lit state follows the popup only on a refresh tick.
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_TRUE (w.controlPanel.envelopeButton.getToggleState()) << "lit while the popup is open";

    // 450,60 on the window lies outside the popup's 50..184 by 556..656 area. A press there hides
    // the popup and turns the button off without waiting for a tick.
    w.mouseDown (mouseEventOn (w, { 450.0f, 60.0f }));
    EXPECT_FALSE (w.controlPanel.envelopePopup.isVisible());
    EXPECT_FALSE (w.controlPanel.envelopeButton.getToggleState());

    // A second click on the button closes it too.
    w.controlPanel.envelopeButton.mouseDown (mouseEventOn (w.controlPanel.envelopeButton, { 5.0f, 5.0f }));
    // Two presses in a row open the popup and then close it again.
    w.controlPanel.envelopeButton.mouseDown (mouseEventOn (w.controlPanel.envelopeButton, { 5.0f, 5.0f }));
    EXPECT_FALSE (w.controlPanel.envelopePopup.isVisible());
}

TEST (ControlPanel, EchoTimeStepsWhileSynced)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& processor = *fixture.processor;

    // Returning to synced after unsynced checks that the step interval comes back, not just that
    // it is set once.
    for (const bool synced : { true, false, true })
    {
        processor.params.echoSync->setValue (synced ? 1.0f : 0.0f);
        w.timerCallback (OndrelPluginWindow::refreshTimer);
        // While synced the knob steps by 0.069. Otherwise it takes the other literal interval, and
        // the comparison is exact.
        EXPECT_EQ (w.controlPanel.echoTimeKnob.getInterval(), synced ? 0.069 : 1.0 / 2147483647.0) << synced;
    }

    // A drag lands on a step.
    testsupport::FakeDesktop desktop;
    // Starting from 0 without notification means the value after the drag must be a whole number
    // of steps.
    w.controlPanel.echoTimeKnob.setValue (0.0, juce::dontSendNotification);
    // Pressed with the left button at 40,40 and dragged 50 pixels to the right, with the same
    // press position carried through the drag.
    w.controlPanel.echoTimeKnob.mouseDown (mouseEventOn (w.controlPanel.echoTimeKnob, { 40.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 40.0f, 40.0f }));
    w.controlPanel.echoTimeKnob.mouseDrag (mouseEventOn (w.controlPanel.echoTimeKnob, { 90.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 40.0f, 40.0f }));
    w.controlPanel.echoTimeKnob.mouseUp (mouseEventOn (w.controlPanel.echoTimeKnob, { 90.0f, 40.0f }, {}));
    // The drag lands exactly on the third step, 0.207. The processor's parameter holds the same
    // value to a looser tolerance.
    EXPECT_NEAR (w.controlPanel.echoTimeKnob.getValue(), 3 * 0.069, 1.0e-9);
    EXPECT_NEAR (processor.params.echoTime->getValue(), 3 * 0.069, 1.0e-5);
}

TEST (ControlPanel, KnobFrameFollowsItsParameterAndTheBadgeSitsAtItsCorner)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& processor = *fixture.processor;

    // The frame is the value times 128, for example 0.25 gives 32, so the knob has frames 0
    // through 128. 0.25 comes last, after 1.0, so the frame also has to move back down.
    const std::pair<float, int> frames[] = { { 0.0f, 0 }, { 0.5f, 64 }, { 1.0f, 128 }, { 0.25f, 32 } };
    for (const auto& [value, frame] : frames)
    {
        // The frame is only refreshed on a tick, after the value reaches the parameter.
        processor.params.hiss->setValueNotifyingHost (value);
        w.timerCallback (OndrelPluginWindow::refreshTimer);
        EXPECT_EQ (w.controlPanel.hissKnob.getCurrentFrameIndex(), frame) << value;
    }

    struct Badge
    {
        juce::Component* control;
        juce::ImageComponent* badge;
        Rect bounds;
    };
    // Badges sit two pixels inside their control's top-left corner. Output Trim's design bounds
    // start at 803,414, so its badge is at 805,416.
    const Badge badges[] = {
        { &w.controlPanel.hissKnob, &w.controlPanel.hissKnob.lockBadge, { 30, 447, 13, 13 } },
        { &w.controlPanel.outputTrimKnob, &w.controlPanel.outputTrimKnob.lockBadge, { 805, 416, 13, 13 } },
        { &w.controlPanel.micSwitch, &w.controlPanel.micSwitch.lockBadge, { 50, 122, 13, 13 } },
        { &w.controlPanel.routingSwitch, &w.controlPanel.routingSwitch.lockBadge, { 752, 348, 13, 13 } },
    };
    for (const auto& b : badges)
    {
        // A badge is a child of the panel, not of its control, and has a higher child index, so it
        // is painted over the control.
        EXPECT_EQ (b.badge->getParentComponent(), &w.controlPanel);
        EXPECT_EQ (b.badge->getBounds(), b.bounds);
        EXPECT_GT (w.controlPanel.getIndexOfChildComponent (b.badge), w.controlPanel.getIndexOfChildComponent (b.control))
            << "in front of its control";
    }
}
