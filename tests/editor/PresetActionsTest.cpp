/*
 * Tests the preset buttons and preset box of the plugin window against real .tvp files in an empty
 * temporary presets folder. FakeDialogs records the choosers, messages and questions the window
 * shows, and supplies their answers. Presets are written by a separate processor through
 * savePresetFile and loaded through the box the way a menu choice does: refresh, select the entry,
 * then dispatch pending messages. Save, load, stepping and delete are each checked for their
 * effect on the processor, the box's current entry and the host state, and failures must leave all
 * three unchanged. The delete tests move files into a Linux trash inside the temporary home and
 * are skipped under Wine.
 */
#include <gtest/gtest.h>

#include "editor/PresetActions.h"
#include "support/EditorFixture.h"
#include "support/FakeDialogs.h"
#include "support/MessageLoop.h"
#include "support/PresetFolderFixture.h"
#include "support/ProcessorFixture.h"

using testsupport::EditorFixture;
using testsupport::FakeDialogs;

namespace
{
/** Writes a real preset file with "Drops" at the given value. */
juce::File writePreset (const juce::File& file, float drops)
{
    // A separate processor writes the file, so the editor under test is not touched. An empty
    // string from savePresetFile means success; otherwise it is the error text.
    OndrelProcessor author;
    testsupport::setParameter (author.params.drops, drops);
    file.getParentDirectory().createDirectory();
    EXPECT_EQ (author.savePresetFile (file), "") << file.getFullPathName();
    return file;
}

// Collects the normalised value of every parameter in order, so the whole state can be compared
// before and after a refused load.
juce::Array<float> parameterValues (juce::AudioProcessor& processor)
{
    juce::Array<float> values;
    for (auto* parameter : processor.getParameters())
        values.add (parameter->getValue());
    return values;
}

/** Makes the box's entry for a file current, as choosing it in the menu does, and lets the
    window load it. */
void choose (OndrelPluginWindow& window, const juce::File& preset)
{
    // Reads the folder again so files written after the window opened are listed. Entry numbers
    // start at one, so indexOf's -1 for an unlisted file becomes 0 and fails the assertion.
    window.presetBox.refresh (false);
    const auto number = window.presetBox.getEntryPaths().indexOf (preset.getFullPathName()) + 1;
    ASSERT_GT (number, 0) << preset.getFullPathName();
    window.presetBox.selectEntry (number);
    // The selection only takes effect once the box's pending messages are dispatched.
    window.presetBox.dispatchPendingMessages();
}

// Points to the freedesktop trash's files folder under the temporary home; tests delete or create
// it to control whether a trash exists.
juce::File trashFolder() { return testsupport::homeFolder().getChildFile (".local/share/Trash/files"); }

// The tests with the real trash use the Linux one inside the temporary home. Wine's recycle
// bin is the Linux user's own trash, outside the throwaway prefix, so they stay off it.
constexpr const char* wineTrashIsOutsideThePrefix =
    "under Wine the recycle bin is the Linux user's own trash, outside the throwaway prefix";
} // namespace

// The save button's chooser must open in save mode with the overwrite warning. Afterwards the box,
// the processor's preset name and the XML host state must all name the saved path.
TEST (PresetActions, SaveGoesThroughTheDialogAndTheBoxShowsTheNewFileAsCurrent)
{
    const auto root = testsupport::emptyPresetsFolder();
    writePreset (root.getChildFile ("A.tvp"), 0.2f);
    EditorFixture fixture;
    auto& w = fixture.window();
    FakeDialogs dialogs;
    testsupport::setParameter (fixture.processor->params.drops, 0.7f);

    const auto saved = root.getChildFile ("User/Warm.tvp");
    dialogs.fileToChoose = saved;
    w.topBar.savePresetButton.onClick();

    EXPECT_EQ (dialogs.choosersShown, 1);
    EXPECT_EQ (dialogs.chooserFlags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting);
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("; ");
    EXPECT_EQ (w.presetBox.getText(), "Warm");
    EXPECT_EQ (w.presetBox.getCurrentPath(), saved.getFullPathName());
    EXPECT_EQ (fixture.processor->getPresetName(), saved.getFullPathName());
    // Reads the host state back as XML to check its Preset attribute.
    juce::MemoryBlock state;
    fixture.processor->getStateInformation (state);
    const auto stateXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (stateXml, nullptr);
    EXPECT_EQ (stateXml->getStringAttribute ("Preset"), saved.getFullPathName()) << "the host state names the saved preset";

    // Loading it back gives the saved value.
    testsupport::setParameter (fixture.processor->params.drops, 0.1f);
    choose (w, saved);
    EXPECT_NEAR (fixture.processor->params.drops->getValue(), 0.7f, 1.0e-6f);

    // A name typed without the extension is saved as a preset the box lists.
    dialogs.fileToChoose = root.getChildFile ("User/Plain");
    w.topBar.savePresetButton.onClick();
    const auto plain = root.getChildFile ("User/Plain.tvp");
    ASSERT_TRUE (plain.existsAsFile());
    EXPECT_FALSE (root.getChildFile ("User/Plain").exists());
    EXPECT_EQ (w.presetBox.getCurrentPath(), plain.getFullPathName());
    EXPECT_TRUE (w.presetBox.getEntryPaths().contains (plain.getFullPathName()));
}

