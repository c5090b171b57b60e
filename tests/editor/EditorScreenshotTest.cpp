// Opens the editor in a real window (under Xvfb on a headless machine) at scale 1 and 2 and
// writes what it shows to build/screenshots/, so a person can look at the panel. Also checks
// that the film strips, decoded a few frames at a time, draw exactly as whole decoded strips.

#include <gtest/gtest.h>

#include "editor/KestrinKnobBubbles.h"
#include "editor/SharedData.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/PresetFolderFixture.h"

#include "OndrelBinaryData.h"

#include <iterator>
#include <vector>

namespace
{
// Every screenshot goes to the folder named by the ONDREL_SCREENSHOT_DIR definition, so all tests
// below write to the same place.
juce::File screenshotFolder()
{
    return juce::File (ONDREL_SCREENSHOT_DIR);
}

void writePng (const juce::Image& image, const juce::String& name)
{
    // The folder is created on each call so that the first write on a fresh build has somewhere to
    // go.
    screenshotFolder().createDirectory();
    const auto file = screenshotFolder().getChildFile (name);
    // JUCE's FileOutputStream appends to an existing file, so the old PNG is deleted first;
    // without this a rerun would write the new image after the previous image's bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // A fatal assertion inside this void helper returns from the helper only, so a failed write
    // marks the test failed but the calling test keeps running.
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}
} // namespace

TEST (EditorScreenshot, DesignSizeAtScaleOneAndTwo)
{
    for (const auto scale : { 1, 2 })
    {
        // Each scale gets a fresh fixture, so the scale-2 run builds its editor from scratch
        // instead of resizing the scale-1 one.
        testsupport::EditorFixture fixture (scale);
        auto& editor = *fixture.editor;
        // Putting the editor on the desktop gives it a native peer, which the assertion below
        // requires; the 300 ms message-loop run lets pending asynchronous work and painting happen
        // before the snapshot.
        editor.addToDesktop (0);
        editor.setVisible (true);
        testsupport::runMessageLoopFor (300);

        ASSERT_NE (editor.getPeer(), nullptr);
        // The design size of 950 x 669 scales linearly: at scale 2 both the editor and its
        // snapshot must be 1900 x 1338.
        EXPECT_EQ (editor.getWidth(), 950 * scale);
        EXPECT_EQ (editor.getHeight(), 669 * scale);

        const auto shot = editor.createComponentSnapshot (editor.getLocalBounds());
        EXPECT_EQ (shot.getWidth(), 950 * scale);
        EXPECT_EQ (shot.getHeight(), 669 * scale);
        // More than eight distinct colours separates a painted panel from a blank or single-colour
        // image.
        EXPECT_GT (testsupport::countColours (shot), 8) << "not blank";

        writePng (shot, "editor-scale-" + juce::String (scale) + ".png");
        // Taken off the desktop before the fixture is destroyed at the end of the loop body.
        editor.removeFromDesktop();
    }
}

TEST (EditorScreenshot, FullPanelWithLocksABubbleAndTheEnvelopePopup)
{
    testsupport::EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& w = fixture.window();
    auto& p = fixture.processor->params;
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);

    // Every switch on, the knobs spread out, two locks, the popup open, a bubble over Drops.
    for (auto* control : w.switches)
        if (control->parameter != nullptr && control != &w.topBar.bypassButton)
            control->parameter->setValueNotifyingHost (1.0f);
    // Each knob gets a different value, 0.07 higher than the previous one: 0.07, 0.14, 0.21 and so
    // on.
    float value = 0.0f;
    for (auto* knob : w.knobs)
        knob->parameter->setValueNotifyingHost (value += 0.07f);
    p.funk->setValue (1.0f);
    w.controlPanel.hissKnob.setLocked (true);
    w.controlPanel.micSwitch.lock();
    // sendNotification opens the envelope popup through the button's listeners, the same way a
    // click would.
    w.controlPanel.envelopeButton.setToggleState (true, juce::sendNotification);
    // The window's handler for its refresh timer is run once directly, so its work is done before
    // the bubbles are shown.
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    w.controlPanel.dropsKnob.showValueBubble();
    w.controlPanel.envelopePopup.attackKnob.showValueBubble();
    testsupport::runMessageLoopFor (500);

    ASSERT_NE (editor.getPeer(), nullptr);
    // The null check comes first in the &&, so the visibility check never dereferences a missing
    // bubble.
    ASSERT_TRUE (w.controlPanel.dropsKnob.valueBubble != nullptr && w.controlPanel.dropsKnob.valueBubble->isVisible());
    // isShowing needs every parent to be visible and the editor to be on the desktop, so these
    // checks confirm that the badge and the popup are in the shown window.
    EXPECT_TRUE (w.controlPanel.hissKnob.lockBadge.isShowing());
    EXPECT_TRUE (w.controlPanel.envelopePopup.isShowing());

    const auto shot = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_GT (testsupport::countColours (shot), 8) << "not blank";
    writePng (shot, "control-panel.png");
    editor.removeFromDesktop();
}

