#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The few places where the widget kit reaches the desktop: the modifier keys and mouse
    buttons held at this moment, and a popup menu shown to the user. Each is one replaceable
    function, so tests can hold keys down and pick menu items without a real mouse or menu. */
namespace kestrin::desktop
{
using ModifiersFunction = std::function<juce::ModifierKeys()>;
using MenuFunction = std::function<void (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)>;

/** Reads the keys and buttons of the moment; JUCE's realtime modifiers unless replaced. */
ModifiersFunction& currentModifiers();

/** Shows a menu asynchronously and calls back with the chosen item id (0 when dismissed);
    JUCE's asynchronous popup menu unless replaced. */
MenuFunction& showMenu();

/** Restores the real functions. */
void useRealDesktop();
} // namespace kestrin::desktop
