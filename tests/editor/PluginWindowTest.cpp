/*
 * Tests for the plugin window's timers, reel animation, meter frame, reel click spots and
 * painting, run through an EditorFixture or through a processor built directly. Audio is pushed
 * through processBlock until the processor reports a given tape state, and then updateReelTimers
 * is called by hand so the reel timer periods can be compared with reelSpeed::whileRunning and
 * whileMoving. Timer callbacks are called directly with a TimerId instead of being waited for, so
 * each test controls when the window reads the processor. A listener counts parameter-change
 * notifications to check that reel clicks change funk without any notification being sent.
 */
#include <gtest/gtest.h>

#include "editor/ReelSpeed.h"
#include "editor/WindowLayout.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"

using testsupport::EditorFixture;
using Timer = OndrelPluginWindow::TimerId;

namespace
{
// Builds a left-button press at (x, y) in the component's own coordinates. The component is both
// the event and the original target, the click count is one, and the current time is used for both
// the event and mouse-down times, so mouseDown can be called without a real mouse.
juce::MouseEvent clickAt (juce::Component& component, int x, int y)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position ((float) x, (float) y);
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

// Counts every parameter-change notification the processor sends to its listeners; the click-spot
// test expects the count to stay at zero.
struct ParameterChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int count = 0;
};

/** Runs audio through the processor until the tape reaches the state, or gives up. */
bool processUntilTapeState (OndrelProcessor& processor, int state, float level = 0.5f)
{
    // Builds a square wave on both channels that flips between +level and -level every sample, 256
    // samples per block, so the processor always sees steady input that is not silent.
    auto block = testsupport::makeSignal (2, 256, [level] (int, int i) { return i % 2 == 0 ? level : -level; });
    juce::MidiBuffer midi;
    // Runs at most 4000 blocks, and each block works on a fresh copy because processBlock changes
    // the buffer in place. The state is checked only after a block, so a tape already in the
    // wanted state still needs one block before this returns true.
    for (int i = 0; i < 4000; ++i)
    {
        auto copy = block;
        processor.processBlock (copy, midi);
        if (processor.getTapeState() == state)
            return true;
    }
    return false;
}
} // namespace

// Each row fixes the left and right periods in milliseconds for one input pair, and in every row
// the right period is two more than the left.
TEST (ReelSpeed, PeriodsFromEchoAndTapeMovement)
{
    struct Running
    {
        float echoTime;
        bool echoBypass;
        int left, right;
    };
    // Both rows with echoBypass false and the row with echo time 0 expect 14/16. Among these rows,
    // only a bypassed echo with a positive time lengthens the periods.
    const Running running[] = { { 0.5f, true, 23, 25 }, { 0.5f, false, 14, 16 }, { 1.0f, true, 32, 34 }, { 0.0f, true, 14, 16 }, { 1.0f, false, 14, 16 } };
    for (const auto& c : running)
    {
        const auto periods = reelSpeed::whileRunning (c.echoTime, c.echoBypass);
        EXPECT_EQ (periods.leftMs, c.left) << c.echoTime << " " << c.echoBypass;
        EXPECT_EQ (periods.rightMs, c.right);
    }

    struct Moving
    {
        float speed, slowdown;
        int left, right;
    };
    // A zero speed or a zero slowdown gives the same 14/16 as the plain running rows, and both at
    // 1.0 give the longest periods here, 64/66.
    const Moving moving[] = { { 0.5f, 0.4f, 24, 26 }, { 1.0f, 1.0f, 64, 66 }, { 0.5f, 0.0f, 14, 16 }, { 0.0f, 1.0f, 14, 16 } };
    for (const auto& c : moving)
    {
        const auto periods = reelSpeed::whileMoving (c.speed, c.slowdown);
        EXPECT_EQ (periods.leftMs, c.left) << c.speed << " " << c.slowdown;
        EXPECT_EQ (periods.rightMs, c.right);
    }
}

