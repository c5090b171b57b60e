/*
 * Drives the plugin editor through EditorFixture: opening at a stored scale, the size limits, and
 * how a width becomes a scale. It also covers the delayed saving of window settings after opening
 * or resizing, the double-click reset on the resize corner, and the real save path. The inner
 * window always stays at 950 x 669 and is drawn through a transform, so the scale is read from the
 * transform. Timing checks only bound how early a save may come, never how late.
 */
#include <gtest/gtest.h>

#include <optional>

#include "editor/KestrinLookAndFeel.h"
#include "editor/WindowLayout.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

using testsupport::EditorFixture;

namespace
{
// Builds a left-button press at (3, 3) with the given click count. The clicked component is both
// the event's target and its originator, so the editor can tell the corner apart from other
// components.
juce::MouseEvent clickOn (juce::Component& component, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position (3.0f, 3.0f);
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks, false };
}

float windowScale (const EditorFixture& fixture)
{
    // Reads the scale from the transform's mat00, its horizontal scale factor.
    return fixture.window().getTransform().mat00;
}

// JUCE's timer thread counts a new timer's time from its own last wake, up to a few hundred
// milliseconds before the timer was started (longer on a loaded machine is possible but rare):
// a timer can fire that much early, and any amount late.
constexpr double timerMayFireEarlyByMs = 400.0;

/** Runs the message loop until the editor saves its settings; when that was, in the
    high-resolution milliseconds of juce::Time. */
std::optional<double> timeOfFirstSave (EditorFixture& fixture)
{
    std::optional<double> savedAt;
    // Notes the time of only the first save but counts every save.
    fixture.editor->saveGuiSettings = [&]
    {
        if (! savedAt.has_value())
            savedAt = juce::Time::getMillisecondCounterHiRes();
        ++fixture.saves;
        return true;
    };
    testsupport::runMessageLoopUntil ([&] { return fixture.saves > 0; });
    // The counting callback is put back because the one above refers to the local savedAt, which
    // is gone once this function returns.
    fixture.editor->saveGuiSettings = [&fixture] { ++fixture.saves; return true; };
    return savedAt;
}
} // namespace

TEST (OndrelEditor, OpensAtTheStoredScale)
{
    struct Case
    {
        double scale;
        int width, height;
    };
    // Widths and heights are the design size times the scale, cut down to whole pixels: 1.25 gives
    // 1187.5 and 836.25, read as 1187 and 836. The scale reported afterwards is width / 950, so
    // about 1.2495.
    const Case cases[] = { { 1.0, 950, 669 }, { 2.0, 1900, 1338 }, { 1.25, 1187, 836 }, { 0.5, 475, 334 }, { 0.75, 712, 501 } };

    for (const auto& c : cases)
    {
        EditorFixture fixture (c.scale);
        EXPECT_EQ (fixture.editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ (fixture.editor->getHeight(), c.height) << c.scale;
        EXPECT_EQ (fixture.window().getBounds(), juce::Rectangle<int> (0, 0, 950, 669)) << "laid out at the design size";
        EXPECT_FLOAT_EQ (windowScale (fixture), (float) (c.width / 950.0));
        EXPECT_DOUBLE_EQ (fixture.processor->getUiScale(), c.width / 950.0);
        EXPECT_TRUE (fixture.editor->isResizable());
        EXPECT_NE (fixture.editor->resizableCorner, nullptr);
    }
}

TEST (OndrelEditor, SizeLimitsAndTheScaleAHostImposes)
{
    EditorFixture fixture;
    auto& editor = *fixture.editor;

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 475);
    EXPECT_EQ (constrainer->getMinimumHeight(), 334);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1900);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1338);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 950.0 / 669.0);

    struct Case
    {
        int width, height;
        double scale;
    };
    // The corner and the host's constrained resizes keep the limits; a host that imposes a
    // size anyway still gets a scale within 0.5 .. 2.
    const Case imposed[] = { { 400, 282, 0.5 }, { 2000, 1408, 2.0 }, { 1425, 1003, 1.5 }, { 475, 334, 0.5 }, { 1900, 1338, 2.0 } };
    for (const auto& c : imposed)
    {
        editor.setSize (c.width, c.height);
        EXPECT_DOUBLE_EQ (fixture.processor->getUiScale(), c.scale) << c.width;
        EXPECT_FLOAT_EQ (windowScale (fixture), (float) c.scale) << c.width;
        EXPECT_EQ (fixture.window().getPosition(), juce::Point<int> (0, 0));
    }

    struct Constrained
    {
        int width, height, expectedWidth;
    };
    // The constrainer clamps widths to 475 .. 1900 and fits the height to the aspect ratio, so the
    // 1000 x 100 request keeps its width and gets a height of about 704.
    const Constrained constrained[] = { { 400, 282, 475 }, { 2000, 1408, 1900 }, { 1000, 100, 1000 } };
    for (const auto& c : constrained)
    {
        editor.setBoundsConstrained ({ 0, 0, c.width, c.height });
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.width;
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 950.0 / 669.0, 0.01) << c.width;
    }
}

