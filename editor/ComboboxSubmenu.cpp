#include "editor/ComboboxSubmenu.h"

#include "core/InitPreset.h"
#include "core/platform/Platform.h"
#include "editor/PresetActions.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace kestrin
{
namespace
{
constexpr int delayedRefreshMs = 1000;
constexpr auto presetWildcard = "*.tvp";
constexpr auto factoryFolderName = "Factory";

/** Paths come from states saved on either system; Windows takes both separators. */
juce::String withPlatformSeparators (const juce::String& path)
{
    const auto separator = juce::File::getSeparatorChar();
    return separator == '/' ? path : path.replaceCharacter ('/', separator);
}

/** A folder's direct sub-folders and preset files, as far as the scan may still read. */
struct FolderListing
{
    juce::Array<juce::File> folders, presets;
};

FolderListing listFolder (const juce::File& folder, int& entriesLeft)
{
    FolderListing listing;
    if (entriesLeft <= 0)
        return listing;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (entry.isDirectory())
            listing.folders.add (entry.getFile());
        else if (entry.getFile().getFileName().matchesWildcard (presetWildcard, true))
            listing.presets.add (entry.getFile());

        if (--entriesLeft <= 0)
            break;
    }
    return listing;
}

/** The order in which a folder's sub-folders (sorted) claim their places in the menu: their
    own order, except that in the presets folder the factory and user presets come first. */
std::vector<int> claimOrder (const juce::Array<juce::File>& sortedFolders, bool isPresetsFolder)
{
    std::vector<int> order ((size_t) sortedFolders.size());
    std::iota (order.begin(), order.end(), 0);

    if (isPresetsFolder)
        std::stable_partition (order.begin(), order.end(), [&sortedFolders] (int place)
        {
            const auto name = sortedFolders.getReference (place).getFileName();
            return name.equalsIgnoreCase (factoryFolderName) || name.equalsIgnoreCase (presetactions::userFolderName);
        });
    return order;
}

/** A linked folder is listed under its target's name. */
juce::File followLink (const juce::File& folder)
{
    if (platform::isReparsePoint (folder))
    {
        const auto target = folder.getLinkedTarget();
        if (target.exists())
            return target;
    }
    return folder;
}
} // namespace

ComboboxSubmenu::ComboboxSubmenu()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    textLabel.setJustificationType (juce::Justification::centred);
    textLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    textLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
    textLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (textLabel);

    menu.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
int ComboboxSubmenu::NameSorter::compareElements (const juce::File& first, const juce::File& second)
{
    const auto firstName = first.getFileName();
    const auto secondName = second.getFileName();
    const auto order = firstName.compareNatural (secondName, false);

    // Names that differ only in case still get one fixed order, whatever the folder listing gave.
    return order != 0 ? order : firstName.compare (secondName);
}

juce::String ComboboxSubmenu::entryNameOf (const juce::String& path)
{
    const auto separatorIndex = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto dotIndex = path.lastIndexOfChar ('.');

    // A name that is only an extension (".tvp") keeps its dot.
    if (dotIndex >= separatorIndex + 2)
        return path.substring (separatorIndex + 1, dotIndex);
    return path.substring (separatorIndex + 1);
}

//==============================================================================
void ComboboxSubmenu::refresh (bool delayed)
{
    if (delayed)
    {
        currentEntry = -1;
        tickCurrentEntry();
        startTimer (delayedRefreshMs);
        return;
    }

    menu.clear();
    entryPaths.clear();
    entryCount = 1;

    const auto folders = scanFolderTree (juce::File (settings.getPresetsFolder()));
    addFolderMenu (folders, 0, menu);

    menu.addSeparator();
    menu.addItem (openPresetsFolderId, "Open presets folder", true, false);
    menuBuilt = true;
}

std::vector<ComboboxSubmenu::ScannedFolder> ComboboxSubmenu::scanFolderTree (const juce::File& root)
{
    std::vector<ScannedFolder> folders { { root, root, 0, 0, {}, {} } };
    std::map<juce::String, size_t> claimedFolders { { platform::realPathKey (root), 0 } }; // by real path: every folder once
    int foldersLeft = maxFolders;
    int entriesLeft = maxFolderEntries;

    const auto moveUnder = [&folders] (size_t index, size_t parent, const juce::File& listed)
    {
        auto& formerSiblings = folders[folders[index].parent].subFolders;
        formerSiblings.erase (std::find (formerSiblings.begin(), formerSiblings.end(), index));
        folders[index].parent = parent;
        folders[index].listedAs = listed;
        folders[index].depth = folders[parent].depth + 1;
        folders[parent].subFolders.push_back (index);
    };

    const auto claimSubFolder = [&] (size_t parent, const juce::File& listed)
    {
        const auto depth = folders[parent].depth + 1;
        if (depth > maxFolderDepth || foldersLeft <= 0)
            return;

        const auto subFolder = followLink (listed);
        if (! subFolder.isDirectory())
            return;

        const auto [claimed, isNew] = claimedFolders.try_emplace (platform::realPathKey (subFolder), folders.size());
        if (isNew)
        {
            folders[parent].subFolders.push_back (folders.size());
            folders.push_back ({ subFolder, listed, parent, depth, {}, {} });
            --foldersLeft;
        }
        // A folder is listed where it sits nearest the top: one that a link inside Factory or
        // User reached first moves up to where it is found again, nearer the presets folder.
        else if (folders[claimed->second].depth > depth)
        {
            moveUnder (claimed->second, parent, listed);
        }
    };

    const auto readFolder = [&] (size_t index)
    {
        NameSorter sorter;
        auto listing = listFolder (folders[index].folder, entriesLeft);
        listing.folders.sort (sorter);
        for (const auto place : claimOrder (listing.folders, index == 0))
            claimSubFolder (index, listing.folders[place]);

        // The submenus keep the folder's sorted order, whatever order they were claimed in.
        auto& subFolders = folders[index].subFolders;
        std::stable_sort (subFolders.begin(), subFolders.end(), [&folders] (size_t first, size_t second)
                          { return NameSorter::compareElements (folders[first].listedAs, folders[second].listedAs) < 0; });
        folders[index].presets = std::move (listing.presets);
    };

    // Breadth first: each folder is read, and claims its sub-folders, before any folder of the
    // level below, so the bounds go to the presets nearest the top whatever a link leads to.
    const auto readFrom = [&] (size_t first)
    {
        for (auto index = first; index < folders.size(); ++index)
            readFolder (index);
    };

    // Factory and User come first, with everything below them, so thousands of files or
    // folders beside them never crowd them out: the presets folder's own files and its other
    // folders share what the two leave.
    for (const auto* name : { factoryFolderName, presetactions::userFolderName })
        claimSubFolder (0, root.getChildFile (name));
    readFrom (1);

    const auto firstOther = folders.size();
    readFolder (0);
    readFrom (firstOther);
    return folders;
}

