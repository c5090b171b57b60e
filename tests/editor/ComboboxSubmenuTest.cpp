/*
 * Checks the preset box, a combo box that scans the presets folder into a nested popup menu. The
 * menu puts folders before files, in natural case-insensitive order, and numbers entries depth
 * first, with sub-folders before a folder's own presets. The tests cover stepping with
 * wrap-around, the delayed rescan, how a shown path maps to an entry, and entry names. They also
 * cover folder links, the bounds on folders, depth and entries, and menu choices made through the
 * replaceable showMenu hook. describe and shapeOf flatten a menu into a string or a shape that can
 * be compared. ChangeRecorder turns the box's asynchronous change messages into the list of paths
 * they would load.
 */
#include <gtest/gtest.h>

#include "core/InitPreset.h"
#include "editor/ComboboxSubmenu.h"
#include "support/PresetFolderFixture.h"
#include "support/SystemCalls.h"

using kestrin::ComboboxSubmenu;
using testsupport::addFile;

namespace
{
/** The menu as one line: "Folder{...}" for a submenu, "Name=id" for an item (with "*" when
    ticked), "|" for a separator. */
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // Recurses into each submenu. For example, a Factory folder holding Deep/Y.tvp and X.tvp
    // becomes "Factory{Deep{Y=1} X=2}".
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        const auto& entry = item.getItem();
        if (entry.isSeparator)
            parts.add ("|");
        else if (entry.subMenu != nullptr)
            parts.add (entry.text + "{" + describe (*entry.subMenu) + "}");
        else
            parts.add (entry.text + "=" + juce::String (entry.itemID) + (entry.isTicked ? "*" : ""));
    }
    return parts.joinIntoString (" ");
}

// The trailing separator and folder item that each non-empty listing ends with. The empty-folder
// test drops its leading "| " with substring(2).
const juce::String folderItem = "| Open presets folder=99999";

/** Counts the box's change messages and the path each one would load. */
struct ChangeRecorder : juce::ChangeListener
{
    explicit ChangeRecorder (ComboboxSubmenu& b) : box (b) { box.addChangeListener (this); }
    ~ChangeRecorder() override { box.removeChangeListener (this); }

    juce::StringArray takeLoadedPaths()
    {
        // Change messages arrive asynchronously; dispatching them here delivers them before the
        // paths are read. ChangeBroadcaster merges pending messages, so several unsent changes
        // give one path.
        box.dispatchPendingMessages();
        auto paths = loadedPaths;
        loadedPaths.clear();
        return paths;
    }

    // Records the box's current path at the moment the message is delivered, not at the moment it
    // was sent.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { loadedPaths.add (box.getCurrentPath()); }

    ComboboxSubmenu& box;
    juce::StringArray loadedPaths;
};

juce::String path (const juce::File& file) { return file.getFullPathName(); }
} // namespace

TEST (PresetBox, FoldersBeforeFilesInNaturalCaseInsensitiveOrderNumberedDepthFirst)
{
    const auto root = testsupport::emptyPresetsFolder();
    for (auto name : { "B10.tvp", "b2.tvp", "A.tvp", "Init.tvp", "notes.txt",
                       "Factory/X.tvp", "Factory/Deep/Y.tvp", "folder10/P.tvp", "Folder9/Q.tvp" })
        addFile (root, name);
    root.getChildFile ("Empty").createDirectory();

    ComboboxSubmenu box;
    box.refresh (false);

    // notes.txt is left out because only .tvp files are listed. Folder9 comes before folder10 by
    // natural order, and Empty is listed with no items. Deep/Y is numbered 1 because sub-folders
    // come before X.
    EXPECT_EQ (describe (box.getMenu()),
               "Empty{} Factory{Deep{Y=1} X=2} Folder9{Q=3} folder10{P=4} A=5 b2=6 B10=7 Init=8 " + folderItem);
    // The count is one more than the eight listed presets. entryPaths is indexed from 0 for menu
    // id 1, so index 7 is Init=8.
    EXPECT_EQ (box.getEntryCount(), 9);
    EXPECT_EQ (box.getEntryPaths()[0], path (root.getChildFile ("Factory/Deep/Y.tvp")));
    EXPECT_EQ (box.getEntryPaths()[7], path (root.getChildFile ("Init.tvp")));
}

