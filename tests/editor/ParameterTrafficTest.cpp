// What a host hears from the editor's controls (gestures and values, as a host records them),
// the refresh tick reading every parameter back, and the parameter locks: lock messages, the
// lock text, the lock-exempt controls, the locks restored with the state and preset loading.

#include <gtest/gtest.h>

#include "editor/KestrinKnobBubbles.h"
#include "editor/ParameterLock.h"
#include "support/ControlDriving.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

using testsupport::EditorFixture;
using testsupport::mouseEventOn;

namespace
{
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
// A right-button press opens a control's lock menu, as chooseFromLockMenu relies on.
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// Presses at (10, 10), then moves four times by a quarter of dx each. For dx = 40 that is x = 20,
// 30, 40 and 50. The fake desktop reports the button held during the press and moves, and released
// before mouseUp.
void drag (testsupport::FakeDesktop& desktop, kestrin::KestrinKnob& knob, float dx)
{
    const juce::Point<float> start (10.0f, 10.0f);
    desktop.held = left;
    knob.mouseDown (mouseEventOn (knob, start, left, 1, start));
    for (int step = 1; step <= 4; ++step)
        knob.mouseDrag (mouseEventOn (knob, start + juce::Point<float> (dx * (float) step / 4.0f, 0.0f), left, 1, start));
    desktop.held = {};
    knob.mouseUp (mouseEventOn (knob, start, {}));
}

// A press and release at (5, 5). The fake desktop reports `held` only during the press.
void click (testsupport::FakeDesktop& desktop, juce::Component& control, juce::ModifierKeys held = left)
{
    desktop.held = held;
    control.mouseDown (mouseEventOn (control, { 5.0f, 5.0f }, held));
    desktop.held = {};
    control.mouseUp (mouseEventOn (control, { 5.0f, 5.0f }, {}));
}

juce::StringArray gesture (const juce::String& name)
{
    // The expected record for one gesture: begin, value and end, each tagged with the parameter's
    // name.
    return juce::StringArray ("begin " + name, "value " + name, "end " + name);
}

/** Picks an item of a control's lock menu and lets the window hear about it. */
void chooseFromLockMenu (testsupport::FakeDesktop& desktop, juce::Component& control, int itemId)
{
    click (desktop, control, right);
    desktop.pick (itemId);
    testsupport::runMessageLoopFor (20);
}
} // namespace

TEST (ParameterTraffic, ADragIsOneGestureAndASwitchClickIsBeginValueEnd)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    testsupport::HostRecorder host (*fixture.processor);

    for (auto* knob : w.knobs)
    {
        host.events.clear();
        const auto before = knob->parameter->getValue();
        // Drags away from the nearer end: down by 40 from above 0.5, up otherwise. A value already
        // at an end would then still change.
        drag (desktop, *knob, before > 0.5f ? -40.0f : 40.0f);
        const auto name = knob->parameter->getName (50);
        EXPECT_EQ (host.folded(), gesture (name)) << name;
        // The raw record must hold at least 4 events, i.e. at least two values between begin and
        // end, while its folded form is the single three-event gesture.
        EXPECT_GE (host.events.size(), 4) << "values follow the drag: " << name;
        EXPECT_NE (knob->parameter->getValue(), before) << name;
        EXPECT_NEAR (knob->parameter->getValue(), knob->getValue(), 1.0e-5) << name;
    }

    for (auto* control : w.switches)
    {
        // Controls with no parameter are skipped. Bypass is left to the end, where it is checked
        // under its fixed name.
        if (control->parameter == nullptr || control == &w.topBar.bypassButton)
            continue;
        host.events.clear();
        const auto before = control->parameter->getValue();
        click (desktop, *control);
        const auto name = control->parameter->getName (50);
        EXPECT_EQ (host.events, gesture (name));
        // A click flips the value: from 0.5 or more it goes to 0, otherwise to 1.
        EXPECT_EQ (control->parameter->getValue(), before >= 0.5f ? 0.0f : 1.0f) << name;
    }

    host.events.clear();
    click (desktop, w.topBar.bypassButton);
    EXPECT_EQ (host.events, gesture ("Bypass"));
}

