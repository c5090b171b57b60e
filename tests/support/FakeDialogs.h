#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/DesktopHooks.h"

namespace testsupport
{
/** Stands in for the save dialog, the message boxes, the trash and the browser: records what
    the editor asks for and answers as the test says. The real trash may stay (it works inside
    the temporary home). Restores the real desktop at the end. */
struct FakeDialogs
{
    explicit FakeDialogs (bool useRealTrash = false)
    {
        using namespace kestrin::desktop;
        launchFileChooser() = [this] (juce::FileChooser&, int flags, std::function<void (const juce::File&)> done) {
            ++choosersShown;
            chooserFlags = flags;
            done (fileToChoose);
        };
        showMessage() = [this] (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) {
            messageTitles.add (title);
            messages.add (message);
        };
        askOkCancel() = [this] (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                                std::function<void (int)> done) {
            questionTitle = title;
            question = message;
            answer = std::move (done);
        };
        if (! useRealTrash)
            moveToTrash() = [this] (const juce::File& file) { trashed.add (file); return true; };
        openInBrowser() = [this] (const juce::URL& address) { opened.add (address.toString (true)); };
    }

    ~FakeDialogs() { kestrin::desktop::useRealDesktop(); }

    /** Answers the open OK/Cancel question: 1 for OK, 0 for Cancel. */
    void answerQuestion (int result)
    {
        auto callback = std::move (answer);
        answer = nullptr;
        if (callback)
            callback (result);
    }

    juce::File fileToChoose;
    int choosersShown = 0;
    int chooserFlags = 0;
    juce::StringArray messageTitles, messages;
    juce::String questionTitle, question;
    std::function<void (int)> answer;
    juce::Array<juce::File> trashed;
    juce::StringArray opened;
};
} // namespace testsupport
