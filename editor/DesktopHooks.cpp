#include "editor/DesktopHooks.h"

namespace kestrin::desktop
{
namespace
{
    ModifiersFunction realModifiers()
    {
        return [] { return juce::ModifierKeys::getCurrentModifiersRealtime(); };
    }

    MenuFunction realMenu()
    {
        return [] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
        {
            // The menu window copies the items, so a copy of the menu may go once shown.
            juce::PopupMenu shown (menu);
            shown.showMenuAsync (options, std::move (done));
        };
    }
} // namespace

ModifiersFunction& currentModifiers()
{
    static ModifiersFunction function = realModifiers();
    return function;
}

MenuFunction& showMenu()
{
    static MenuFunction function = realMenu();
    return function;
}

void useRealDesktop()
{
    currentModifiers() = realModifiers();
    showMenu() = realMenu();
}
} // namespace kestrin::desktop
