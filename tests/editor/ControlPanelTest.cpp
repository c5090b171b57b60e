// The control panel as the window builds it: where every control, shadow and caption sits, the
// control lists and their order, caption styles, clicks and colours, the envelope popup and a
// second build after an image rebuild.

#include <gtest/gtest.h>

#include "editor/KestrinKnobBubbles.h"
#include "support/ControlDriving.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

using testsupport::EditorFixture;
using testsupport::mouseEventOn;
using Rect = juce::Rectangle<int>;

namespace
{
struct Placed
{
    const char* name;
    juce::Component* component;
    Rect bounds;
};

std::vector<Placed> expectedControls (OndrelPluginWindow& w)
{
    return {
        { "reelLeft", &w.reelLeft, { 255, 108, 170, 170 } },
        { "reelRight", &w.reelRight, { 527, 110, 162, 162 } },
        { "Hiss", &w.hissKnob, { 28, 445, 81, 81 } },
        { "Motor", &w.motorKnob, { 130, 445, 81, 81 } },
        { "Wow Flutter", &w.wowFlutterKnob, { 260, 392, 81, 81 } },
        { "Drops", &w.dropsKnob, { 377, 392, 81, 81 } },
        { "Clicks", &w.clicksKnob, { 494, 392, 81, 81 } },
        { "TiltEQ", &w.tiltEqKnob, { 611, 392, 81, 81 } },
        { "meter", &w.meterKnob, { 366, 324, 218, 59 } },
        { "Echo Time", &w.echoTimeKnob, { 328, 558, 81, 81 } },
        { "Echo Feedback", &w.echoFeedbackKnob, { 436, 533, 81, 81 } },
        { "Echo Level", &w.echoLevelKnob, { 544, 558, 81, 81 } },
        { "Input", &w.inputKnob, { 732, 105, 81, 81 } },
        { "Output", &w.outputKnob, { 834, 105, 81, 81 } },
        { "Mix", &w.mixKnob, { 732, 220, 81, 81 } },
        { "Output Trim", &w.outputTrimKnob, { 803, 414, 38, 38 } },
        { "RecStop Speed", &w.recStopSpeedKnob, { 834, 556, 81, 81 } },
        { "Mic", &w.micSwitch, { 48, 120, 67, 67 } },
        { "Speaker", &w.speakerSwitch, { 150, 120, 67, 67 } },
        { "Noise Env", &w.noiseEnvSwitch, { 86, 567, 67, 67 } },
        { "envelope button", &w.envelopeButton, { 46, 602, 32, 32 } },
        { "run lamp", &w.runLamp, { 314, 316, 42, 42 } },
        { "funk lamp", &w.funkLamp, { 593, 316, 45, 45 } },
        { "Echo Bypass", &w.echoBypassSwitch, { 252, 560, 67, 67 } },
        { "Echo Sync", &w.echoSyncSwitch, { 326, 522, 37, 25 } },
        { "Echo Wet Only", &w.echoWetOnlySwitch, { 630, 560, 67, 67 } },
        { "Soft Clip", &w.softClipSwitch, { 840, 226, 67, 67 } },
        { "Routing", &w.routingSwitch, { 750, 346, 45, 45 } },
        { "Mono", &w.monoSwitch, { 850, 346, 45, 45 } },
        { "RecStop", &w.recStopSwitch, { 742, 561, 67, 67 } },
        { "Bypass", &w.bypassButton, { 915, 14, 20, 20 } },
        { "sticker", &w.sticker, { 50, 360, 145, 41 } },
        { "envelope link", &w.envelopeLink, { 59, 630, 26, 18 } },
        { "echo link", &w.echoLink, { 349, 545, 23, 14 } },
        { "envelope popup", &w.envelopePopup, { 50, 556, 134, 100 } },
    };
}

/** Shadows in the order they are made: one per knob of the knob list, then one per switch
    that has one, each named by its control. */
std::vector<Placed> expectedShadows (OndrelPluginWindow& w)
{
    return {
        { "Hiss", &w.hissKnob, { 27, 444, 83, 83 } },
        { "Motor", &w.motorKnob, { 129, 444, 83, 83 } },
        { "Wow Flutter", &w.wowFlutterKnob, { 259, 391, 83, 83 } },
        { "Drops", &w.dropsKnob, { 376, 391, 83, 83 } },
        { "Clicks", &w.clicksKnob, { 493, 391, 83, 83 } },
        { "TiltEQ", &w.tiltEqKnob, { 610, 391, 83, 83 } },
        { "Echo Time", &w.echoTimeKnob, { 327, 557, 83, 83 } },
        { "Echo Feedback", &w.echoFeedbackKnob, { 435, 532, 83, 83 } },
        { "Echo Level", &w.echoLevelKnob, { 543, 557, 83, 83 } },
        { "Input", &w.inputKnob, { 731, 104, 83, 83 } },
        { "Output", &w.outputKnob, { 833, 104, 83, 83 } },
        { "Mix", &w.mixKnob, { 731, 219, 83, 83 } },
        { "Output Trim", &w.outputTrimKnob, { 801, 414, 42, 42 } },
        { "RecStop Speed", &w.recStopSpeedKnob, { 833, 555, 83, 83 } },
        { "Mic", &w.micSwitch, { 48, 124, 67, 67 } },
        { "Speaker", &w.speakerSwitch, { 150, 124, 67, 67 } },
        { "Noise Env", &w.noiseEnvSwitch, { 86, 571, 67, 67 } },
        { "run lamp", &w.runLamp, { 314, 320, 42, 42 } },
        { "funk lamp", &w.funkLamp, { 593, 318, 45, 45 } },
        { "Echo Bypass", &w.echoBypassSwitch, { 252, 564, 67, 67 } },
        { "Echo Wet Only", &w.echoWetOnlySwitch, { 630, 564, 67, 67 } },
        { "Soft Clip", &w.softClipSwitch, { 840, 230, 67, 67 } },
        { "Routing", &w.routingSwitch, { 753, 352, 41, 39 } },
        { "Mono", &w.monoSwitch, { 853, 352, 41, 39 } },
        { "RecStop", &w.recStopSwitch, { 742, 565, 67, 67 } },
    };
}

enum List
{
    state,
    control,
    section
};

struct ExpectedCaption
{
    const char* text;
    List list;
    Rect bounds;
    const char* clickSets; // the parameter a click sets, or null
    float clickValue;
};

const ExpectedCaption expectedCaptions[] = {
    { "WOW / FLUTTER", control, { 250, 472, 101, 22 }, nullptr, 0 },
    { "DROPS", control, { 367, 472, 101, 22 }, nullptr, 0 },
    { "CLICKS", control, { 484, 472, 101, 22 }, nullptr, 0 },
    { "TILT EQ", control, { 601, 472, 101, 22 }, nullptr, 0 },
    { "DEVICES", section, { 18, 83, 232, 22 }, nullptr, 0 },
    { "SPEAKER", control, { 135, 186, 97, 22 }, nullptr, 0 },
    { "OFF", state, { 144, 108, 40, 22 }, "Speaker", 0 },
    { "ON", state, { 184, 108, 40, 22 }, "Speaker", 1 },
    { "MIC", control, { 38, 186, 87, 22 }, nullptr, 0 },
    { "OFF", state, { 42, 108, 40, 22 }, "Mic", 0 },
    { "ON", state, { 82, 108, 40, 22 }, "Mic", 1 },
    { "NOISE", section, { 3, 423, 232, 22 }, nullptr, 0 },
    { "HISS / HUM", control, { 18, 525, 101, 22 }, nullptr, 0 },
    { "MOTOR", control, { 120, 525, 101, 22 }, nullptr, 0 },
    { "ENVELOPE", control, { 71, 633, 97, 22 }, nullptr, 0 },
    { "OFF", state, { 80, 555, 40, 22 }, "Noise Env", 0 },
    { "ON", state, { 120, 555, 40, 22 }, "Noise Env", 1 },
    { "ECHO", section, { 243, 512, 466, 22 }, nullptr, 0 },
    { "OFF", control, { 252, 545, 67, 22 }, nullptr, 0 },
    { "ON", control, { 252, 626, 67, 22 }, nullptr, 0 },
    { "TIME", control, { 318, 638, 101, 22 }, nullptr, 0 },
    { "FEEDBACK", control, { 426, 613, 101, 22 }, nullptr, 0 },
    { "LEVEL", control, { 534, 638, 101, 22 }, nullptr, 0 },
    { "MIX", control, { 630, 545, 67, 22 }, nullptr, 0 },
    { "WET", control, { 630, 626, 67, 22 }, nullptr, 0 },
    { "MASTER", section, { 707, 83, 232, 22 }, nullptr, 0 },
    { "INPUT", control, { 722, 185, 101, 22 }, nullptr, 0 },
    { "OUTPUT", control, { 824, 185, 101, 22 }, nullptr, 0 },
    { "MIX", control, { 722, 300, 101, 22 }, nullptr, 0 },
    { "SOFT CLIP", control, { 825, 292, 97, 22 }, nullptr, 0 },
    { "OFF", state, { 834, 214, 40, 22 }, "Soft Clip", 0 },
    { "ON", state, { 874, 214, 40, 22 }, "Soft Clip", 1 },
    { "PLAYBACK", section, { 707, 521, 232, 22 }, nullptr, 0 },
    { "STOP", control, { 742, 546, 67, 22 }, nullptr, 0 },
    { "START", control, { 742, 627, 67, 22 }, nullptr, 0 },
    { "SPEED", control, { 824, 636, 101, 22 }, nullptr, 0 },
    { "OUT TRIM", control, { 791, 449, 62, 24 }, nullptr, 0 },
    { "MONO", control, { 835, 384, 75, 24 }, nullptr, 0 },
    { "OFF", state, { 834, 333, 40, 22 }, "Mono", 0 },
    { "ON", state, { 873, 333, 40, 22 }, "Mono", 1 },
    { "ROUTING", control, { 725, 384, 95, 24 }, nullptr, 0 },
    { "CLEAN", state, { 727, 333, 45, 22 }, "Routing", 0 },
    { "DIRTY", state, { 776, 333, 45, 22 }, "Routing", 1 },
};

juce::OwnedArray<KestrinLabel>& listOf (OndrelPluginWindow& w, List list)
{
    return list == state ? w.stateCaptions : list == control ? w.controlCaptions : w.sectionTitles;
}

/** The caption with this text and bounds, wherever it is. */
KestrinLabel* findCaption (OndrelPluginWindow& w, const juce::String& text, Rect bounds)
{
    for (auto* list : { &w.stateCaptions, &w.controlCaptions, &w.sectionTitles })
        for (auto* label : *list)
            if (label->getText() == text && label->getBounds() == bounds)
                return label;
    return nullptr;
}

juce::AudioProcessorParameter* parameterNamed (OndrelProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (50) == name)
            return parameter;
    return nullptr;
}

bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

void checkPanel (OndrelPluginWindow& w)
{
    for (const auto& c : expectedControls (w))
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;

    const auto shadows = expectedShadows (w);
    ASSERT_EQ (w.shadows.size(), (int) shadows.size()) << "exactly one shadow per shadowed control";
    for (size_t i = 0; i < shadows.size(); ++i)
    {
        auto* shadow = w.shadows[(int) i];
        EXPECT_EQ (shadow->getBounds(), shadows[i].bounds) << "shadow of " << shadows[i].name;
        EXPECT_EQ (w.getIndexOfChildComponent (shadow) + 1, w.getIndexOfChildComponent (shadows[i].component))
            << "directly behind " << shadows[i].name;
        EXPECT_FALSE (takesClicks (*shadow));
    }

    int counts[3] = {};
    for (const auto& c : expectedCaptions)
    {
        auto& list = listOf (w, c.list);
        ASSERT_LT (counts[c.list], list.size()) << c.text;
        auto* label = list[counts[c.list]++];
        EXPECT_EQ (label->getText(), c.text);
        EXPECT_EQ (label->getBounds(), c.bounds) << c.text;
    }
    EXPECT_EQ (w.stateCaptions.size(), counts[state]);
    EXPECT_EQ (w.controlCaptions.size(), counts[control]);
    EXPECT_EQ (w.sectionTitles.size(), counts[section]);
    EXPECT_EQ (w.stateCaptions.size() + w.controlCaptions.size() + w.sectionTitles.size(), 43);
}
} // namespace