// Opens three editors: a default fixture, one whose processor starts with recStop set, and one
// with animation turned off. Each checks which timers the window starts when it is built.
TEST (PluginWindow, TimersAtOpening)
{
    {
        EditorFixture fixture;
        auto& window = fixture.window();
        // A fresh window's reel periods equal the 14/16 that several whileRunning rows above
        // produce.
        EXPECT_EQ (window.getTimerInterval (Timer::refreshTimer), 55);
        EXPECT_EQ (window.getTimerInterval (Timer::reelSpeedTimer), 130);
        EXPECT_EQ (window.getTimerInterval (Timer::leftReelTimer), 14);
        EXPECT_EQ (window.getTimerInterval (Timer::rightReelTimer), 16);
    }
    {
        OndrelProcessor processor;
        processor.setRandomSeed (testsupport::fixedSeed);
        // recStop is set before the editor exists, so the window sees a stopped tape when it is
        // built; the reels stay still while the reel-speed timer keeps running.
        processor.params.recStop->setValue (1.0f);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& window = *dynamic_cast<OndrelEditor&> (*editor).getWindow();
        EXPECT_FALSE (window.isTimerRunning (Timer::leftReelTimer)) << "the tape is stopped: the reels stand";
        EXPECT_FALSE (window.isTimerRunning (Timer::rightReelTimer));
        EXPECT_TRUE (window.isTimerRunning (Timer::reelSpeedTimer));
    }
    {
        OndrelProcessor processor;
        processor.setRandomSeed (testsupport::fixedSeed);
        // With animation off, neither the reel-speed timer nor the left reel timer starts, but the
        // refresh timer still runs.
        processor.setAnimationEnabled (false);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& window = *dynamic_cast<OndrelEditor&> (*editor).getWindow();
        EXPECT_FALSE (window.isTimerRunning (Timer::reelSpeedTimer));
        EXPECT_FALSE (window.isTimerRunning (Timer::leftReelTimer));
        EXPECT_TRUE (window.isTimerRunning (Timer::refreshTimer));
    }
}

// Moves the tape through running, stopping, stopped and running again. updateReelTimers is called
// after each change because the test does not wait for the reel-speed timer.
TEST (PluginWindow, ReelTimersFollowTheTapeState)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    auto& window = fixture.window();
    processor.prepareToPlay (48000.0, 256);
    // The first block lands on the requested state without a movement.
    ASSERT_TRUE (processUntilTapeState (processor, TapeStartStop::running));

    // A bypassed echo at 0.5 gives 23/25, matching the first whileRunning row.
    processor.params.echoBypass->setValue (1.0f);
    processor.params.echoTime->setValue (0.5f);
    window.updateReelTimers();
    EXPECT_EQ (window.getTimerInterval (Timer::leftReelTimer), 23);
    EXPECT_EQ (window.getTimerInterval (Timer::rightReelTimer), 25);

    processor.params.recStopSpeed->setValue (1.0f);
    processor.params.recStop->setValue (1.0f);
    ASSERT_TRUE (processUntilTapeState (processor, TapeStartStop::stopping));
    window.updateReelTimers();
    // The stopping periods depend on the processor's slowdown at that moment, so the expected
    // values come from getTapeSlowdown instead of a fixed row.
    const auto expected = reelSpeed::whileMoving (1.0f, processor.getTapeSlowdown());
    EXPECT_EQ (window.getTimerInterval (Timer::leftReelTimer), expected.leftMs);
    EXPECT_EQ (window.getTimerInterval (Timer::rightReelTimer), expected.rightMs);

    // Once the tape has stopped, both reel timers are stopped, not just slowed.
    ASSERT_TRUE (processUntilTapeState (processor, TapeStartStop::stopped));
    window.updateReelTimers();
    EXPECT_FALSE (window.isTimerRunning (Timer::leftReelTimer));
    EXPECT_FALSE (window.isTimerRunning (Timer::rightReelTimer));

    // Clearing recStop brings back the running state, and the echo settings still in place give
    // 23/25 again.
    processor.params.recStop->setValue (0.0f);
    ASSERT_TRUE (processUntilTapeState (processor, TapeStartStop::running));
    window.updateReelTimers();
    EXPECT_EQ (window.getTimerInterval (Timer::leftReelTimer), 23) << "the running periods come back after a stop";
    EXPECT_EQ (window.getTimerInterval (Timer::rightReelTimer), 25);
}