TEST (ParameterTraffic, LampsAndTheEnvelopeButtonSendNothing)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    testsupport::HostRecorder host (*fixture.processor);

    for (auto* control : { &w.controlPanel.runLamp, &w.controlPanel.funkLamp, &w.controlPanel.envelopeButton })
    {
        click (desktop, *control);
        // A wheel move too, besides the click. Neither may reach the host at all.
        control->mouseWheelMove (mouseEventOn (*control, {}, {}), testsupport::wheel (0.0f, 0.5f));
    }
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
}

TEST (ParameterTraffic, ResetsWheelsTypedValuesAndThePopupKnobsAreGesturesToo)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& p = fixture.processor->params;
    testsupport::FakeDesktop desktop;
    testsupport::HostRecorder host (*fixture.processor);

    // A double click is a second press: its reset sits inside that press's drag, and the host
    // still hears one gesture.
    p.drops->setValueNotifyingHost (0.9f);
    p.clicks->setValueNotifyingHost (0.9f);
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    host.events.clear();
    desktop.held = left;
    // Delivered in the order the events arrive for a double click: the second press (click count
    // 2), then mouseDoubleClick, then release.
    w.controlPanel.dropsKnob.mouseDown (mouseEventOn (w.controlPanel.dropsKnob, { 10.0f, 10.0f }, left, 2, { 10.0f, 10.0f }));
    w.controlPanel.dropsKnob.mouseDoubleClick (mouseEventOn (w.controlPanel.dropsKnob, { 10.0f, 10.0f }, left, 2));
    w.controlPanel.dropsKnob.mouseUp (mouseEventOn (w.controlPanel.dropsKnob, { 10.0f, 10.0f }, {}));
    EXPECT_EQ (host.folded(), gesture ("Drops"));
    EXPECT_EQ (p.drops->getValue(), p.drops->getDefaultValue());

    host.events.clear();
    // Alt with the left button resets Clicks to its default in a single gesture.
    click (desktop, w.controlPanel.clicksKnob, left.withFlags (juce::ModifierKeys::altModifier));
    EXPECT_EQ (host.folded(), gesture ("Clicks"));
    EXPECT_EQ (p.clicks->getValue(), p.clicks->getDefaultValue());

    host.events.clear();
    w.controlPanel.motorKnob.mouseWheelMove (mouseEventOn (w.controlPanel.motorKnob, {}, {}), testsupport::wheel (0.0f, 0.2f));
    EXPECT_EQ (host.events, gesture ("Motor"));

    host.events.clear();
    w.controlPanel.monoSwitch.mouseWheelMove (mouseEventOn (w.controlPanel.monoSwitch, {}, {}), testsupport::wheel (0.0f, 0.2f));
    EXPECT_EQ (host.events, gesture ("Mono"));

    host.events.clear();
    w.controlPanel.inputKnob.showEditValueBubble();
    auto& field = w.controlPanel.inputKnob.editValueBubble->field;
    field.setText ("-6", juce::dontSendNotification);
    w.controlPanel.inputKnob.editValueBubble->textEditorReturnKeyPressed (field);
    EXPECT_EQ (host.events, gesture ("Input"));
    // Compared as displayed text, at most 12 characters, so rounding between the typed text and
    // the stored value does not fail the check.
    EXPECT_EQ (p.input->getText (p.input->getValue(), 12), p.input->getText (p.input->getValueForText ("-6"), 12));

    // Shows the envelope popup so that its attack knob can be dragged.
    w.controlPanel.envelopeButton.setToggleState (true, juce::sendNotification);
    host.events.clear();
    drag (desktop, w.controlPanel.envelopePopup.attackKnob, 30.0f);
    EXPECT_EQ (host.folded(), gesture ("Noise Envelope Attack"));
}

