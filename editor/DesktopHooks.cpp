/*
 * Gives the editor one replaceable function for each desktop service. Each accessor holds a
 * function-local static std::function that is built on first call from the matching real factory
 * in the anonymous namespace. The accessor returns a reference, so a caller can assign its own
 * function and every later call through the accessor uses it. useRealDesktop assigns each
 * factory's result again, putting back all seven real functions.
 */
#include "editor/DesktopHooks.h"

#include "core/OpenOnDesktop.h"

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
        // The lambda gets the menu by const reference, so the menu is copied into a local before
        // the menu is shown.
        return [] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
        {
            // The menu window copies the items, so a copy of the menu may go once shown.
            juce::PopupMenu shown (menu);
            shown.showMenuAsync (options, std::move (done));
        };
    }

    FileChooserFunction realFileChooser()
    {
        return [] (juce::FileChooser& chooser, int flags, std::function<void (const juce::File&)> done)
        {
            // Only the chooser's result reaches the caller, and the caller's callback is moved
            // into the wrapper. A cancelled chooser yields an empty File.
            chooser.launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& finished) { done (finished.getResult()); });
        };
    }

    MessageFunction realMessage()
    {
        return [] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
        {
            // With no associated component and no callback, the box has no owner window and
            // reports nothing back.
            juce::NativeMessageBox::showMessageBoxAsync (icon, title, message, nullptr, nullptr);
        };
    }

    QuestionFunction realQuestion()
    {
        return [] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                   std::function<void (int)> done)
        {
            // The std::function is wrapped in a ModalCallbackFunction, which receives the box's
            // result when the box closes.
            juce::NativeMessageBox::showOkCancelBox (icon, title, message, nullptr,
                                                     juce::ModalCallbackFunction::create (std::move (done)));
        };
    }

    TrashFunction realTrash()
    {
        // File::moveToTrash's bool result is passed straight back to the caller.
        return [] (const juce::File& file) { return file.moveToTrash(); };
    }

    BrowserFunction realBrowser()
    {
        // toString (true) keeps the address's parameters in the link that is opened.
        return [] (const juce::URL& address) { kestrin::openWebLink (address.toString (true)); };
    }
} // namespace

ModifiersFunction& currentModifiers()
{
    // The static is initialised once, on first call. Later calls return the same object, including
    // any replacement assigned through the reference.
    static ModifiersFunction function = realModifiers();
    return function;
}

MenuFunction& showMenu()
{
    static MenuFunction function = realMenu();
    return function;
}

FileChooserFunction& launchFileChooser()
{
    static FileChooserFunction function = realFileChooser();
    return function;
}

MessageFunction& showMessage()
{
    static MessageFunction function = realMessage();
    return function;
}

QuestionFunction& askOkCancel()
{
    static QuestionFunction function = realQuestion();
    return function;
}

TrashFunction& moveToTrash()
{
    static TrashFunction function = realTrash();
    return function;
}

BrowserFunction& openInBrowser()
{
    static BrowserFunction function = realBrowser();
    return function;
}

void useRealDesktop()
{
    // Each assignment goes through the accessor's reference, so it overwrites the stored static
    // rather than a copy.
    currentModifiers() = realModifiers();
    showMenu() = realMenu();
    launchFileChooser() = realFileChooser();
    showMessage() = realMessage();
    askOkCancel() = realQuestion();
    moveToTrash() = realTrash();
    openInBrowser() = realBrowser();
}
} // namespace kestrin::desktop