void ComboboxSubmenu::addFolderMenu (const std::vector<ScannedFolder>& folders, size_t index, juce::PopupMenu& folderMenu)
{
    // Numbered depth-first: a folder's sub-folders before its own presets.
    for (const auto subIndex : folders[index].subFolders)
    {
        juce::PopupMenu subMenu;
        addFolderMenu (folders, subIndex, subMenu);
        folderMenu.addSubMenu (folders[subIndex].folder.getFileName(), subMenu, true);
    }

    auto presets = folders[index].presets;
    addPresetFiles (presets, folderMenu);
}

void ComboboxSubmenu::addPresetFiles (juce::Array<juce::File>& files, juce::PopupMenu& folderMenu)
{
    NameSorter sorter;
    files.sort (sorter);

    for (const auto& file : files)
    {
        const auto number = entryCount++;
        const auto path = file.getFullPathName();
        folderMenu.addItem (number, entryNameOf (path), true, number == currentEntry);
        entryPaths.add (path);
    }
}

//==============================================================================
void ComboboxSubmenu::showAsCurrent (const juce::String& text, bool textOnly, bool refreshFirst)
{
    if (refreshFirst)
        refresh (false);

    if (textOnly)
    {
        setLabelText (text);
        return;
    }

    // The entry is looked up in a built list, so the steps and the delete act on the entry
    // the label shows from the first click on.
    if (! menuBuilt)
        refresh (false);

    if (text == initpreset::presetText)
    {
        setLabelText (text);
        currentEntry = entryNumberOf (initpreset::file (settings).getFullPathName());
    }
    else
    {
        const auto path = withPlatformSeparators (text);
        setLabelText (entryNameOf (path));
        currentEntry = entryNumberOf (path);
    }

    tickCurrentEntry();
}

int ComboboxSubmenu::entryNumberOf (const juce::String& path) const
{
    if (! juce::File::isAbsolutePath (path))
        return 0;

    // juce::File compares as the platform's file system does (case-blind on Windows).
    const juce::File file (path);
    for (int i = 0; i < entryPaths.size(); ++i)
        if (juce::File (entryPaths[i]) == file)
            return i + 1;
    return 0;
}

void ComboboxSubmenu::tickCurrentEntry()
{
    for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next();)
    {
        auto& entry = item.getItem();
        if (entry.itemID > 0 && entry.itemID != openPresetsFolderId)
            entry.isTicked = entry.itemID == currentEntry;
    }
}

juce::String ComboboxSubmenu::getCurrentPath() const
{
    if (currentEntry > 0 && currentEntry < entryCount)
        return entryPaths[currentEntry - 1];
    return {};
}

//==============================================================================
void ComboboxSubmenu::selectEntry (int number)
{
    if (number == openPresetsFolderId)
    {
        showPresetsFolder();
        return;
    }

    // The number belongs to the list the user saw, so its path is taken before the rescan.
    currentEntry = number;
    showAsCurrent (getCurrentPath(), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectNextEntry()
{
    if (currentEntry == openPresetsFolderId - 1)
    {
        showPresetsFolder();
        return;
    }

    currentEntry = juce::jmax (currentEntry, 0) + 1;
    if (currentEntry >= entryCount)
        currentEntry = 1;

    showAsCurrent (getCurrentPath(), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectPreviousEntry()
{
    auto number = currentEntry - 1;
    if (number < 1)
        number = entryCount - 1;
    selectEntry (number);
}

void ComboboxSubmenu::showPresetsFolder()
{
    if (revealInFileBrowser != nullptr)
        revealInFileBrowser (juce::File (settings.getPresetsFolder()));
}

void ComboboxSubmenu::setLabelText (const juce::String& text)
{
    textLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
void ComboboxSubmenu::setLookAndFeelAll (juce::LookAndFeel* newLookAndFeel)
{
    if (&getLookAndFeel() != newLookAndFeel)
        setLookAndFeel (newLookAndFeel);
    menu.setLookAndFeel (newLookAndFeel);
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    if (showMenu == nullptr)
        return;

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (2)
                             .withStandardItemHeight (24);

    showMenu (menu, options, [safeThis = juce::Component::SafePointer<ComboboxSubmenu> (this)] (int result) {
        if (safeThis != nullptr && result != 0)
            safeThis->selectEntry (result);
    });
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

void ComboboxSubmenu::resized()
{
    textLabel.setBounds (getLocalBounds());
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    refresh (false);
}
} // namespace kestrin