TEST (ParameterTraffic, TheRefreshTickReadsEveryParameterBack)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    // A fixed seed, so all three rounds set the same values on every run.
    juce::Random random (7);

    for (int round = 0; round < 3; ++round)
    {
        std::vector<float> set;
        for (auto* knob : w.knobs)
        {
            set.push_back (random.nextFloat());
            knob->parameter->setValueNotifyingHost (set.back());
        }
        for (auto* control : w.switches)
            if (control->parameter != nullptr)
                control->parameter->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
        w.controlPanel.envelopeButton.setToggleState (true, juce::sendNotification);
        fixture.processor->params.noiseEnvelopeRelease->setValueNotifyingHost (0.25f);

        w.timerCallback (OndrelPluginWindow::refreshTimer);

        for (auto* knob : w.knobs)
            EXPECT_NEAR (knob->getValue(), knob->parameter->getValue(), knob == &w.controlPanel.echoTimeKnob && w.controlPanel.echoSyncSwitch.getToggleState() ? 0.035 : 1.0e-6)
                << knob->parameter->getName (50);
        for (auto* control : w.switches)
            if (control->parameter != nullptr)
            {
                EXPECT_EQ (control->getToggleState(), control->parameter->getValue() >= 0.5f) << control->parameter->getName (50);
            }
        // The popup's release knob is checked on its own, against the 0.25 set above.
        EXPECT_NEAR (w.controlPanel.envelopePopup.releaseKnob.getValue(), 0.25, 1.0e-6);
    }
}

TEST (ParameterTraffic, AValueSetByCodeIsNotUndoneByTheNextTick)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::HostRecorder host (*fixture.processor);

    // What the randomizer does: set the control, and the refresh tick may come next.
    w.controlPanel.dropsKnob.setValueAndNotifyNow (0.37);
    // The tick comes straight after the code-set value and must not overwrite it with an older
    // reading. The host hears a single value event, with no begin or end.
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    testsupport::runMessageLoopFor (30);
    EXPECT_NEAR (fixture.processor->params.drops->getValue(), 0.37, 1.0e-6);
    EXPECT_NEAR (w.controlPanel.dropsKnob.getValue(), 0.37, 1.0e-6);
    EXPECT_EQ (host.events, juce::StringArray ({ "value Drops" }));

    w.controlPanel.micSwitch.setToggleState (true, juce::sendNotification);
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    // The same holds for a switch set by code: the tick keeps the parameter at 1.
    EXPECT_EQ (fixture.processor->params.mic->getValue(), 1.0f);
}