TEST (PluginWindow, ReelsTurnUnlessBypassed)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    // One left-reel tick while the processor is not bypassed moves the reel value from 5 to 4.
    window.controlPanel.reelLeft.setValue (5.0, juce::dontSendNotification);
    window.timerCallback (Timer::leftReelTimer);
    EXPECT_EQ (window.controlPanel.reelLeft.getValue(), 4.0);

    fixture.processor->setBypassed (true); // as the audio thread does for "Bypass" off
    // Once bypassed, ticks of both reel timers leave the left reel where it was.
    window.timerCallback (Timer::leftReelTimer);
    window.timerCallback (Timer::rightReelTimer);
    EXPECT_EQ (window.controlPanel.reelLeft.getValue(), 4.0);

    // The reel bounds are fixed by the layout; after bypass the left reel is disabled and the
    // right reel's value stays below 129.
    EXPECT_EQ (window.controlPanel.reelLeft.getBounds(), juce::Rectangle<int> (255, 108, 170, 170));
    EXPECT_EQ (window.controlPanel.reelRight.getBounds(), juce::Rectangle<int> (527, 110, 162, 162));
    EXPECT_FALSE (window.controlPanel.reelLeft.isEnabled());
    EXPECT_LT (window.controlPanel.reelRight.getValue(), 129.0);
}

TEST (PluginWindow, MeterFrameFollowsTheLevel)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    auto& window = fixture.window();
    EXPECT_EQ (window.controlPanel.meterKnob.getBounds(), juce::Rectangle<int> (366, 324, 218, 59));

    processor.prepareToPlay (48000.0, 256);
    // Before any audio the meter reads silence, and a refresh tick shows frame 0.
    window.timerCallback (Timer::refreshTimer);
    EXPECT_EQ (window.controlPanel.meterKnob.getCurrentFrameIndex(), 0) << "silence";

    for (const auto level : { 0.05f, 0.1f, 0.2f })
    {
        // Each level starts from a reset processor, then one second of the square wave at 48 kHz
        // is processed in 256-sample blocks before the refresh tick.
        processor.reset();
        auto block = testsupport::makeSignal (2, 48000, [level] (int, int i) { return i % 2 == 0 ? level : -level; });
        testsupport::processInBlocks (processor, block, 256);
        window.timerCallback (Timer::refreshTimer);

        const auto reading = processor.getMeterLevel();
        EXPECT_GT (reading, 0.0f);
        // The frame is min(19, (int)(min(1, reading*2.1)*19)). For a reading of 0.2: 0.2*2.1 =
        // 0.42, and 0.42*19 = 7.98, so frame 7. Any reading of about 0.476 or more reaches frame
        // 19.
        const auto expected = juce::jmin (19, (int) (juce::jmin (1.0f, reading * 2.1f) * 19.0f));
        EXPECT_EQ (window.controlPanel.meterKnob.getCurrentFrameIndex(), expected) << level;
    }
}

// Each click either toggles funk or leaves it alone, and the listener count stays at zero, so the
// change never goes through the processor's parameter notifications.
TEST (PluginWindow, ReelHotSpotsSwitchTheMusicLoopWithoutTellingTheHost)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    auto* funk = fixture.processor->params.funk;
    ParameterChanges changes;
    fixture.processor->addListener (&changes);

    struct Click
    {
        int x, y;
        bool toggles;
    };
    // (401,245) toggles while (402,245) does not, which marks the edge of a click spot one pixel
    // wide.
    const Click clicks[] = { { 300, 200, true }, { 450, 200, false }, { 283, 140, true }, { 401, 245, true }, { 402, 245, false },
                             { 551, 140, true }, { 663, 245, true }, { 600, 246, false }, { 600, 139, false } };
    for (const auto& c : clicks)
    {
        const auto before = funk->getValue();
        window.mouseDown (clickAt (window, c.x, c.y));
        EXPECT_EQ (funk->getValue() != before, c.toggles) << c.x << ", " << c.y;
    }
    EXPECT_EQ (changes.count, 0);
    fixture.processor->removeListener (&changes);
}

TEST (PluginWindow, PaintsTheBackgroundReelsAndMeter)
{
    EditorFixture fixture;
    // Renders the whole 950 by 669 window. More than eight distinct colours and an opaque pixel at
    // (5,600) show that the panel actually drew something.
    const auto snapshot = fixture.window().createComponentSnapshot ({ 0, 0, 950, 669 });
    EXPECT_EQ (snapshot.getWidth(), 950);
    EXPECT_GT (testsupport::countColours (snapshot), 8) << "our panel, not a blank window";
    EXPECT_EQ (snapshot.getPixelAt (5, 600).getAlpha(), 255) << "the background is opaque";
}
