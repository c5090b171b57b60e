/*
 * Checks that isWebLink passes only plain http or https links with a host and no shell-special,
 * space or control characters, and that on other systems than Windows every link or folder reaches
 * the desktop opener as exactly one argument. FakeDesktopOpener puts a script first on PATH that
 * records each launch's arguments, each ended by a NUL, in its own file. nextLaunch waits for that
 * file and returns the arguments in brackets, so a test compares them with bracketed. A canary
 * file shows whether any shell ran the text.
 */
#include <gtest/gtest.h>

#include "core/OpenOnDesktop.h"
#include "support/TestEnvironment.h"

#if ! JUCE_WINDOWS
 #include "core/SettingsStore.h"
 #include "editor/ComboboxSubmenu.h"
 #include "editor/DesktopHooks.h"
 #include "news/WebLinks.h"
 #include "support/SystemCalls.h"
#endif

TEST (OpenOnDesktop, OnlyPlainWebLinksPass)
{
    struct Case
    {
        const char* link;
        bool passes;
    };
    // Surrounding spaces and an upper-case scheme pass; shell expansion, quotes, a backslash,
    // whitespace or control bytes inside, other schemes, a missing host, a leading dash and an
    // empty text fail.
    const Case cases[] = {
        { "https://www.tervalo.com/account/?source=pni&x=1", true },
        { "  HTTP://tervalo.com/x  ", true },
        { "https://tervalo.com/it's;(fine)|here", true }, // nothing here is special inside the quotes a shell would use
        { "https://www.youtube.com/@tervalo", true },
        { "https://tervalo.com/$(touch /tmp/x)", false },
        { "https://tervalo.com/${HOME}", false },
        { "https://tervalo.com/`id`", false },
        { "https://tervalo.com/\"quoted\"", false },
        { "https://tervalo.com/back\\slash", false },
        { "https://tervalo.com/a b", false },
        { "https://tervalo.com/a\nb", false },
        { "https://tervalo.com/\x01", false },
        { "https://tervalo.com/\x7f", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https:///nohost", false },
        { "-https://tervalo.com/", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kestrin::isWebLink (c.link), c.passes) << c.link;
}

#if ! JUCE_WINDOWS
namespace
{
// Wraps each argument in brackets, e.g. {"a b", "c"} gives "[a b][c]", so the places where
// arguments split show up in comparisons.
juce::String bracketed (const juce::StringArray& arguments)
{
    juce::String text;
    for (const auto& argument : arguments)
        text << "[" << argument << "]";
    return text;
}

/** Puts a stand-in for xdg-open first on PATH: it writes the arguments it was given, each
    ended by a NUL, into a file of its own, so a test sees exactly what reached the opener and
    nothing real opens. */
struct FakeDesktopOpener
{
    FakeDesktopOpener()
    {
        bin.createDirectory();
        records.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        // The script writes to tmp.PID and then renames it to launch.PID, so nextLaunch never
        // finds a file that is still being written.
        script.replaceWithText ("#!/bin/sh\n"
                                "printf '%s\\0' \"$@\" > '" + records.getFullPathName() + "/tmp.'$$\n"
                                "mv '" + records.getFullPathName() + "/tmp.'$$ '" + records.getFullPathName() + "/launch.'$$\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        // The fake folder goes first on PATH, so a lookup of the opener finds the script before
        // any real one.
        testsupport::setEnvironmentVariable ("PATH", bin.getFullPathName() + ":" + originalPath);
    }

    ~FakeDesktopOpener()
    {
        // Restores PATH and removes the fake-desktop folder with both its bin and records.
        testsupport::setEnvironmentVariable ("PATH", originalPath);
        bin.getParentDirectory().deleteRecursively();
    }

    /** The arguments of the next launch, once it has run (the opener runs detached), each in
        brackets. */
    juce::String nextLaunch()
    {
        // Polls every 5 ms for up to 10 seconds; the launch file is deleted once read, so the next
        // call sees only a later launch.
        for (int waited = 0; waited < 10000; waited += 5)
        {
            const auto found = records.findChildFiles (juce::File::findFiles, false, "launch.*");
            if (! found.isEmpty())
            {
                juce::MemoryBlock bytes;
                found[0].loadFileAsData (bytes);
                found[0].deleteFile();
                juce::StringArray arguments;
                const auto* text = static_cast<const char*> (bytes.getData());
                // Splits at each NUL; printf ends every argument with one, so no trailing bytes
                // are lost.
                for (size_t start = 0, end = 0; end < bytes.getSize(); ++end)
                    if (text[end] == '\0')
                    {
                        arguments.add (juce::String::fromUTF8 (text + start, (int) (end - start)));
                        start = end + 1;
                    }
                return bracketed (arguments);
            }
            juce::Thread::sleep (5);
        }
        return "(the opener was not started)";
    }

    // Member initializers run before the constructor body, so this keeps PATH as it was before the
    // fake was added, or "/usr/bin:/bin" when PATH is unset.
    const juce::String originalPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    const juce::File bin = testsupport::homeFolder().getChildFile ("fake-desktop/bin");
    const juce::File records = testsupport::homeFolder().getChildFile ("fake-desktop/records");
};
} // namespace

TEST (OpenOnDesktop, LinksAndFoldersReachTheOpenerAsOneArgumentAndNeverAShell)
{
    FakeDesktopOpener opener;
    // A shell that ran any of the texts below would create this file; it must not exist at the
    // end.
    const auto canary = testsupport::homeFolder().getChildFile ("shell-ran");
    const auto canaryPath = canary.getFullPathName();

    // Folder names the user (or an unpacked archive) may have made, each with text that a
    // shell would run or split.
    const juce::String folderNames[] = {
        "Presets $(touch " + canaryPath + ")",
        "Presets `touch " + canaryPath + "`",
        "Quote\" $(touch " + canaryPath + ") \"",
        "It's; touch " + canaryPath + " &",
        "Two\nLines",
        "-Dash",
    };
    for (const auto& name : folderNames)
    {
        const auto folder = testsupport::homeFolder().getChildFile ("hostile").getChildFile (name);
        ASSERT_TRUE (folder.createDirectory()) << name;
        ASSERT_TRUE (kestrin::showFolderInFileBrowser (folder)) << name;
        // The launch must be exactly one argument equal to the folder's full path, however the
        // name is built.
        EXPECT_EQ (opener.nextLaunch(), bracketed (folder.getFullPathName())) << name;
    }

    const juce::String link ("https://tervalo.com/it's;(fine)|&x=1");
    ASSERT_TRUE (kestrin::openWebLink (link));
    EXPECT_EQ (opener.nextLaunch(), bracketed (link));

    // A link with shell text is refused before anything starts: the next launch is the link after it.
    EXPECT_FALSE (kestrin::openWebLink ("https://tervalo.com/$(touch " + canaryPath + ")"));
    EXPECT_FALSE (kestrin::openWebLink ("https://tervalo.com/`touch " + canaryPath + "`"));
    // Only this link may start the opener, so the launch read next shows that the two refused
    // links started nothing.
    ASSERT_TRUE (kestrin::openWebLink ("https://tervalo.com/after"));
    EXPECT_EQ (opener.nextLaunch(), bracketed (juce::StringArray ("https://tervalo.com/after")));

    EXPECT_FALSE (canary.exists()) << "a shell ran the text";
    // Removes the folders made here, so a later run can create them again.
    testsupport::homeFolder().getChildFile ("hostile").deleteRecursively();
}

TEST (OpenOnDesktop, EveryPlaceThatOpensALinkOrAFolderGoesThroughTheOpener)
{
    FakeDesktopOpener opener;
    // Sets the desktop hooks to their real opening path, so the calls below reach the fake opener
    // on PATH.
    kestrin::desktop::useRealDesktop();

    kestrin::desktop::openInBrowser() (juce::URL ("https://www.tervalo.com/ondrel"));
    EXPECT_EQ (opener.nextLaunch(), bracketed (juce::StringArray ("https://www.tervalo.com/ondrel"))) << "options and logo menus";

    kestrin::webLinkOpener() (juce::URL ("https://www.tervalo.com/news"));
    EXPECT_EQ (opener.nextLaunch(), bracketed (juce::StringArray ("https://www.tervalo.com/news"))) << "notifications";

    kestrin::ComboboxSubmenu box;
    // Choosing the preset box's open-folder entry must launch the presets folder path as its one
    // argument.
    box.selectEntry (kestrin::ComboboxSubmenu::openPresetsFolderId);
    EXPECT_EQ (opener.nextLaunch(), bracketed (SettingsStore().getPresetsFolder())) << "the preset box";
}
#endif
