/*
 * Tests the editor's randomizer, which draws values from the window's seeded `random` into its
 * knobs and switches and writes them to the processor's parameters. A second `juce::Random` with
 * the same seed replays the draws in the order the test expects. That order is one float per knob
 * in `w.knobs` order, then one bool per switch. Locked controls and the excluded ones take no
 * draw. After each randomize, a refresh tick must leave the parameters as drawn, and a closing
 * `nextInt` comparison proves how many draws the window made.
 */
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

using testsupport::EditorFixture;

namespace
{
/** The window's refresh tick, which puts back every knob whose parameter differs: it must
    find the drawn values already in the parameters. */
void refreshTick (OndrelPluginWindow& w) { w.timerCallback (OndrelPluginWindow::refreshTimer); }

// The three switches that the expected draw sequence skips whatever their lock state, so the
// window must draw nothing for them either.
bool neverRandomized (OndrelPluginWindow& w, kestrin::KestrinButton* control)
{
    return control == &w.topBar.bypassButton || control == &w.controlPanel.routingSwitch || control == &w.controlPanel.recStopSwitch;
}
} // namespace

TEST (Randomizer, AFixedSeedGivesItsDrawsInListOrderAndTheyReachTheParameters)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    // A locked knob takes no draw, so the replay loop below skips hiss as well.
    w.controlPanel.hissKnob.setLocked (true);
    w.controlPanel.micSwitch.lock();

    constexpr juce::int64 seed = 20261214;
    w.random.setSeed (seed);
    // Seeded like `w.random`, so each `next...` call here reproduces the window's draw for the
    // next control that takes part.
    juce::Random expected (seed);

    // Each knob's step, indexed like `w.knobs`, so that the expected value can be snapped the way
    // the knob snaps it.
    juce::Array<double> intervals;
    for (auto* knob : w.knobs)
        intervals.add (knob->getInterval());

    w.topBar.randomizerButton.onClick();

    for (int i = 0; i < w.knobs.size(); ++i)
    {
        auto* knob = w.knobs[i];
        // Output trim is never randomized (the next test keeps its parameter fixed), and hiss was
        // locked above; neither consumes a value from `expected`.
        if (knob == &w.controlPanel.outputTrimKnob || knob == &w.controlPanel.hissKnob)
            continue;
        // The draw is cut to hundredths: 0.4567 gives floor(45.67) / 100 = 0.45, so no knob gets
        // more than 0.99.
        auto value = std::floor (expected.nextFloat() * 100.0f) / 100.0f;
        // Halved, so the echo level never exceeds 0.99 * 0.5 = 0.495.
        if (knob == &w.controlPanel.echoLevelKnob)
            value *= 0.5f;
        // A synced Echo Time snaps to its note divisions.
        const auto shown = intervals[i] > 1.0e-6 ? intervals[i] * std::floor (value / intervals[i] + 0.5) : (double) value;
        EXPECT_NEAR (knob->getValue(), shown, 1.0e-6) << i;
        EXPECT_NEAR (knob->parameter->getValue(), shown, 1.0e-6) << i;
    }
    for (auto* control : w.switches)
    {
        if (control->locked || neverRandomized (w, control))
            continue;
        // Switch draws come after all knob draws, one per remaining switch in `w.switches` order.
        const auto state = expected.nextBool();
        EXPECT_EQ (control->getToggleState(), state) << control->getTitle();
        EXPECT_EQ (control->parameter->getValue(), state ? 1.0f : 0.0f) << control->getTitle();
    }

    // A refresh tick right after the click finds the drawn values in the parameters.
    juce::Array<float> drawn;
    // Snapshot in `getParameters()` order, so index i below names the same parameter.
    for (auto* parameter : fixture.processor->getParameters())
        drawn.add (parameter->getValue());
    refreshTick (w);
    // Lets messages posted by the tick be handled before the comparison.
    testsupport::runMessageLoopFor (30);
    for (int i = 0; i < drawn.size(); ++i)
        EXPECT_EQ (fixture.processor->getParameters()[i]->getValue(), drawn[i]) << i;

    // Any extra or missing draw leaves the two generators out of step, so their next ints differ.
    EXPECT_EQ (w.random.nextInt(), expected.nextInt()) << "no draw more or less than the controls that take part";
}

TEST (Randomizer, LockedAndExcludedControlsKeepTheirValuesAndNoKnobReachesItsMaximum)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    auto& p = fixture.processor->params;
    w.random.setSeed (7);
    w.controlPanel.dropsKnob.setLocked (true);
    w.controlPanel.echoSyncSwitch.lock();

    struct Kept
    {
        juce::AudioProcessorParameter* parameter;
        float value;
    };
    // Output trim, routing, rec/stop and bypass are never randomized; drops and echo sync are
    // locked above; the 0.0f values are filled in by the next loop.
    Kept kept[] = { { p.outputTrim, 0.0f }, { p.routing, 0.0f }, { p.recStop, 0.0f }, { p.bypass, 0.0f },
                    { p.drops, 0.0f }, { p.echoSync, 0.0f } };
    for (auto& k : kept)
        k.value = k.parameter->getValue();

    float highestEchoLevel = 0.0f;
    // Forty clicks from seed 7 give the echo level enough draws to come near its 0.495 ceiling.
    for (int click = 0; click < 40; ++click)
    {
        w.randomizeParameters();
        refreshTick (w);
        for (const auto& k : kept)
            EXPECT_EQ (k.parameter->getValue(), k.value) << k.parameter->getName (30) << " after click " << click;
        for (auto* knob : w.knobs)
            EXPECT_LE (knob->getValue(), 0.99 + 1.0e-6) << knob->getName();
        highestEchoLevel = juce::jmax (highestEchoLevel, p.echoLevel->getValue());
    }
    EXPECT_LE (highestEchoLevel, 0.495f + 1.0e-6f);
    // Above 0.2, so an echo level stuck near zero fails rather than passing the upper bound
    // trivially.
    EXPECT_GT (highestEchoLevel, 0.2f) << "the echo level is randomized at all";

    // Unlocking brings a knob back.
    w.controlPanel.dropsKnob.setLocked (false);
    const auto dropsBefore = p.drops->getValue();
    bool moved = false;
    // Up to five clicks, since a single draw could land on the old value by chance.
    for (int click = 0; click < 5 && ! moved; ++click)
    {
        w.randomizeParameters();
        refreshTick (w);
        moved = p.drops->getValue() != dropsBefore;
    }
    EXPECT_TRUE (moved);
}

TEST (Randomizer, WithEverythingLockedNothingChangesAndNothingIsDrawn)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    for (auto* knob : w.knobs)
        knob->setLocked (true);
    for (auto* control : w.switches)
        control->lock();

    juce::Array<float> before;
    for (auto* parameter : fixture.processor->getParameters())
        before.add (parameter->getValue());

    w.random.setSeed (99);
    w.randomizeParameters();
    refreshTick (w);

    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ (fixture.processor->getParameters()[i]->getValue(), before[i]) << i;
    // With every control locked no draw happens, so the window's next int is the first int of a
    // fresh generator seeded 99.
    EXPECT_EQ (w.random.nextInt(), juce::Random (99).nextInt());
}
