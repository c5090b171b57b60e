// The preset group's actions: step, load, save and delete. Every dialog, message box and the
// trash go through the replaceable desktop functions.

#include "core/OndrelProcessor.h"
#include "editor/DesktopHooks.h"
#include "editor/OndrelPluginWindow.h"
#include "editor/PresetActions.h"

void OndrelPluginWindow::selectPreviousPreset()
{
    presetBox.selectPreviousEntry();
}

void OndrelPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &presetBox)
        return;

    // An empty list or a vanished entry gives no path: there is nothing to load.
    const auto path = presetBox.getCurrentPath();
    if (path.isNotEmpty())
    {
        const auto error = processor->loadPresetFile (juce::File (path));
        if (error.isNotEmpty())
            kestrin::desktop::showMessage() (juce::MessageBoxIconType::WarningIcon, presetactions::loadErrorTitle, error);
    }

    // Show the preset now rather than at the next tick; Bypass shows its own state again.
    for (auto* knob : knobs)
        knob->refreshFromParameter();
    for (auto* control : switches)
        control->refreshFromParameter();
}

//==============================================================================
juce::File OndrelPluginWindow::saveDialogStartFile() const
{
    const auto currentPath = presetBox.getCurrentPath();
    const auto current = currentPath.isNotEmpty() ? juce::File (currentPath) : juce::File();

    if (current.existsAsFile() && ! currentPath.toLowerCase().contains (presetactions::factoryMark))
        return current;

    const auto userFolder = juce::File (settings.getPresetsFolder()).getChildFile (presetactions::userFolderName);
    return current == juce::File() ? userFolder : userFolder.getChildFile (current.getFileName());
}

void OndrelPluginWindow::openSaveDialog()
{
    // On a fresh account the user folder does not exist yet, and a dialog started at a
    // missing folder offers the folder's name as the file name.
    juce::File (settings.getPresetsFolder()).getChildFile (presetactions::userFolderName).createDirectory();

    presetChooser = std::make_unique<juce::FileChooser> (presetactions::saveDialogTitle, saveDialogStartFile(),
                                                         presetactions::presetFilePattern, true);

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    kestrin::desktop::launchFileChooser() (*presetChooser, chooserFlags,
                                           [safeThis = juce::Component::SafePointer<OndrelPluginWindow> (this)] (const juce::File& chosen) {
                                               if (safeThis != nullptr)
                                                   safeThis->saveChosenPreset (chosen);
                                           });
}

void OndrelPluginWindow::saveChosenPreset (const juce::File& chosen)
{
    if (chosen == juce::File())
        return; // cancelled

    // Not every platform's dialog adds the extension to a typed name, and the preset box lists
    // only preset files.
    const auto preset = chosen.hasFileExtension (presetactions::presetExtension)
                            ? chosen
                            : chosen.getSiblingFile (chosen.getFileName() + presetactions::presetExtension);
    const auto path = preset.getFullPathName();
    const auto error = processor->savePresetFile (preset);
    if (error.isNotEmpty())
    {
        kestrin::desktop::showMessage() (juce::MessageBoxIconType::NoIcon, presetactions::saveErrorTitle, error);
        return;
    }

    presetBox.showAsCurrent (path, false, true);
    processor->setPresetName (path);
}

//==============================================================================
void OndrelPluginWindow::confirmDeletePreset()
{
    const auto path = presetBox.getCurrentPath();
    if (path.isEmpty())
        return; // no preset file is current

    // The answer applies to the file named in the question, whatever the box shows by then;
    // and the window may be closed while the question is open.
    const juce::File preset (path);
    kestrin::desktop::askOkCancel() (juce::MessageBoxIconType::QuestionIcon, presetactions::deleteTitle,
                                     presetactions::deleteQuestion + preset.getFileNameWithoutExtension() + "?",
                                     [safeThis = juce::Component::SafePointer<OndrelPluginWindow> (this), preset] (int result) {
                                         if (safeThis != nullptr)
                                             safeThis->deletePreset (preset, result);
                                     });
}

void OndrelPluginWindow::deletePreset (const juce::File& preset, int result)
{
    if (result == 0)
        return;

    if (! kestrin::desktop::moveToTrash() (preset))
        kestrin::desktop::showMessage() (juce::MessageBoxIconType::WarningIcon, presetactions::trashErrorTitle,
                                         presetactions::trashErrorText);

    // The file may take a moment to leave the folder listing.
    presetBox.refresh (true);
}
