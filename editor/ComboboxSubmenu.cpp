#include "editor/ComboboxSubmenu.h"

#include "core/InitPreset.h"
#include "core/Platform.h"

namespace kestrin
{
namespace
{
constexpr int delayedRefreshMs = 1000;
constexpr auto presetWildcard = "*.tvp";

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

    const juce::File root (settings.getPresetsFolder());
    Scan scan;
    scan.listedFolders.insert (platform::realPathKey (root));
    addFolderContents (root, 0, menu, scan);

    menu.addSeparator();
    menu.addItem (openPresetsFolderId, "Open presets folder", true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::addFolderContents (const juce::File& folder, int depth, juce::PopupMenu& folderMenu, Scan& scan)
{
    auto listing = listFolder (folder, scan.entriesLeft);
    NameSorter sorter;
    listing.folders.sort (sorter);

    // All sub-folders of a folder are claimed before any is entered, so a folder that sits
    // here and is also linked from deeper down is listed here.
    juce::Array<juce::File> subFolders;
    for (const auto& found : listing.folders)
    {
        if (depth >= maxFolderDepth || scan.foldersLeft <= 0)
            break;

        const auto subFolder = followLink (found);
        if (subFolder.isDirectory() && scan.listedFolders.insert (platform::realPathKey (subFolder)).second)
        {
            subFolders.add (subFolder);
            --scan.foldersLeft;
        }
    }

    for (const auto& subFolder : subFolders)
    {
        juce::PopupMenu subMenu;
        addFolderContents (subFolder, depth + 1, subMenu, scan);
        folderMenu.addSubMenu (subFolder.getFileName(), subMenu, true);
    }

    addPresetFiles (listing.presets, folderMenu);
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