TEST (PresetBox, StepsWrapBothWaysAndEachStepAsksForALoad)
{
    const auto root = testsupport::emptyPresetsFolder();
    for (auto name : { "A.tvp", "B.tvp", "C.tvp" })
        addFile (root, name);

    ComboboxSubmenu box;
    ChangeRecorder recorder (box);
    // B is the second of A, B, C, so its entry is 2 and it is ticked in the menu.
    box.showAsCurrent (path (root.getChildFile ("B.tvp")), false, false);
    EXPECT_EQ (box.getCurrentEntry(), 2);
    EXPECT_EQ (describe (box.getMenu()), "A=1 B=2* C=3 " + folderItem);

    struct Step
    {
        bool next;
        const char* expectedName;
    };
    // From B, the steps go next to C and then wrap to A, then go back three times, wrapping to C,
    // then B, then A. Each step must send exactly one change message, carrying the new path.
    for (const auto& step : { Step { true, "C" }, Step { true, "A" }, Step { false, "C" }, Step { false, "B" }, Step { false, "A" } })
    {
        step.next ? box.selectNextEntry() : box.selectPreviousEntry();
        const auto expectedPath = path (root.getChildFile (juce::String (step.expectedName) + ".tvp"));
        EXPECT_EQ (box.getText(), step.expectedName);
        EXPECT_EQ (box.getCurrentPath(), expectedPath);
        EXPECT_EQ (recorder.takeLoadedPaths(), juce::StringArray (expectedPath));
    }
    EXPECT_TRUE (describe (box.getMenu()).startsWith ("A=1* B=2 C=3"));
}

TEST (PresetBox, DelayedRefreshClearsTheSelectionAndRescansASecondLater)
{
    const auto root = testsupport::emptyPresetsFolder();
    addFile (root, "A.tvp");
    addFile (root, "B.tvp");

    ComboboxSubmenu box;
    box.selectEntry (1);
    root.getChildFile ("A.tvp").deleteFile();

    // A delayed refresh clears the selection at once but keeps the old list, so the deleted A is
    // still shown, until the one-second timer fires.
    box.refresh (true);
    EXPECT_EQ (box.getCurrentEntry(), -1);
    EXPECT_EQ (box.getCurrentPath(), "");
    EXPECT_EQ (describe (box.getMenu()), "A=1 B=2 " + folderItem) << "no rescan yet, and nothing ticked";
    EXPECT_TRUE (box.isTimerRunning());
    EXPECT_EQ (box.getTimerInterval(), 1000);

    // The timer callback does the rescan and stops the timer, so B moves up to id 1.
    box.timerCallback();
    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (describe (box.getMenu()), "B=1 " + folderItem);

    // With no entry selected, next goes to the first entry and previous to the last.
    addFile (root, "C.tvp");
    // C was added after the last rescan, so with nothing selected, next lands on B, the first
    // entry.
    box.selectNextEntry();
    EXPECT_EQ (box.getText(), "B");
    box.refresh (true);
    box.selectPreviousEntry();
    EXPECT_EQ (box.getText(), "C");
}

TEST (PresetBox, EmptyFolderListsOnlyTheFolderItem)
{
    testsupport::emptyPresetsFolder();

    ComboboxSubmenu box;
    ChangeRecorder recorder (box);
    // With no presets on disk, "Init" still shows as text, and its entry is 0.
    box.showAsCurrent ("Init", false, false);
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_EQ (box.getCurrentEntry(), 0);
    EXPECT_EQ (describe (box.getMenu()), folderItem.substring (2));

    for (int i = 0; i < 2; ++i)
    {
        // With no entries, either step empties the text but still sends a change message, whose
        // path is empty.
        i == 0 ? box.selectNextEntry() : box.selectPreviousEntry();
        EXPECT_EQ (box.getText(), "");
        EXPECT_EQ (recorder.takeLoadedPaths(), juce::StringArray (juce::String())) << "still a change message";
    }
}