TEST (ControlPanel, EveryControlShadowAndCaptionInItsPlace)
{
    EditorFixture fixture;
    checkPanel (fixture.window());
}

TEST (ControlPanel, TwoBuildsInARowLeaveOneOfEverything)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    const auto children = w.getNumChildComponents();
    for (int i = 0; i < 2; ++i)
    {
        w.buildTopBar();
        w.buildControls();
    }
    checkPanel (w);
    EXPECT_EQ (w.getNumChildComponents(), children);
    EXPECT_EQ (w.knobs.size(), 14);
    EXPECT_EQ (w.switches.size(), 14);
}

TEST (ControlPanel, KnobAndSwitchListsInPanelOrder)
{
    EditorFixture fixture;
    auto& w = fixture.window();

    const juce::Array<kestrin::KestrinKnob*> knobs { &w.hissKnob, &w.motorKnob, &w.wowFlutterKnob, &w.dropsKnob, &w.clicksKnob,
                                                     &w.tiltEqKnob, &w.echoTimeKnob, &w.echoFeedbackKnob, &w.echoLevelKnob,
                                                     &w.inputKnob, &w.outputKnob, &w.mixKnob, &w.outputTrimKnob, &w.recStopSpeedKnob };
    EXPECT_EQ (w.knobs, knobs);
    const char* knobNames[] = { "Hiss", "Motor", "Wow Flutter", "Drops", "Clicks", "TiltEQ", "Echo Time", "Echo Feedback",
                                "Echo Level", "Input", "Output", "Mix", "Output Trim", "RecStop Speed" };
    for (int i = 0; i < knobs.size(); ++i)
        EXPECT_EQ (knobs[i]->parameter->getName (50), knobNames[i]);

    const juce::Array<kestrin::KestrinButton*> switches { &w.bypassButton, &w.micSwitch, &w.speakerSwitch, &w.noiseEnvSwitch,
                                                          &w.envelopeButton, &w.runLamp, &w.funkLamp, &w.echoBypassSwitch,
                                                          &w.echoSyncSwitch, &w.echoWetOnlySwitch, &w.softClipSwitch,
                                                          &w.routingSwitch, &w.monoSwitch, &w.recStopSwitch };
    EXPECT_EQ (w.switches, switches);
    const char* switchNames[] = { "Bypass", "Mic", "Speaker", "Noise Env", "", "", "", "Echo Bypass", "Echo Sync",
                                  "Echo Wet Only", "Soft Clip", "Routing", "Mono", "RecStop" };
    for (int i = 0; i < switches.size(); ++i)
        EXPECT_EQ (switches[i]->parameter == nullptr ? juce::String() : switches[i]->parameter->getName (50), switchNames[i]);

    for (auto* knob : knobs)
    {
        EXPECT_EQ (knob->bubbleParent, &w);
        EXPECT_NEAR (knob->bubbleMaxAlpha, 0.94f, 1.0e-6);
        const auto rise = knob == &w.recStopSpeedKnob ? 30 : 31;
        EXPECT_EQ (knob->getBottom() + 5 + (int) knob->bubbleOffsetY, knob->getY() - rise) << "bubble above the knob";
    }
    EXPECT_EQ (w.recStopSpeedKnob.editBubbleWidth, 66);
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
                EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (style.colour)) << label->getText();
        }
    for (auto* label : w.stateCaptions)
    {
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.25f);
        EXPECT_FALSE (label->getFont().isBold());
        EXPECT_TRUE (takesClicks (*label));
    }

    // A click on a control caption reaches whatever lies beneath it.
    for (auto* label : w.controlCaptions)
        EXPECT_NE (w.getComponentAt (label->getBounds().getCentre()), label) << label->getText();
}

