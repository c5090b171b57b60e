/*
 * Checks the platform layer's file operations in a scratch folder of the test home: a new file is
 * made only where no name exists, and a name's content is replaced without following a link or
 * leaving a temporary file. Off Windows, it also checks that the documents folder is found from
 * XDG_DOCUMENTS_DIR, then the user-dirs.dirs file, then the home. FilesScratch and UserDirsScratch
 * set up their state when built and remove it when destroyed, so each test or loop case starts
 * empty. The link cases come last and are skipped when links cannot be made, so the earlier checks
 * still count.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/platform/Platform.h"
#include "support/HostileInput.h"
#include "support/SystemCalls.h"
#include "support/TestEnvironment.h"

namespace
{
/** A folder of the temporary home, emptied, with a second one beside it for link targets. */
struct FilesScratch
{
    FilesScratch()
    {
        // Deleting before creating means files left by an earlier run cannot change what a test
        // sees.
        for (const auto& folder : { here, elsewhere })
        {
            folder.deleteRecursively();
            folder.createDirectory();
        }
    }

    ~FilesScratch()
    {
        here.deleteRecursively();
        elsewhere.deleteRecursively();
    }

    /** Everything in the folder, hidden names included: a leftover temporary file shows here. */
    juce::StringArray namesHere() const
    {
        juce::StringArray names;
        // The iteration is not recursive, so a folder such as folder.tvs counts as one name and
        // what it holds is not listed.
        for (const auto& entry : juce::RangedDirectoryIterator (here, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // The case-sensitive sort makes the comparison with the expected list independent of the
        // order the file system returns names in.
        names.sort (false);
        return names;
    }

    // Both folders are children of the test home, and the destructor removes both.
    const juce::File here = testsupport::homeFolder().getChildFile ("FilesHere");
    const juce::File elsewhere = testsupport::homeFolder().getChildFile ("FilesElsewhere");
};

juce::String contentOf (const juce::File& file) { return file.loadFileAsString(); }
} // namespace

TEST (PlatformFiles, ANewFileIsMadeOnlyWhereNothingHasTheName)
{
    FilesScratch scratch;
    const auto fresh = scratch.here.getChildFile ("fresh.tvs");
    EXPECT_TRUE (platform::createNewFile (fresh));
    EXPECT_TRUE (fresh.existsAsFile());
    // A size of zero shows the call makes an empty file and writes nothing into it.
    EXPECT_EQ (fresh.getSize(), 0);

    const auto existing = scratch.here.getChildFile ("existing.tvs");
    existing.replaceWithText ("kept");
    // An existing file gives false and keeps its text, "kept", unchanged.
    EXPECT_FALSE (platform::createNewFile (existing));
    EXPECT_EQ (contentOf (existing), "kept");

    const auto folder = scratch.here.getChildFile ("folder.tvs");
    folder.createDirectory();
    EXPECT_FALSE (platform::createNewFile (folder));
    EXPECT_TRUE (folder.isDirectory());

    // The parent folder "missing" is never made, so the call gives false instead of creating
    // folders on the way.
    EXPECT_FALSE (platform::createNewFile (scratch.here.getChildFile ("missing/inside.tvs")));

    // Skipping here still keeps the results of the expectations that ran above.
    if (const auto reason = testsupport::whyFileLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    // A link whose target is missing is still a name that exists, and is never followed.
    const auto target = scratch.elsewhere.getChildFile ("target.tvs");
    const auto dangling = scratch.here.getChildFile ("dangling.tvs");
    ASSERT_TRUE (testsupport::makeFileLink (target, dangling));
    EXPECT_FALSE (platform::createNewFile (dangling));
    // The link's target stays absent, which shows the call did not create the file through the
    // link.
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (dangling.isSymbolicLink());
}

TEST (PlatformFiles, ReplacingANameReplacesWhatHadItAndNeverWritesThroughALink)
{
    FilesScratch scratch;

    const auto fresh = scratch.here.getChildFile ("fresh.tvs");
    // The length, 3, is the byte count of "new"; no terminating zero is written.
    EXPECT_TRUE (platform::replaceFileWithData (fresh, "new", 3));
    EXPECT_EQ (contentOf (fresh), "new");

    const auto existing = scratch.here.getChildFile ("existing.tvs");
    existing.replaceWithText ("a much longer old content");
    // The old content is longer than "new", so reading back exactly "new" shows the old tail is
    // cut off.
    EXPECT_TRUE (platform::replaceFileWithData (existing, "new", 3));
    EXPECT_EQ (contentOf (existing), "new");

    // A zero length with an empty buffer still leaves a file of that name.
    EXPECT_TRUE (platform::replaceFileWithData (scratch.here.getChildFile ("empty.tvs"), "", 0));
    EXPECT_TRUE (scratch.here.getChildFile ("empty.tvs").existsAsFile());

    // A folder of that name keeps what it holds, and the name stays a folder.
    const auto folder = scratch.here.getChildFile ("folder.tvs");
    folder.getChildFile ("inside.tvp").create();
    EXPECT_FALSE (platform::replaceFileWithData (folder, "new", 3));
    EXPECT_TRUE (folder.getChildFile ("inside.tvp").existsAsFile());

    EXPECT_FALSE (platform::replaceFileWithData (scratch.here.getChildFile ("missing/inside.tvs"), "new", 3));
    // Only the four names made above may be present; any extra entry would be a temporary file the
    // replacement left behind.
    EXPECT_EQ (scratch.namesHere(), juce::StringArray ({ "empty.tvs", "existing.tvs", "folder.tvs", "fresh.tvs" }))
        << "no temporary file is left behind";

    if (const auto reason = testsupport::whyFileLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    struct LinkCase
    {
        const char* name;
        bool targetExists;
    };
    // One link points at nothing and one points at a real file, so both kinds of link are covered.
    for (const auto& linkCase : { LinkCase { "dangling.tvs", false }, LinkCase { "linked.tvs", true } })
    {
        // The trace labels any failure inside the loop with the case's name.
        SCOPED_TRACE (linkCase.name);
        const auto target = scratch.elsewhere.getChildFile (linkCase.name);
        if (linkCase.targetExists)
            target.replaceWithText ("the target's own");

        const auto link = scratch.here.getChildFile (linkCase.name);
        ASSERT_TRUE (testsupport::makeFileLink (target, link));
        EXPECT_TRUE (platform::replaceFileWithData (link, "new", 3));

        // The name is now a regular file, so the link itself was replaced rather than written
        // through.
        EXPECT_FALSE (link.isSymbolicLink());
        EXPECT_EQ (contentOf (link), "new");
        // The target neither appears nor disappears: the dangling case's target is still missing,
        // and the real target is still there.
        EXPECT_EQ (target.exists(), linkCase.targetExists);
        if (linkCase.targetExists)
        {
            EXPECT_EQ (contentOf (target), "the target's own");
        }
    }
}

#if ! JUCE_WINDOWS
namespace
{
/** The documents lookup's inputs in the temporary home, set per case and put back afterwards:
    XDG_DOCUMENTS_DIR is cleared (the test program sets it), XDG_CONFIG_HOME is as the case
    gives it, and the folders and user dirs files the case makes go again. */
struct UserDirsScratch
{
    // Members are initialised before this body runs, so the saved values below are read before
    // clear() empties the variables.
    UserDirsScratch() { clear(); }

    // Restoring after clear() gives the test program back the environment it had before this
    // scratch existed.
    ~UserDirsScratch()
    {
        clear();
        testsupport::setEnvironmentVariable ("XDG_DOCUMENTS_DIR", savedDocuments);
        testsupport::setEnvironmentVariable ("XDG_CONFIG_HOME", savedConfigHome);
    }

    // Setting each variable to an empty string is what this scratch treats as "none" for the
    // lookup's inputs.
    void clear()
    {
        testsupport::setEnvironmentVariable ("XDG_DOCUMENTS_DIR", {});
        testsupport::setEnvironmentVariable ("XDG_CONFIG_HOME", {});
        for (const auto& name : { ".config", "OtherConfig", "Papers", "Letters" })
            home.getChildFile (name).deleteRecursively();
    }

    // The lookup runs again on each call, so it sees the environment and files as they are at that
    // moment.
    std::string documentsFound() const { return platform::getAllUsersDocumentsPath().toStdString(); }

    std::string inHome (const char* name) const { return home.getChildFile (name).getFullPathName().toStdString(); }

    const juce::File home = testsupport::homeFolder();
    // The default place of the user dirs file is used when XDG_CONFIG_HOME is empty; the FIFO test
    // puts its FIFO at this path.
    const juce::File defaultUserDirs = home.getChildFile (".config/user-dirs.dirs");
    const juce::String savedDocuments = juce::SystemStats::getEnvironmentVariable ("XDG_DOCUMENTS_DIR", {});
    const juce::String savedConfigHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
};
} // namespace

TEST (PlatformFiles, TheDocumentsFolderIsTheEnvironmentsThenTheUserDirsFilesThenTheHomes)
{
    const auto home = testsupport::homeFolder();
    const auto papersLine = juce::String ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The padding is 5000 lines of 17 characters, about 85000 characters, after the Papers line;
    // expecting Documents shows a file this large is not used at all.
    const auto padding = juce::String::repeatedString ("# a long comment\n", 5000); // beyond the bound

    struct Case
    {
        const char* name;
        juce::String environment;   // XDG_DOCUMENTS_DIR, or none
        juce::String configHome;    // XDG_CONFIG_HOME, or none (~/.config)
        juce::String userDirsText;  // the file in the config folder, or none
        const char* expected;       // relative to the home
    };
    // The folder "Missing" is never created, so every case naming it must fall through to the next
    // source.
    const Case cases[] = {
        { "no file", {}, {}, {}, "Documents" },
        { "the file's folder", {}, {}, "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + papersLine, "Papers" },
        { "an absolute path, unquoted", {}, {}, "XDG_DOCUMENTS_DIR=" + home.getChildFile ("Letters").getFullPathName() + "\n", "Letters" },
        { "a folder that does not exist", {}, {}, "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", "Documents" },
        { "a line commented out", {}, {}, "# " + papersLine, "Documents" },
        { "a file beyond the bound", {}, {}, papersLine + padding, "Documents" },
        { "the config folder of XDG_CONFIG_HOME", {}, home.getChildFile ("OtherConfig").getFullPathName(), papersLine, "Papers" },
        { "the environment before the file", home.getChildFile ("Letters").getFullPathName(), {}, papersLine, "Letters" },
        { "an environment naming no folder", home.getChildFile ("Missing").getFullPathName(), {}, papersLine, "Papers" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // The scratch is built inside the loop, so its destructor clears and restores everything
        // at the end of each case.
        UserDirsScratch scratch;
        // Papers and Letters exist in every case, so a result of Documents means the source naming
        // them was rejected, not that the folder was absent.
        home.getChildFile ("Papers").createDirectory();
        home.getChildFile ("Letters").createDirectory();
        testsupport::setEnvironmentVariable ("XDG_DOCUMENTS_DIR", testCase.environment);
        testsupport::setEnvironmentVariable ("XDG_CONFIG_HOME", testCase.configHome);
        // An empty text means no user dirs file is written for that case.
        if (testCase.userDirsText.isNotEmpty())
        {
            const auto configFolder = testCase.configHome.isNotEmpty() ? juce::File (testCase.configHome) : home.getChildFile (".config");
            // The default place names another folder: only the one XDG_CONFIG_HOME names counts.
            if (testCase.configHome.isNotEmpty())
                ASSERT_TRUE (scratch.defaultUserDirs.create() && scratch.defaultUserDirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Letters\"\n"));
            const auto userDirs = configFolder.getChildFile ("user-dirs.dirs");
            // create() also makes the missing config folder, so the file can be written in a
            // folder that did not exist before.
            ASSERT_TRUE (userDirs.create() && userDirs.replaceWithText (testCase.userDirsText));
        }

        // The comparison is of full path strings, so the lookup must return the path exactly as
        // the home child gives it.
        EXPECT_EQ (scratch.documentsFound(), scratch.inHome (testCase.expected));
    }

    // By now the last scratch has restored both variables, so the lookup returns the tests' own
    // documents folder again.
    EXPECT_EQ (platform::getAllUsersDocumentsPath().toStdString(), testsupport::documentsFolder().getFullPathName().toStdString())
        << "the tests' own documents folder is back";
}

TEST (PlatformFiles, AFifoInPlaceOfTheUserDirsFileIsNeverOpened)
{
    // Were the FIFO opened, the lookup would wait for a writer forever; the watched FIFO lets
    // such a reader go (and counts it), so the test ends either way.
    UserDirsScratch scratch;
    scratch.home.getChildFile ("Papers").createDirectory();
    // The FIFO names Papers, which exists, so a result of Papers would mean its content had been
    // read.
    const testsupport::WatchedFifo fifo (scratch.defaultUserDirs, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    ASSERT_TRUE (fifo.isMade());

    EXPECT_EQ (scratch.documentsFound(), scratch.inHome ("Documents"));
    // Zero readers shows the lookup never opened the FIFO, not merely that it ignored what it
    // read.
    EXPECT_EQ (fifo.readersSeen(), 0);
}
#endif
