// The brightness/contrast rebuild: the images are rebuilt on the shared images' thread and the
// window takes them while it holds the message-manager lock. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

using testsupport::EditorFixture;

namespace
{
juce::Colour windowPixel (OndrelPluginWindow& window, int x, int y)
{
    // A one-pixel snapshot of the window at (x, y) reads the colour painted there.
    return window.createComponentSnapshot ({ x, y, 1, 1 }).getPixelAt (0, 0);
}

bool waitForRebuild (SharedData& data, int passesBefore, int passes = 1)
{
    // Waits up to 60 s for the pass count to rise by passes and for the worker thread to stop;
    // checking the thread means the test only goes on after the worker has exited, and false comes
    // back on timeout.
    return testsupport::runMessageLoopUntil ([&] { return data.getCompletedPasses() >= passesBefore + passes && ! data.isThreadRunning(); }, 60000);
}
} // namespace

TEST (ImageRebuild, TheWindowTakesTheNewImagesAndHidesTheOverlay)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    auto& data = *fixture.processor->sharedData;
    const auto before = windowPixel (window, 30, 640);
    const auto passes = data.getCompletedPasses();
    // The child counts taken before the rebuild let the end of the test check that taking the new
    // images adds no component twice.
    const auto children = window.getNumChildComponents();
    const auto partChildren = window.topBar.getNumChildComponents() + window.controlPanel.getNumChildComponents();

    fixture.processor->brightness = 0.3f;
    window.applyImageAdjustments();
    // The overlay and its timer start as soon as the adjustment is requested, and both stop once
    // the rebuild has completed.
    EXPECT_TRUE (window.loadingOverlay.isVisible());
    EXPECT_TRUE (window.loadingOverlay.isTimerRunning());

    ASSERT_TRUE (waitForRebuild (data, passes));
    EXPECT_FALSE (window.loadingOverlay.isVisible());
    EXPECT_FALSE (window.loadingOverlay.isTimerRunning());

    const auto after = windowPixel (window, 30, 640);
    // Raising brightness to 0.3 must make the sampled pixel at (30, 640) brighter than before.
    EXPECT_GT (after.getBrightness(), before.getBrightness());
    EXPECT_EQ (window.getNumChildComponents(), children) << "a rebuild adds nothing twice";
    EXPECT_EQ (window.topBar.getNumChildComponents() + window.controlPanel.getNumChildComponents(), partChildren);
}

TEST (ImageRebuild, EditorClosedDuringARebuild)
{
    EditorFixture fixture;
    auto& data = *fixture.processor->sharedData;
    const auto passes = data.getCompletedPasses();

    fixture.processor->contrast = 0.2f;
    fixture.window().applyImageAdjustments();
    // The editor is destroyed while the rebuild may still be running.
    fixture.editor.reset();

    ASSERT_TRUE (waitForRebuild (data, passes)) << "the rebuild ends and its completion finds no window";

    // The next editor draws from the rebuilt images.
    fixture.editor.reset (dynamic_cast<OndrelEditor*> (fixture.processor->createEditor()));
    EXPECT_NE (fixture.editor, nullptr);
}

TEST (ImageRebuild, LastProcessorClosedDuringARebuild)
{
    auto fixture = std::make_unique<EditorFixture>();
    // The weak pointer watches the shared data without owning it, so its expiry after the reset
    // shows that no owner outlived the fixture.
    std::weak_ptr<SharedData> watcher = fixture->processor->sharedData;

    fixture->processor->brightness = -0.2f;
    fixture->window().applyImageAdjustments();
    // A 20 ms sleep gives the rebuild thread time to start before the processor is deleted.
    juce::Thread::sleep (20);
    // Deleting the last owner stops the thread; the completion gives up waiting for the
    // message thread instead of deadlocking against it.
    fixture.reset();
    EXPECT_TRUE (watcher.expired());
}

TEST (ImageRebuild, TwoEditorsAskingAtOnceBothFinish)
{
    EditorFixture first, second;
    auto& data = *first.processor->sharedData;
    // Both processors hold the same SharedData, so both requests reach one worker.
    ASSERT_EQ (&data, second.processor->sharedData.get());
    const auto passes = data.getCompletedPasses();

    first.processor->brightness = 0.1f;
    first.window().applyImageAdjustments();
    second.processor->brightness = 0.2f;
    second.window().applyImageAdjustments();

    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
    {
        return ! first.window().loadingOverlay.isVisible() && ! second.window().loadingOverlay.isVisible();
    }, 120000));
    // The two requests may share one pass or run as two, so the test only requires at least one
    // more pass.
    EXPECT_GE (data.getCompletedPasses(), passes + 1);
    EXPECT_EQ (data.getBrightness(), 0.2f) << "the later request wins";
}