// Neither a cancelled dialog nor a write error moves the box or the processor off the current
// preset.
TEST (PresetActions, CancelledOrFailingSaveChangesNothingAndTheErrorIsShown)
{
    const auto root = testsupport::emptyPresetsFolder();
    const auto current = writePreset (root.getChildFile ("A.tvp"), 0.2f);
    EditorFixture fixture;
    auto& w = fixture.window();
    choose (w, current);
    FakeDialogs dialogs;

    // Cancelled: the dialog gives an empty path.
    w.openSaveDialog();
    EXPECT_EQ (dialogs.choosersShown, 1);
    EXPECT_TRUE (dialogs.messages.isEmpty());

    // A file below a file cannot be written.
    dialogs.fileToChoose = current.getChildFile ("Inside.tvp");
    w.openSaveDialog();
    ASSERT_EQ (dialogs.messages.size(), 1);
    EXPECT_EQ (dialogs.messageTitles[0], presetactions::saveErrorTitle);
    // The message shown must be exactly savePresetFile's own error text for the same path, found
    // by calling it again.
    EXPECT_EQ (dialogs.messages[0], fixture.processor->savePresetFile (dialogs.fileToChoose));
    EXPECT_EQ (w.presetBox.getText(), "A");
    EXPECT_EQ (w.presetBox.getCurrentPath(), current.getFullPathName());
    EXPECT_EQ (fixture.processor->getPresetName(), current.getFullPathName());
}

// Where the save chooser opens depends on the current entry: a user preset opens at itself, and a
// factory or deleted preset opens at its file name inside the user folder.
TEST (PresetActions, SaveDialogStartsAtTheCurrentFileUnlessItIsAFactoryPresetOrGone)
{
    const auto root = testsupport::emptyPresetsFolder();
    const auto user = root.getChildFile ("User");
    const auto mine = writePreset (user.getChildFile ("Mine.tvp"), 0.3f);
    const auto factory = writePreset (root.getChildFile ("Factory/Warm.tvp"), 0.4f);
    const auto gone = writePreset (root.getChildFile ("Gone.tvp"), 0.5f);
    EditorFixture fixture;
    auto& w = fixture.window();

    struct Case
    {
        const char* name;
        juce::File current;
        bool deleteFirst;
        juce::File expected;
    };
    const Case cases[] = {
        { "a user preset: itself", mine, false, mine },
        { "a factory preset: its name in the user folder", factory, false, user.getChildFile ("Warm.tvp") },
        { "deleted since: its name in the user folder", gone, true, user.getChildFile ("Gone.tvp") },
        { "no entry: the user folder", {}, false, user },
    };
    for (const auto& c : cases)
    {
        w.presetBox.showAsCurrent (c.current.getFullPathName(), false, true);
        // An empty juce::File is the no-entry case, so the box is also refreshed before the start
        // file is asked for.
        if (c.current == juce::File())
            w.presetBox.refresh (true);
        // The file is deleted only after it becomes current, so the window must notice it is gone
        // when asked for the start file.
        if (c.deleteFirst)
            c.current.deleteFile();
        EXPECT_EQ (w.saveDialogStartFile(), c.expected) << c.name;
    }
}