TEST (OndrelEditor, OpeningSavesOnceAfterTheDelay)
{
    const auto opened = juce::Time::getMillisecondCounterHiRes();
    EditorFixture fixture;
    EXPECT_TRUE (fixture.editor->isDelayPending());
    EXPECT_EQ (fixture.editor->getPendingDelayMs(), 1500);
    EXPECT_EQ (fixture.saves, 0);

    // A timer comes late on a loaded machine: only the earliest time is checked.
    const auto savedAt = timeOfFirstSave (fixture);
    ASSERT_TRUE (savedAt.has_value());
    EXPECT_GE (*savedAt - opened, 1500.0 - timerMayFireEarlyByMs);
    // Running a further 300 ms shows that the opening leads to only one save.
    testsupport::runMessageLoopFor (300);
    EXPECT_EQ (fixture.saves, 1);
    EXPECT_FALSE (fixture.editor->isDelayPending());
}

TEST (OndrelEditor, ABurstOfResizesSavesOnce)
{
    EditorFixture fixture;
    // The opening save is run at once, so only saves caused by the resizes are counted.
    fixture.editor->timerCallback(); // the save of the opening
    fixture.saves = 0;

    // The delay runs from the burst's first resize.
    const auto firstResize = juce::Time::getMillisecondCounterHiRes();
    // Ten resizes 30 ms apart all fall inside one 1500 ms delay. It is timed from the first resize
    // and does not restart with each one.
    for (int i = 0; i < 10; ++i)
    {
        fixture.editor->setSize (950 + 20 * i, 669 + 14 * i);
        testsupport::runMessageLoopFor (30);
    }
    EXPECT_EQ (fixture.editor->getPendingDelayMs(), 1500);
    EXPECT_EQ (fixture.saves, 0);

    const auto savedAt = timeOfFirstSave (fixture);
    ASSERT_TRUE (savedAt.has_value());
    EXPECT_GE (*savedAt - firstResize, 1500.0 - timerMayFireEarlyByMs);
    testsupport::runMessageLoopFor (1700);
    EXPECT_EQ (fixture.saves, 1);
}

TEST (OndrelEditor, DoubleClickOnTheCornerResetsTheSize)
{
    EditorFixture fixture (1.5);
    auto& editor = *fixture.editor;
    editor.timerCallback();
    fixture.saves = 0;
    auto& corner = *editor.resizableCorner;

    // A single click on the corner and any click elsewhere start nothing.
    editor.mouseDown (clickOn (corner, 1));
    editor.mouseDown (clickOn (fixture.window(), 2));
    EXPECT_FALSE (editor.isDelayPending());

    // Only a double click on the corner itself schedules the reset, 100 ms later. The reset
    // returns the editor to 950 x 669 at scale 1 and saves once.
    editor.mouseDown (clickOn (corner, 2));
    EXPECT_EQ (editor.getPendingDelayMs(), 100);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return fixture.saves > 0; }));

    EXPECT_EQ (editor.getWidth(), 950);
    EXPECT_EQ (editor.getHeight(), 669);
    EXPECT_EQ (fixture.processor->getUiScale(), 1.0);
    EXPECT_FLOAT_EQ (windowScale (fixture), 1.0f);
    EXPECT_FALSE (editor.isDelayPending());
    testsupport::runMessageLoopFor (200);
    EXPECT_EQ (fixture.saves, 1);
}

TEST (OndrelEditor, TheRealSaveWritesTheScale)
{
    EditorFixture fixture (1.25);
    // The processor's own save is used here, so the scale set by the resize, 1425 / 950 = 1.5, is
    // written to the settings store.
    fixture.editor->saveGuiSettings = [&] { return fixture.processor->saveGuiSettings(); };
    fixture.editor->setSize (1425, 1003);
    fixture.editor->timerCallback();

    EXPECT_DOUBLE_EQ (SettingsStore().getProductDouble ("GuiScaling", 0.0), 1.5);
}

TEST (OndrelEditor, CreateEditorGivesTheRealEditor)
{
    OndrelProcessor processor;
    EXPECT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<OndrelEditor*> (editor.get()), nullptr);
    // The editor the processor creates uses the processor's look-and-feel.
    EXPECT_EQ (&editor->getLookAndFeel(), &processor.getLookAndFeel());
}