TEST (ControlPanel, StateCaptionClicksSetTheirSwitchWithAGesture)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::HostRecorder host (*fixture.processor);

    for (const auto& c : expectedCaptions)
    {
        if (c.clickSets == nullptr)
            continue;

        auto* parameter = parameterNamed (*fixture.processor, c.clickSets);
        ASSERT_NE (parameter, nullptr);
        parameter->setValue (1.0f - c.clickValue);
        host.events.clear();

        auto* label = findCaption (w, c.text, c.bounds);
        ASSERT_NE (label, nullptr) << c.text;
        label->mouseDown (mouseEventOn (*label, { 2.0f, 2.0f }));
        EXPECT_EQ (parameter->getValue(), c.clickValue) << c.text << " of " << c.clickSets;
        const auto name = juce::String (c.clickSets);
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
    const juce::Colour lit (0xfffebd7e), plain (0xffd2d2d2);
    auto colourOf = [] (KestrinLabel* label) { return label->findColour (juce::Label::textColourId); };

    for (const float value : { 1.0f, 0.0f, 0.7f, 0.3f })
    {
        for (const auto& p : pairs)
            parameterNamed (processor, p.parameter)->setValue (value);
        w.syncToggleButtons();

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
    mixCaption->setColour (juce::Label::textColourId, juce::Colours::red);
    w.syncToggleButtons();
    EXPECT_EQ (colourOf (mixCaption), juce::Colours::red);

    // A new build colours every pair again.
    w.buildTopBar();
    w.buildControls();
    EXPECT_EQ (colourOf (findCaption (w, "MIX", { 630, 545, 67, 22 })), lit);
}

TEST (ControlPanel, FunkLampGoesOutWithoutTellingTheHost)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    fixture.processor->params.funk->setValue (1.0f);
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_TRUE (w.funkLamp.getToggleState());

    testsupport::HostRecorder host (*fixture.processor);
    w.funkLamp.mouseDown (mouseEventOn (w.funkLamp, { 5.0f, 5.0f }));
    w.funkLamp.mouseUp (mouseEventOn (w.funkLamp, { 5.0f, 5.0f }, {}));
    EXPECT_EQ (fixture.processor->params.funk->getValue(), 0.0f);
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_FALSE (w.funkLamp.getToggleState());
    EXPECT_TRUE (host.events.isEmpty());

    EXPECT_FALSE (takesClicks (w.runLamp)) << "the run lamp takes no clicks";
}