// On a fresh account the user folder does not exist yet, and the save action must create it before
// the chooser opens.
TEST (PresetActions, TheFirstSaveOnAFreshAccountStartsInsideAnExistingUserFolder)
{
    const auto root = testsupport::emptyPresetsFolder();
    const auto user = root.getChildFile (presetactions::userFolderName);
    ASSERT_FALSE (user.exists());
    EditorFixture fixture;
    auto& w = fixture.window();
    FakeDialogs dialogs;

    bool userFolderExistedAtLaunch = false;
    // Replaces the chooser launcher so it records whether the user folder exists when the chooser
    // opens, then answers with an empty file as a cancel.
    kestrin::desktop::launchFileChooser() = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> done) {
        userFolderExistedAtLaunch = user.isDirectory();
        done ({});
    };
    w.openSaveDialog();

    EXPECT_TRUE (userFolderExistedAtLaunch) << "a dialog started at a missing folder offers its name as the file name";
    EXPECT_EQ (w.saveDialogStartFile(), user);
}

// Next and previous wrap around the list, which starts with the sub-folder's C. Loading must leave
// the bypass parameter and its button on.
TEST (PresetActions, ChoosingAndSteppingLoadAtOnceAndLeaveBypassAlone)
{
    const auto root = testsupport::emptyPresetsFolder();
    const auto a = writePreset (root.getChildFile ("A.tvp"), 0.2f);
    writePreset (root.getChildFile ("B.tvp"), 0.4f);
    const auto c = writePreset (root.getChildFile ("Sub/C.tvp"), 0.6f);
    EditorFixture fixture;
    auto& w = fixture.window();
    FakeDialogs dialogs;
    auto& p = fixture.processor->params;
    // Bypass is switched on first so the loads below can be checked not to clear it.
    testsupport::setParameter (p.bypass, 1.0f);

    w.topBar.nextPresetButton.onClick(); // from no entry to the first: the sub-folder's C
    w.presetBox.dispatchPendingMessages();
    EXPECT_EQ (fixture.processor->getPresetName(), c.getFullPathName());
    EXPECT_NEAR (w.controlPanel.dropsKnob.getValue(), 0.6, 1.0e-6) << "the knob shows the preset without waiting for a tick";

    w.topBar.prevPresetButton.onClick(); // from the first back round to the last: B
    w.presetBox.dispatchPendingMessages();
    EXPECT_EQ (w.presetBox.getText(), "B");
    EXPECT_NEAR (w.controlPanel.dropsKnob.getValue(), 0.4, 1.0e-6);

    w.topBar.nextPresetButton.onClick(); // and on round to the first
    w.presetBox.dispatchPendingMessages();
    EXPECT_EQ (w.presetBox.getText(), "C");

    choose (w, a);
    EXPECT_NEAR (p.drops->getValue(), 0.2f, 1.0e-6f);
    EXPECT_EQ (p.bypass->getValue(), 1.0f);
    EXPECT_TRUE (w.topBar.bypassButton.getToggleState());
    EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("; ");
}

// Each malformed file is loaded through the box and must give exactly one load-error message. All
// parameter values, the drops knob and the processor's preset name must stay those of Good.tvp.
TEST (PresetActions, FilesThatAreNotPresetsAreRefusedWithAMessageAndChangeNothing)
{
    const auto root = testsupport::emptyPresetsFolder();
    const auto good = writePreset (root.getChildFile ("Good.tvp"), 0.8f);
    const auto saved = good.loadFileAsString();

    struct Case
    {
        const char* name;
        juce::String content;
    };
    // The cases are an empty file, text that is not XML, XML cut short by eight characters, valid
    // XML with a different root tag, and the good preset followed by 70000 copies of a
    // 16-character comment, about 1.1 million extra characters.
    const Case cases[] = {
        { "empty", {} },
        { "plain text", "just some text" },
        { "broken XML", saved.dropLastCharacters (8) },
        { "another root", "<?xml version=\"1.0\"?>\r\n<Ondrel_X Drops=\"0.2\"/>" },
        { "huge", saved + juce::String::repeatedString ("<!-- padding -->", 70000) },
    };

    EditorFixture fixture;
    auto& w = fixture.window();
    choose (w, good);
    const auto valuesBefore = parameterValues (*fixture.processor);

    for (const auto& c : cases)
    {
        // A new FakeDialogs each round so the message count starts from zero for every case.
        FakeDialogs dialogs;
        const auto bad = root.getChildFile ("Bad.tvp");
        // Bad.tvp is rewritten at the same path each round, so the box entry stays the same while
        // the content changes.
        bad.replaceWithText (c.content);
        choose (w, bad);

        ASSERT_EQ (dialogs.messages.size(), 1) << c.name;
        EXPECT_EQ (dialogs.messageTitles[0], presetactions::loadErrorTitle) << c.name;
        EXPECT_TRUE (dialogs.messages[0].isNotEmpty()) << c.name;
        EXPECT_EQ (parameterValues (*fixture.processor), valuesBefore) << c.name;
        EXPECT_NEAR (w.controlPanel.dropsKnob.getValue(), 0.8, 1.0e-6) << c.name;
        EXPECT_EQ (fixture.processor->getPresetName(), good.getFullPathName()) << c.name;
    }
}