TEST (PresetBox, InitIsLookedUpByItsOwnEntry)
{
    const auto root = testsupport::emptyPresetsFolder();
    addFile (root, "Factory/X.tvp");
    addFile (root, "A.tvp");
    addFile (root, "Init.tvp");
    addFile (root, "Z.tvp");

    ComboboxSubmenu box;
    // Factory/X=1, A=2 and Init=3 put Init at entry 3. Its path must be the init preset file taken
    // from the settings, and the next step goes on to Z.
    box.showAsCurrent ("Init", false, false);
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_EQ (box.getCurrentEntry(), 3);
    EXPECT_EQ (box.getCurrentPath(), path (initpreset::file (SettingsStore())));

    box.selectNextEntry();
    EXPECT_EQ (box.getText(), "Z");
}

TEST (PresetBox, PathsOutsideTheListShowTheirNameAndSelectNothing)
{
    const auto root = testsupport::emptyPresetsFolder();
    addFile (root, "A.tvp");
    const auto stray = addFile (testsupport::emptyOutsideFolder ("elsewhere"), "Stray.tvp");

    const juce::String texts[] = { path (stray), path (root.getChildFile ("Gone.tvp")), path (root), "" };
    // Expected texts: a file outside the folder and a missing file show their names without
    // extension, the presets folder itself shows its own folder name, and an empty path shows
    // nothing.
    const char* names[] = { "Stray", "Gone", "Ondrel", "" };

    ComboboxSubmenu box;
    for (int i = 0; i < 4; ++i)
    {
        // A is selected first, so a reset of the entry to 0 can be seen each time.
        box.showAsCurrent (path (root.getChildFile ("A.tvp")), false, false);
        ASSERT_EQ (box.getCurrentEntry(), 1);

        box.showAsCurrent (texts[i], false, false);
        EXPECT_EQ (box.getText(), names[i]) << texts[i];
        EXPECT_EQ (box.getCurrentEntry(), 0) << texts[i];
        EXPECT_EQ (box.getCurrentPath(), "") << texts[i];
    }
}

TEST (PresetBox, EntryNamesSplitAtThePlatformSeparator)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // Written with "/"; each path is tried with the platform's separator.
    const Case cases[] = {
        { "/p/My.Preset.tvp", "My.Preset" },
        { "/p/.tvp", ".tvp" },
        { "/p/x.y/Plain", "Plain" },
        { "Loose.tvp", "Loose" },
#if JUCE_WINDOWS
        { "C:/p/Win.tvp", "Win" },
#endif
    };
    for (const auto& c : cases)
    {
        const auto path = juce::String (c.path).replaceCharacter ('/', juce::File::getSeparatorChar());
        EXPECT_EQ (ComboboxSubmenu::entryNameOf (path), c.name) << path;
    }
#if ! JUCE_WINDOWS
    EXPECT_EQ (ComboboxSubmenu::entryNameOf ("/p/back\\slash.tvp"), "back\\slash") << "a backslash is part of a Linux file name";
#endif
}