TEST (ParameterTraffic, LockScenariosGiveTheLockText)
{
    using Id = kestrin::parameterLock::MenuId;
    struct Step
    {
        const char* control; // knob or switch parameter name
        int itemId;
    };
    struct Scenario
    {
        const char* name;
        std::vector<Step> steps;
        const char* lockText;
    };
    // Every lockable name in lock-text order. The order follows the controls, not the order of
    // locking: "a knob and a switch" locks Mic first, yet gets "Hiss|Bypass|Mic|RecStop".
    const juce::String all = "Hiss|Motor|Wow Flutter|Drops|Clicks|TiltEQ|Echo Time|Echo Feedback|Echo Level|Input|Output|Mix|"
                             "Output Trim|RecStop Speed|Bypass|Mic|Speaker|Noise Env|Echo Bypass|Echo Sync|Echo Wet Only|"
                             "Soft Clip|Routing|Mono|RecStop";
    const Scenario scenarios[] = {
        { "lock then unlock one knob", { { "Drops", Id::lockId }, { "Drops", Id::unlockId } }, "Bypass|RecStop" },
        { "lock all from a knob", { { "Mix", Id::lockAllId } }, all.toRawUTF8() },
        { "lock all from a switch", { { "Mono", Id::lockAllId } }, all.toRawUTF8() },
        { "lock all, then unlock all", { { "Mix", Id::lockAllId }, { "Speaker", Id::unlockAllId } }, "Bypass|RecStop" },
        { "a knob and a switch", { { "Mic", Id::lockId }, { "Hiss", Id::lockId } }, "Hiss|Bypass|Mic|RecStop" },
        { "unlock one after lock all",
          { { "Hiss", Id::lockAllId }, { "Echo Time", Id::unlockId }, { "Routing", Id::unlockId } },
          "Hiss|Motor|Wow Flutter|Drops|Clicks|TiltEQ|Echo Feedback|Echo Level|Input|Output|Mix|Output Trim|RecStop Speed|"
          "Bypass|Mic|Speaker|Noise Env|Echo Bypass|Echo Sync|Echo Wet Only|Soft Clip|Mono|RecStop" },
    };

    const auto keepImages = SharedData::getInstance(); // decoded once for all the windows below
    for (const auto& scenario : scenarios)
    {
        EditorFixture fixture;
        auto& w = fixture.window();
        testsupport::FakeDesktop desktop;
        // Empty before any lock message. After the first one, Bypass and RecStop are always
        // listed, as "lock then unlock one knob" shows.
        EXPECT_EQ (fixture.processor->getLockText(), "") << "nothing until a lock message";

        for (const auto& step : scenario.steps)
        {
            juce::Component* control = nullptr;
            for (auto* knob : w.knobs)
                if (knob->parameter->getName (50) == step.control)
                    control = knob;
            // Switches are searched after knobs, so if a switch and a knob shared a name, the
            // switch would be used.
            for (auto* button : w.switches)
                if (button->parameter != nullptr && button->parameter->getName (50) == step.control)
                    control = button;
            ASSERT_NE (control, nullptr) << step.control;
            chooseFromLockMenu (desktop, *control, step.itemId);
        }

        EXPECT_EQ (fixture.processor->getLockText(), juce::String (scenario.lockText)) << scenario.name;
        juce::StringArray expectedList;
        // Splits the expected text at "|" into the list that getLockedParameters must equal, in
        // the same order.
        expectedList.addTokens (scenario.lockText, "|", "");
        EXPECT_EQ (fixture.processor->getLockedParameters(), expectedList) << scenario.name;

        // A badge shows exactly on the locked controls that can be unlocked.
        for (auto* knob : w.knobs)
            EXPECT_EQ (knob->lockBadge.isVisible(), expectedList.contains (knob->parameter->getName (50))) << scenario.name;
        // A switch needs lockEnabled as well. So Bypass and RecStop, though always listed, never
        // show a badge.
        for (auto* button : w.switches)
            EXPECT_EQ (button->lockBadge.isVisible(), button->lockEnabled && button->parameter != nullptr
                                                          && expectedList.contains (button->parameter->getName (50)))
                << scenario.name;
    }
}

TEST (ParameterTraffic, LockExemptControlsStayLockedWithoutABadge)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;

    for (auto* control : { &w.topBar.bypassButton, &w.controlPanel.recStopSwitch, &w.controlPanel.envelopeButton, &w.controlPanel.runLamp, &w.controlPanel.funkLamp })
    {
        EXPECT_FALSE (control->lockEnabled);
        EXPECT_TRUE (control->locked);
        click (desktop, *control, right);
    }
    // Right-clicking any of these five controls opens no menu, so the fake desktop counts none.
    EXPECT_EQ (desktop.menusShown, 0) << "no lock menu on a lock-exempt control";

    // Lock-all then unlock-all from a knob leaves the exempt controls locked and without badges.
    // The text falls back to just "Bypass|RecStop".
    chooseFromLockMenu (desktop, w.controlPanel.hissKnob, kestrin::parameterLock::lockAllId);
    chooseFromLockMenu (desktop, w.controlPanel.hissKnob, kestrin::parameterLock::unlockAllId);
    for (auto* control : { &w.topBar.bypassButton, &w.controlPanel.recStopSwitch, &w.controlPanel.envelopeButton, &w.controlPanel.runLamp, &w.controlPanel.funkLamp })
    {
        EXPECT_TRUE (control->locked);
        EXPECT_FALSE (control->lockBadge.isVisible());
    }
    EXPECT_EQ (fixture.processor->getLockText(), "Bypass|RecStop");
}