// Delete asks first and does nothing on a no. On a yes it moves the file the question named into
// the trash, even if the box has moved to another entry since.
TEST (PresetActions, DeleteMovesTheConfirmedFileToTheTrash)
{
    if (testsupport::runsUnderWine())
        GTEST_SKIP() << wineTrashIsOutsideThePrefix;

    const auto root = testsupport::emptyPresetsFolder();
    const auto a = writePreset (root.getChildFile ("A.tvp"), 0.2f);
    const auto b = writePreset (root.getChildFile ("B.tvp"), 0.4f);
    // The trash is emptied and made again, so the moved B.tvp is the only one that can be found
    // there.
    trashFolder().deleteRecursively();
    trashFolder().createDirectory();
    EditorFixture fixture;
    auto& w = fixture.window();
    FakeDialogs dialogs (true); // the real trash, inside the temporary home

    // Nothing current, nothing to ask about.
    w.topBar.deletePresetButton.onClick();
    // With no current entry, the button asks no question.
    EXPECT_FALSE (dialogs.answer != nullptr);

    choose (w, b);
    w.topBar.deletePresetButton.onClick();
    EXPECT_EQ (dialogs.questionTitle, presetactions::deleteTitle);
    EXPECT_EQ (dialogs.question, juce::String (presetactions::deleteQuestion) + "B?");
    // Answer 0 is the cancel choice here and leaves B in place.
    dialogs.answerQuestion (0);
    EXPECT_TRUE (b.existsAsFile()) << "cancelled";

    w.topBar.deletePresetButton.onClick();
    choose (w, a); // the box moves on while the question is open
    dialogs.answerQuestion (1);
    EXPECT_FALSE (b.existsAsFile()) << "the file named in the question goes";
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_TRUE (trashFolder().getChildFile ("B.tvp").existsAsFile());
    EXPECT_TRUE (dialogs.messages.isEmpty());
    // Right after the delete the box has no current entry.
    EXPECT_EQ (w.presetBox.getCurrentEntry(), -1);

    // The box does not reread the folder at once, so the message loop runs until it lists only A.
    // Previous from no entry then lands on A, the only entry.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return w.presetBox.getEntryPaths().size() == 1; }))
        << "the box reads the folder again a moment later";
    w.topBar.prevPresetButton.onClick();
    EXPECT_EQ (w.presetBox.getCurrentPath(), a.getFullPathName());
}

// With no trash folder, a confirmed delete keeps the file and shows the trash error. With a trash
// but the editor destroyed before the answer, the answer changes nothing.
TEST (PresetActions, DeleteThatFailsIsShownAndAnAnswerAfterTheWindowClosedDoesNothing)
{
    if (testsupport::runsUnderWine())
        GTEST_SKIP() << wineTrashIsOutsideThePrefix;

    const auto root = testsupport::emptyPresetsFolder();
    const auto a = writePreset (root.getChildFile ("A.tvp"), 0.2f);
    // The trash is deleted but not made again, so the first block has no trash to move the file
    // into.
    trashFolder().deleteRecursively();
    FakeDialogs dialogs (true);

    {
        EditorFixture fixture;
        auto& w = fixture.window();
        choose (w, a);
        w.topBar.deletePresetButton.onClick();
        dialogs.answerQuestion (1);
        EXPECT_TRUE (a.existsAsFile()) << "there is no trash to move it to";
        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_EQ (dialogs.messageTitles[0], presetactions::trashErrorTitle);
    }

    trashFolder().createDirectory();
    {
        EditorFixture fixture;
        choose (fixture.window(), a);
        fixture.window().topBar.deletePresetButton.onClick();
        // The editor is destroyed while the question is still open, so the later answer has no
        // window to act on.
        fixture.editor.reset();
        dialogs.answerQuestion (1);
        EXPECT_TRUE (a.existsAsFile()) << "the window is gone, so the answer is dropped";
    }
}