namespace
{
void setAccelerationSetting (bool on)
{
    // Loading the global settings before writing keeps the other stored keys, and saving makes the
    // value persist, so every editor created afterwards reads it.
    SettingsStore settings;
    settings.loadGlobal();
    settings.setGlobalInt ("TV-AccelerateGUI", on ? 1 : 0);
    settings.saveGlobal();
}
} // namespace

TEST (EditorScreenshot, OpenGLWhenTheGlobalSettingAsksForIt)
{
    {
        // This fixture sits in its own scope, so its editor is gone before the setting changes.
        testsupport::EditorFixture plain;
        EXPECT_FALSE (plain.window().isOpenGLAttached()) << "off unless the setting is there";
    }

    setAccelerationSetting (true);
    {
        testsupport::EditorFixture fixture;
        auto& window = fixture.window();
        EXPECT_TRUE (window.isOpenGLAttached());

        // Shown in a real window, the context renders the components (Mesa's software
        // renderer under Xvfb); closing the editor detaches it first.
        fixture.editor->addToDesktop (0);
        fixture.editor->setVisible (true);
        testsupport::runMessageLoopFor (500);
        EXPECT_TRUE (window.openGLContext.isAttached()) << "a native context exists once the window shows";

        // Detaching and then reattaching while the window is up drives both directions on a live
        // window; the final loop run gives the reattached context time to start before the fixture
        // closes the editor.
        window.setOpenGLAttached (false);
        EXPECT_FALSE (window.isOpenGLAttached());
        window.setOpenGLAttached (true);
        testsupport::runMessageLoopFor (200);
    }
}

TEST (EditorScreenshot, TopBarWithThePresetMenuOpen)
{
    // Five preset files go into an empty presets folder, two of them inside a Factory subfolder.
    const auto root = testsupport::emptyPresetsFolder();
    for (auto name : { "Factory/Clean Wire.tvp", "Factory/Old Radio.tvp", "Broadcast 1952.tvp", "Dictation.tvp", "Init.tvp" })
        testsupport::addFile (root, name);

    testsupport::EditorFixture fixture;
    auto& editor = *fixture.editor;
    auto& w = fixture.window();
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    testsupport::runMessageLoopFor (300);
    // Marks Dictation.tvp as the current preset before the menu opens.
    w.presetBox.showAsCurrent (root.getChildFile ("Dictation.tvp").getFullPathName(), false, true);
    // A menu stays open only while the application is active and holds the focus.
    editor.toFront (true);
    editor.setWantsKeyboardFocus (true);
    editor.grabKeyboardFocus();

    const auto now = juce::Time::getCurrentTime();
    // A left-button press at (20, 10) in the preset box's own coordinates is built by hand and
    // passed straight to mouseDown, with the box as both the event and the originating component
    // and a click count of 1.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 10.0f },
                                  juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
                                  0.0f, 0.0f, &w.presetBox, &w.presetBox, now, { 20.0f, 10.0f }, now, 1, false);
    // Menus open inside the plug-in window, as a child of it.
    const auto childrenBefore = w.getNumChildComponents();
    w.presetBox.mouseDown (press);
    // The menu counts as open once the window gains a child; the wait returns false on timeout,
    // and ASSERT then stops the test.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return w.getNumChildComponents() > childrenBefore; }));
    // After another 400 ms the child must still be there, which catches a menu that opens and then
    // closes at once.
    testsupport::runMessageLoopFor (400);
    ASSERT_GT (w.getNumChildComponents(), childrenBefore) << "the menu is still open";

    const auto shot = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_GT (testsupport::countColours (shot), 8) << "not blank";
    // Only the top 950 x 260 pixels of the scale-1 snapshot are saved.
    writePng (shot.getClippedImage ({ 0, 0, 950, 260 }), "top-bar-preset-menu.png");
    // Menus are dismissed and given 100 ms to close before the editor leaves the desktop.
    juce::PopupMenu::dismissAllActiveMenus();
    testsupport::runMessageLoopFor (100);
    editor.removeFromDesktop();
}