TEST (ParameterTraffic, RestoredLocksShowOnTheThirtySecondTick)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    // Includes a name that no control has. Controls ignore it, but the text keeps it.
    fixture.processor->setLocks ({ "Echo Time", "Mono", "Gone Parameter" }, "Echo Time|Mono|Gone Parameter");

    // Every tick before lockSyncTick leaves the restored locks unapplied.
    for (int tick = 1; tick < OndrelPluginWindow::lockSyncTick; ++tick)
        w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_FALSE (w.controlPanel.echoTimeKnob.locked);
    EXPECT_FALSE (w.controlPanel.echoTimeKnob.lockBadge.isVisible());

    w.timerCallback (OndrelPluginWindow::refreshTimer);
    // The tick numbered lockSyncTick applies the locks, setting both the lock and randomLocked on
    // the knob.
    EXPECT_TRUE (w.controlPanel.echoTimeKnob.locked && w.controlPanel.echoTimeKnob.randomLocked);
    EXPECT_TRUE (w.controlPanel.echoTimeKnob.lockBadge.isVisible());
    EXPECT_TRUE (w.controlPanel.monoSwitch.locked && w.controlPanel.monoSwitch.lockBadge.isVisible());
    EXPECT_FALSE (w.controlPanel.hissKnob.locked);
    EXPECT_EQ (fixture.processor->getLockText(), "Echo Time|Mono|Gone Parameter") << "kept as loaded until a lock message";

    // Once only: unlocked again, the lock stays off.
    w.controlPanel.echoTimeKnob.setLocked (false);
    // 40 further ticks give any repeated sync a chance to relock the knob. It must stay unlocked.
    for (int tick = 0; tick < 40; ++tick)
        w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_FALSE (w.controlPanel.echoTimeKnob.locked);
}

TEST (ParameterTraffic, ALockSetBeforeTheRestoredLocksShowKeepsThem)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    fixture.processor->setLocks ({ "Echo Time" }, "Echo Time");

    chooseFromLockMenu (desktop, w.controlPanel.hissKnob, kestrin::parameterLock::lockId);
    // The lock message merges in the restored Echo Time lock, and the badge shows at once without
    // waiting for the sync tick.
    EXPECT_EQ (fixture.processor->getLockText(), "Hiss|Echo Time|Bypass|RecStop");
    EXPECT_TRUE (w.controlPanel.echoTimeKnob.lockBadge.isVisible());
}

TEST (ParameterTraffic, PresetsLeaveLockedParametersAlone)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& processor = *fixture.processor;
    auto& p = processor.params;
    testsupport::FakeDesktop desktop;

    p.hiss->setValueNotifyingHost (0.9f);
    p.drops->setValueNotifyingHost (0.9f);
    p.recStop->setValueNotifyingHost (1.0f);
    // The preset holds 0.9, 0.9 and 1.0. The values are then changed and Hiss is locked, while
    // RecStop is lock-exempt and so always locked.
    const auto preset = processor.createStateXml();

    p.hiss->setValueNotifyingHost (0.2f);
    p.drops->setValueNotifyingHost (0.2f);
    p.recStop->setValueNotifyingHost (0.0f);
    chooseFromLockMenu (desktop, w.controlPanel.hissKnob, kestrin::parameterLock::lockId);

    processor.loadStateFromXml (&preset, true);
    // The tick reads the loaded values back into the knobs, so the Drops knob reflects the
    // preset's 0.9.
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_NEAR (p.hiss->getValue(), 0.2f, 1.0e-6) << "locked";
    EXPECT_NEAR (p.recStop->getValue(), 0.0f, 1.0e-6) << "locked for good";
    EXPECT_NEAR (p.drops->getValue(), 0.9f, 1.0e-6) << "not locked";
    EXPECT_NEAR (w.controlPanel.dropsKnob.getValue(), 0.9, 1.0e-6);

    // The locks travel with the host state into a new editor.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The editor is destroyed first, so the locks below can only come through the saved state. A
    // new processor restores "Hiss|Bypass|RecStop" from it.
    fixture.editor.reset();
    OndrelProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getLockText(), "Hiss|Bypass|RecStop");
}
