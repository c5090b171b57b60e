#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "core/platform/OpenOnDesktop.h"
#include "core/platform/SettingsStore.h"

namespace kestrin
{
/** The preset browser of the top bar: shows the current preset's name and, on a click, a menu
    of every preset file in the presets folder, each sub-folder a nested submenu, followed by
    "Open presets folder". Entries are numbered depth-first from 1 (the menu item ids); the box
    remembers each entry's full path and the current entry, steps to the next or previous one
    with wrap, and tells its change listener when a preset was chosen. The folder tree is read
    only when the list is rebuilt, never on a click. Message thread only. */
class ComboboxSubmenu : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Timer
{
public:
    static constexpr int openPresetsFolderId = 99999;

    /** Bounds of one rescan, which runs on the message thread. Every real folder is listed
        once, however many links reach it, and a link out to a large folder (a whole disk)
        yields a bounded menu; within them a rescan reads a few thousand folder entries at
        most, so the editor never waits noticeably for it. The bounds are spent on "Factory"
        and "User" first, with everything below them, then on the presets folder's own files
        and its other sub-folders, each tree level by level: neither a crowded presets folder
        nor a link to a large tree crowds out the presets nearest the top. */
    static constexpr int maxFolderDepth = 8;       // levels of submenus below the presets folder
    static constexpr int maxFolders = 256;         // submenus in the whole menu
    static constexpr int maxFolderEntries = 5000;  // files and folders read from disk per rescan

    ComboboxSubmenu();

    /** Rescans the presets folder and renumbers everything. Delayed: clears the selection now
        and rescans one second later (a deleted file may take a moment to leave the folder). */
    void refresh (bool delayed);

    /** Shows a preset text: a preset file's path (either separator), "Init", or, with
        textOnly, any text as it is. A path makes its entry current, or none when it is not
        listed. */
    void showAsCurrent (const juce::String& text, bool textOnly, bool refreshFirst);

    /** Makes an entry current after a fresh rescan and sends a change message;
        `openPresetsFolderId` shows the folder instead. */
    void selectEntry (int number);
    /** The next entry, from the last back to the first; from no entry the first. */
    void selectNextEntry();
    /** The previous entry, from the first (or from no entry) to the last. */
    void selectPreviousEntry();

    /** The current entry's full path, or empty when no entry is current. */
    juce::String getCurrentPath() const;

    void setLookAndFeelAll (juce::LookAndFeel* newLookAndFeel);

    int getCurrentEntry() const noexcept { return currentEntry; }
    /** One more than the number of entries. */
    int getEntryCount() const noexcept { return entryCount; }
    const juce::StringArray& getEntryPaths() const noexcept { return entryPaths; }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }
    juce::String getText() const { return textLabel.getText(); }

    /** The name an entry shows for a path: its file name without the extension. */
    static juce::String entryNameOf (const juce::String& path);

    /** Shows a folder in the system's file browser. Replaceable, so tests open nothing. */
    std::function<void (const juce::File&)> revealInFileBrowser = [] (const juce::File& folder) { showFolderInFileBrowser (folder); };

    /** Shows the menu and later calls back with the chosen id (0 when dismissed).
        Replaceable, so tests can pick an item without a popup window. */
    std::function<void (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)> showMenu =
        [] (juce::PopupMenu& menuToShow, const juce::PopupMenu::Options& options, std::function<void (int)> done) {
            menuToShow.showMenuAsync (options, std::move (done));
        };

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void timerCallback() override;

private:
    /** Natural, case-insensitive order of file names, so "b2" comes before "B10". */
    struct NameSorter
    {
        static int compareElements (const juce::File& first, const juce::File& second);
    };

    /** One folder a rescan lists: its sub-folders in the order its submenu shows them, and
        its preset files. */
    struct ScannedFolder
    {
        juce::File folder;
        juce::File listedAs; // the name its parent lists it under (a link's own), for the order
        size_t parent = 0;
        int depth = 0;
        std::vector<size_t> subFolders; // indices into the rescan's folders
        juce::Array<juce::File> presets;
    };

    /** The folders of one rescan within the bounds, the presets folder first and the rest
        in the order they were claimed: "Factory" and "User" with their trees, then the others,
        each tree level by level. */
    static std::vector<ScannedFolder> scanFolderTree (const juce::File& root);
    void addFolderMenu (const std::vector<ScannedFolder>& folders, size_t index, juce::PopupMenu& folderMenu);
    void addPresetFiles (juce::Array<juce::File>& files, juce::PopupMenu& folderMenu);
    int entryNumberOf (const juce::String& path) const;
    void tickCurrentEntry();
    void showPresetsFolder();
    void setLabelText (const juce::String& text);

    juce::Label textLabel;
    juce::PopupMenu menu;
    juce::StringArray entryPaths;
    int entryCount = 1;
    int currentEntry = 0;
    bool menuBuilt = false;
    SettingsStore settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};
} // namespace kestrin