namespace
{
/** Gives every film strip of the window JUCE's own decode of its PNG, whole, as the strips
    were before they were decoded frame by frame. */
void useWholeDecodedStrips (OndrelPluginWindow& window, const EditorImages& shared)
{
    auto& panel = window.controlPanel;
    std::vector<kestrin::KestrinKnob*> strips { &panel.reelLeft, &panel.reelRight, &panel.meterKnob,
                                                &panel.envelopePopup.attackKnob, &panel.envelopePopup.releaseKnob };
    for (auto* knob : window.knobs)
        strips.push_back (knob);

    // A knob is matched to an entry when its strip image is the very shared image that the entry's
    // member points to, because juce::Image equality compares the shared pixel data and not the
    // pixels. Entries with a single frame are skipped.
    for (auto* knob : strips)
        for (const auto& entry : EditorImages::entries())
            if (entry.frames > 1 && knob->filmStrip.image == shared.*entry.member)
            {
                // getNamedResource fills in size; JUCE decodes the whole PNG in one go, and the
                // result goes to the knob with the entry's frame count.
                int size = 0;
                const auto* data = OndrelBinaryData::getNamedResource (entry.resourceName, size);
                knob->setFilmStrip (juce::ImageFileFormat::loadFrom (data, (size_t) size), entry.frames);
            }
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes differ; otherwise every pixel is compared and the first mismatch
    // returns false. At scale 1 that is 950 x 669 = 635,550 pixels, and at scale 2 four times as
    // many.
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData left (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x)
            if (left.getPixelColour (x, y) != right.getPixelColour (x, y))
                return false;
    return true;
}
} // namespace

TEST (EditorScreenshot, FramesDecodedOneByOneLookAsTheWholeDecodedStrips)
{
    for (const auto scale : { 1.0, 2.0 })
    {
        // No desktop window is used here, because createComponentSnapshot paints the components
        // into an image without a peer.
        testsupport::EditorFixture fixture (scale);
        auto& editor = *fixture.editor;
        auto& w = fixture.window();
        // The envelope popup is shown so that its attack and release strips also appear in both
        // snapshots.
        w.controlPanel.envelopePopup.setShown (true);

        // Frames from all over the strips: first, last and between.
        const double values[] = { 0.0, 1.0, 0.5, 0.13, 0.77, 0.31, 0.9, 0.02, 0.66, 0.45, 0.21, 0.58, 0.84, 0.39, 0.07 };
        size_t next = 0;
        for (auto* knob : w.knobs)
            knob->setValue (values[next++ % std::size (values)], juce::dontSendNotification);
        w.controlPanel.envelopePopup.attackKnob.setValue (0.93, juce::dontSendNotification);
        w.controlPanel.envelopePopup.releaseKnob.setValue (0.11, juce::dontSendNotification);
        w.controlPanel.meterKnob.setValue (0.6, juce::dontSendNotification);
        w.controlPanel.reelLeft.setValue (97, juce::dontSendNotification);
        w.controlPanel.reelRight.setValue (5, juce::dontSendNotification);

        // The first snapshot draws the strips decoded frame by frame; only then are the whole
        // decoded strips swapped in for the second snapshot, and the two must match pixel for
        // pixel.
        const auto framed = editor.createComponentSnapshot (editor.getLocalBounds());
        useWholeDecodedStrips (w, fixture.processor->getSharedData()->getImages());
        const auto whole = editor.createComponentSnapshot (editor.getLocalBounds());
        EXPECT_TRUE (samePixels (framed, whole)) << "scale " << scale;
    }
}