TEST (ControlPanel, EnvelopeButtonOpensThePopupAndABackgroundClickClosesIt)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    EXPECT_FALSE (w.envelopePopup.isVisible());

    w.envelopeButton.mouseDown (mouseEventOn (w.envelopeButton, { 5.0f, 5.0f }));
    EXPECT_TRUE (w.envelopePopup.isVisible());
    EXPECT_EQ (w.envelopePopup.getBounds(), Rect (50, 556, 134, 100));
    EXPECT_EQ (w.envelopePopup.attackKnob.getBounds(), Rect (16, 35, 38, 38));
    EXPECT_EQ (w.envelopePopup.releaseKnob.getBounds(), Rect (80, 35, 38, 38));
    ASSERT_EQ (w.envelopePopup.knobLabels.size(), 2);
    EXPECT_EQ (w.envelopePopup.knobLabels[0]->getBounds(), Rect (1, 75, 68, 12));
    EXPECT_EQ (w.envelopePopup.knobLabels[1]->getBounds(), Rect (65, 75, 68, 12));
    EXPECT_EQ (w.envelopePopup.titleLabels[0]->getBounds(), Rect (0, 7, 134, 15));
    for (auto* knob : { &w.envelopePopup.attackKnob, &w.envelopePopup.releaseKnob })
    {
        EXPECT_TRUE (knob->locked && ! knob->lockEnabled) << "lock-exempt";
        EXPECT_FALSE (knob->lockBadge.isVisible()) << "and shows no badge";
    }

    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_TRUE (w.envelopeButton.getToggleState()) << "lit while the popup is open";

    w.mouseDown (mouseEventOn (w, { 450.0f, 60.0f }));
    EXPECT_FALSE (w.envelopePopup.isVisible());
    EXPECT_FALSE (w.envelopeButton.getToggleState());

    // A second click on the button closes it too.
    w.envelopeButton.mouseDown (mouseEventOn (w.envelopeButton, { 5.0f, 5.0f }));
    w.envelopeButton.mouseDown (mouseEventOn (w.envelopeButton, { 5.0f, 5.0f }));
    EXPECT_FALSE (w.envelopePopup.isVisible());
}