TEST (PresetBox, LinkedFoldersAreFollowedAndLinksBackUpTheTreeSkipped)
{
    if (const auto reason = testsupport::whyFolderLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    const auto root = testsupport::emptyPresetsFolder();
    const auto external = testsupport::emptyOutsideFolder ("External");
    addFile (external, "Z.tvp");
    // The link is named Linked but its submenu is shown as External. The Back link points up into
    // the presets folder and is skipped.
    ASSERT_TRUE (testsupport::makeFolderLink (external, root.getChildFile ("Linked")));
    ASSERT_TRUE (testsupport::makeFolderLink (root, external.getChildFile ("Back")));
    addFile (root, "A.tvp");

    ComboboxSubmenu box;
    box.refresh (false);
    EXPECT_EQ (describe (box.getMenu()), "External{Z=1} A=2 " + folderItem);
    // Z's path is recorded through the outside folder, not through the Linked link.
    EXPECT_EQ (box.getEntryPaths()[0], path (external.getChildFile ("Z.tvp")));
}

TEST (PresetBox, MenuChoicesLoadAndTheFolderItemOnlyOpensTheFolder)
{
    const auto root = testsupport::emptyPresetsFolder();
    addFile (root, "A.tvp");
    addFile (root, "B.tvp");

    auto box = std::make_unique<ComboboxSubmenu>();
    box->setSize (202, 25);
    box->showAsCurrent (path (root.getChildFile ("A.tvp")), false, false);
    auto recorder = std::make_unique<ChangeRecorder> (*box);

    juce::Array<juce::File> revealed;
    // Both hooks are replaced so no real file browser or popup opens; finishMenu keeps the menu's
    // result callback, so a choice can be made later.
    box->revealInFileBrowser = [&] (const juce::File& folder) { revealed.add (folder); };
    std::function<void (int)> finishMenu;
    box->showMenu = [&] (juce::PopupMenu&, const juce::PopupMenu::Options& options, std::function<void (int)> done) {
        EXPECT_EQ (options.getTargetComponent(), box.get());
        EXPECT_EQ (options.getMinimumWidth(), 202);
        EXPECT_EQ (options.getMaximumNumColumns(), 2);
        EXPECT_EQ (options.getStandardItemHeight(), 24);
        finishMenu = std::move (done);
    };
    const auto click = [&] {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      box.get(), box.get(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        box->mouseDown (event);
    };

    click();
    // Id 2 is B, so choosing it selects B and sends one change message with B's path.
    finishMenu (2);
    EXPECT_EQ (box->getText(), "B");
    EXPECT_EQ (recorder->takeLoadedPaths(), juce::StringArray (path (root.getChildFile ("B.tvp"))));

    click();
    // A result of 0 means the menu was dismissed and nothing changes.
    finishMenu (0);
    click();
    finishMenu (ComboboxSubmenu::openPresetsFolderId);
    // The folder item reveals the presets folder from the settings and leaves B selected.
    EXPECT_EQ (revealed, juce::Array<juce::File> (juce::File (SettingsStore().getPresetsFolder())));
    EXPECT_EQ (box->getText(), "B");
    EXPECT_EQ (box->getCurrentEntry(), 2);
    EXPECT_TRUE (recorder->takeLoadedPaths().isEmpty()) << "dismissing or opening the folder loads nothing";

    // A menu that closes after its box is gone is dropped.
    click();
    // The recorder goes first because its destructor unregisters from the box, which must still
    // exist at that point.
    recorder.reset();
    box.reset();
    finishMenu (1);
}

namespace
{
/** The submenus of a menu, at every depth, and how deep they nest. */
struct MenuShape
{
    int submenus = 0;
    int depth = 0;
};

// Counts submenus at every depth and keeps the deepest nesting. For example, Factory{Deep{Y}}
// gives 2 submenus and depth 2.
MenuShape shapeOf (const juce::PopupMenu& menu)
{
    MenuShape shape;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        if (const auto* subMenu = item.getItem().subMenu.get())
        {
            const auto inner = shapeOf (*subMenu);
            shape.submenus += 1 + inner.submenus;
            shape.depth = juce::jmax (shape.depth, 1 + inner.depth);
        }
    }
    return shape;
}

/** A folder link whose target is written as given, relative ones included. */
bool makeRawFolderLink (const juce::String& target, const juce::File& link)
{
    // Fails if the link already exists (no overwrite), and also when its target does not resolve
    // to a folder.
    return juce::File::createSymbolicLink (link, target, false) && link.isDirectory();
}
} // namespace

TEST (PresetBox, EveryRealFolderIsListedOnceHoweverManyLinksReachIt)
{
    if (const auto reason = testsupport::whyFolderLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    const auto root = testsupport::emptyPresetsFolder();
    addFile (root, "Factory/X.tvp");
    addFile (root, "A.tvp");
    const auto external = testsupport::emptyOutsideFolder ("External");
    addFile (external, "Z.tvp");

    // Seven links reach the presets folder again, each by a path of its own (through a link
    // outside, relative, or with "." and ".." in it): followed naively they nest 7! times.
    const auto aliases = testsupport::emptyOutsideFolder ("Aliases");
    // Four aliases outside, each linked back as AgainN, plus Up, Round and Dotted below, make
    // seven links that lead back to the presets folder.
    for (int i = 1; i <= 4; ++i)
    {
        const auto alias = aliases.getChildFile ("Alias" + juce::String (i));
        ASSERT_TRUE (testsupport::makeFolderLink (root, alias));
        ASSERT_TRUE (testsupport::makeFolderLink (alias, root.getChildFile ("Again" + juce::String (i))));
    }
    ASSERT_TRUE (makeRawFolderLink ("..", root.getChildFile ("Factory/Up")));
    ASSERT_TRUE (makeRawFolderLink ("../Factory/./..", root.getChildFile ("Factory/Round")));
    ASSERT_TRUE (makeRawFolderLink (root.getFullPathName() + "/./Factory/..", root.getChildFile ("Dotted")));

    // Two links to one outside folder, and one to a folder listed already.
    ASSERT_TRUE (testsupport::makeFolderLink (external, root.getChildFile ("Ext1")));
    ASSERT_TRUE (testsupport::makeFolderLink (external, root.getChildFile ("Factory/Ext2")));
    // Self leads back to Factory, which is already listed.
    ASSERT_TRUE (makeRawFolderLink ("../Factory", root.getChildFile ("Factory/Self")));

    ComboboxSubmenu box;
    box.refresh (false);
    // Each real folder appears once: External through the first link that reaches it, Factory
    // under its own name, and no alias of the root at all. This gives 2 submenus and 3 presets,
    // with a count of 4.
    EXPECT_EQ (describe (box.getMenu()), "External{Z=1} Factory{X=2} A=3 " + folderItem);
    EXPECT_EQ (shapeOf (box.getMenu()).submenus, 2);
    EXPECT_EQ (box.getEntryCount(), 4);
}

TEST (PresetBox, ALinkToALargeFolderTreeGivesABoundedMenu)
{
    if (const auto reason = testsupport::whyFolderLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    const auto root = testsupport::emptyPresetsFolder();
    addFile (root, "A.tvp");

    // A chain 3 levels deeper than the depth bound, each level with a preset: listed down to
    // the bound, its deepest listed preset first.
    juce::String chain ("Deep");
    // Level n puts Pn.tvp n folders deep, so the chain goes three levels past maxFolderDepth.
    for (int level = 1; level <= ComboboxSubmenu::maxFolderDepth + 3; ++level, chain << "/Deep")
        addFile (root, chain + "/P" + juce::String (level) + ".tvp");

    ComboboxSubmenu box;
    box.refresh (false);
    EXPECT_EQ (shapeOf (box.getMenu()).depth, ComboboxSubmenu::maxFolderDepth);
    juce::StringArray deepest;
    for (int level = 0; level < ComboboxSubmenu::maxFolderDepth; ++level)
        deepest.add ("Deep");
    // Listing stops at the depth bound, so the first entry is the preset in the deepest listed
    // folder, maxFolderDepth levels of Deep down.
    deepest.add ("P" + juce::String (ComboboxSubmenu::maxFolderDepth) + ".tvp");
    EXPECT_EQ (box.getEntryPaths()[0], path (root.getChildFile (deepest.joinIntoString ("/"))));

    // Wider and deeper than the box lists: 9 + 81 + 729 folders.
    const auto big = testsupport::emptyOutsideFolder ("Big");
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            for (int k = 0; k < 9; ++k)
                big.getChildFile ("W" + juce::String (i) + "/W" + juce::String (j) + "/W" + juce::String (k)).createDirectory();
    // 819 folders behind one link are more than the box lists, so the submenu count must stop
    // exactly at maxFolders. A at the root must still be listed.
    ASSERT_TRUE (testsupport::makeFolderLink (big, root.getChildFile ("Linked")));

    box.refresh (false);
    const auto shape = shapeOf (box.getMenu());
    EXPECT_EQ (shape.submenus, ComboboxSubmenu::maxFolders);
    EXPECT_LE (shape.depth, ComboboxSubmenu::maxFolderDepth);
    EXPECT_TRUE (box.getEntryPaths().contains (path (root.getChildFile ("A.tvp"))));
}

TEST (PresetBox, ALargeTreeThatSortsFirstLeavesThePresetsNearestTheTopListed)
{
    // One tree has more folders than the box lists, the other more entries than it reads.
    struct Tree
    {
        const char* name;
        int foldersPerLevel, levels, presetsPerDeepestFolder;
    };
    // The first tree has 8 + 64 + 512 = 584 folders. The second has 8 + 64 folders, with 100
    // presets in each of its 64 deepest folders.
    const Tree trees[] = { { "more folders", 8, 3, 0 }, { "more entries", 8, 2, 100 } };

    // Depth first, either tree spent the bounds before Factory and User were read.
    const juce::StringArray nearPresets { "Factory/Strings/Soft/Z.tvp", "Factory/Strings/Y.tvp", "Factory/X.tvp",
                                          "User/Mine/V.tvp", "User/U.tvp", "Root.tvp" };
    const bool linked = testsupport::whyFolderLinksCannotBeMade().empty();

    for (const auto& tree : trees)
    {
        SCOPED_TRACE (tree.name);
        const auto root = testsupport::emptyPresetsFolder();
        for (const auto& name : nearPresets)
            addFile (root, name);

        // A link where links can be made, as a user's link to a disk would be; else a folder.
        const auto big = linked ? testsupport::emptyOutsideFolder ("Aaa") : root.getChildFile ("Aaa");
        juce::Array<juce::File> level { big };
        for (int depth = 0; depth < tree.levels; ++depth)
        {
            juce::Array<juce::File> below;
            for (const auto& folder : level)
                for (int i = 0; i < tree.foldersPerLevel; ++i)
                    below.add (folder.getChildFile ("W" + juce::String (i)));
            level = below;
        }
        for (const auto& folder : level)
        {
            ASSERT_TRUE (folder.createDirectory());
            for (int i = 0; i < tree.presetsPerDeepestFolder; ++i)
                folder.getChildFile ("P" + juce::String (i) + ".tvp").create();
        }
        if (linked)
        {
            ASSERT_TRUE (testsupport::makeFolderLink (big, root.getChildFile ("Aaa")));
        }

        ComboboxSubmenu box;
        box.refresh (false);

        // All listed, numbered as the menu shows them: sub-folders before a folder's own presets.
        int lastNumber = 0;
        for (const auto& name : nearPresets)
        {
            // A missing path gives indexOf -1 and so number 0, which fails the check below. The
            // increasing numbers require Z, Y, X, V, U and Root in this order.
            const auto number = box.getEntryPaths().indexOf (path (root.getChildFile (name))) + 1;
            EXPECT_GT (number, lastNumber) << name;
            lastNumber = juce::jmax (lastNumber, number);
        }
        EXPECT_LE (shapeOf (box.getMenu()).submenus, ComboboxSubmenu::maxFolders);
        EXPECT_LE (box.getEntryCount() - 1, ComboboxSubmenu::maxFolderEntries);
    }

    // The linked tree lies outside the maker folder, which no test empties.
    testsupport::emptyOutsideFolder ("Aaa");
}

TEST (PresetBox, AFolderWithMoreEntriesThanTheBoundIsReadOnlyUpToIt)
{
    const auto root = testsupport::emptyPresetsFolder();
    const auto crowded = root.getChildFile ("Crowded");
    crowded.createDirectory();
    // Creates maxFolderEntries + 500 files in one folder, so reading stops partway through it.
    for (int i = 0; i < ComboboxSubmenu::maxFolderEntries + 500; ++i)
        crowded.getChildFile ("P" + juce::String (i) + ".tvp").create();

    ComboboxSubmenu box;
    box.refresh (false);
    // At least one preset from the crowded folder is listed, and no more than the bound.
    EXPECT_GT (box.getEntryCount() - 1, 0);
    EXPECT_LE (box.getEntryCount() - 1, ComboboxSubmenu::maxFolderEntries);
}

TEST (PresetBox, PlainFilesInThePresetsFolderNeverCrowdOutFactoryAndUser)
{
    const auto root = testsupport::emptyPresetsFolder();
    for (auto name : { "Factory/Strings/Y.tvp", "Factory/X.tvp", "User/U.tvp" })
        addFile (root, name);

    // More files directly in the presets folder than a rescan reads: they share what Factory
    // and User leave, whatever order the folder lists them in.
    for (int i = 0; i < ComboboxSubmenu::maxFolderEntries + 1000; ++i)
        root.getChildFile ("note" + juce::String (i) + (i % 2 == 0 ? ".txt" : ".tvp")).create();

    ComboboxSubmenu box;
    box.refresh (false);
    // Factory and User are listed in full and first, and root presets named note... follow them.
    EXPECT_TRUE (describe (box.getMenu()).startsWith ("Factory{Strings{Y=1} X=2} User{U=3} note")) << describe (box.getMenu()).substring (0, 80);
    EXPECT_GT (box.getEntryCount() - 1, 3) << "the root's own presets share what is left";
    EXPECT_LE (box.getEntryCount() - 1, ComboboxSubmenu::maxFolderEntries);
}
