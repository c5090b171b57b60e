#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The few places where the editor reaches the desktop: the modifier keys and mouse buttons
    held at this moment, a popup menu, the save dialog, message boxes, the trash and the web
    browser. Each is one replaceable function, so tests can hold keys down, pick menu items,
    choose files and answer questions without a real mouse, dialog or browser. */
namespace kestrin::desktop
{
using ModifiersFunction = std::function<juce::ModifierKeys()>;
using MenuFunction = std::function<void (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)>;
/** Launches a file chooser with the browser flags; calls back with the chosen file (an empty
    path when cancelled). The caller keeps the chooser alive until the call back. */
using FileChooserFunction = std::function<void (juce::FileChooser&, int flags, std::function<void (const juce::File&)>)>;
using MessageFunction = std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& message)>;
/** Asks an OK/Cancel question; calls back with 1 for OK and 0 for Cancel or a closed box. */
using QuestionFunction = std::function<void (juce::MessageBoxIconType, const juce::String& title,
                                             const juce::String& message, std::function<void (int)>)>;
using TrashFunction = std::function<bool (const juce::File&)>;
using BrowserFunction = std::function<void (const juce::URL&)>;

/** Reads the keys and buttons of the moment; JUCE's realtime modifiers unless replaced. */
ModifiersFunction& currentModifiers();

/** Shows a menu asynchronously and calls back with the chosen item id (0 when dismissed);
    JUCE's asynchronous popup menu unless replaced. */
MenuFunction& showMenu();

/** The operating system's file dialog, launched asynchronously. */
FileChooserFunction& launchFileChooser();

/** The operating system's message box, shown asynchronously with no callback. */
MessageFunction& showMessage();

/** The operating system's OK/Cancel box, asynchronous. */
QuestionFunction& askOkCancel();

/** Moves a file to the recycle bin; true when it is gone (a missing file counts as gone). */
TrashFunction& moveToTrash();

/** Opens an address in the default web browser. */
BrowserFunction& openInBrowser();

/** Restores the real functions. */
void useRealDesktop();
} // namespace kestrin::desktop