TEST (ControlPanel, EchoTimeStepsWhileSynced)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& processor = *fixture.processor;

    for (const bool synced : { true, false, true })
    {
        processor.params.echoSync->setValue (synced ? 1.0f : 0.0f);
        w.timerCallback (OndrelPluginWindow::refreshTimer);
        EXPECT_EQ (w.echoTimeKnob.getInterval(), synced ? 0.069 : 1.0 / 2147483647.0) << synced;
    }

    // A drag lands on a step.
    testsupport::FakeDesktop desktop;
    w.echoTimeKnob.setValue (0.0, juce::dontSendNotification);
    w.echoTimeKnob.mouseDown (mouseEventOn (w.echoTimeKnob, { 40.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 40.0f, 40.0f }));
    w.echoTimeKnob.mouseDrag (mouseEventOn (w.echoTimeKnob, { 90.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 40.0f, 40.0f }));
    w.echoTimeKnob.mouseUp (mouseEventOn (w.echoTimeKnob, { 90.0f, 40.0f }, {}));
    EXPECT_NEAR (w.echoTimeKnob.getValue(), 3 * 0.069, 1.0e-9);
    EXPECT_NEAR (processor.params.echoTime->getValue(), 3 * 0.069, 1.0e-5);
}

TEST (ControlPanel, KnobFrameFollowsItsParameterAndTheBadgeSitsAtItsCorner)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& processor = *fixture.processor;

    const std::pair<float, int> frames[] = { { 0.0f, 0 }, { 0.5f, 64 }, { 1.0f, 128 }, { 0.25f, 32 } };
    for (const auto& [value, frame] : frames)
    {
        processor.params.hiss->setValueNotifyingHost (value);
        w.timerCallback (OndrelPluginWindow::refreshTimer);
        EXPECT_EQ (w.hissKnob.getCurrentFrameIndex(), frame) << value;
    }

    struct Badge
    {
        juce::Component* control;
        juce::ImageComponent* badge;
        Rect bounds;
    };
    const Badge badges[] = {
        { &w.hissKnob, &w.hissKnob.lockBadge, { 30, 447, 13, 13 } },
        { &w.outputTrimKnob, &w.outputTrimKnob.lockBadge, { 805, 416, 13, 13 } },
        { &w.micSwitch, &w.micSwitch.lockBadge, { 50, 122, 13, 13 } },
        { &w.routingSwitch, &w.routingSwitch.lockBadge, { 752, 348, 13, 13 } },
    };
    for (const auto& b : badges)
    {
        EXPECT_EQ (b.badge->getParentComponent(), &w);
        EXPECT_EQ (b.badge->getBounds(), b.bounds);
        EXPECT_GT (w.getIndexOfChildComponent (b.badge), w.getIndexOfChildComponent (b.control)) << "in front of its control";
    }
}
