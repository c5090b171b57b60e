#include <gtest/gtest.h>

#include "core/platform/Platform.h"
#include "support/SystemCalls.h"
#include "support/TestEnvironment.h"

namespace
{
/** A folder of the temporary home, emptied, with a second one beside it for link targets. */
struct FilesScratch
{
    FilesScratch()
    {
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
        for (const auto& entry : juce::RangedDirectoryIterator (here, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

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
    EXPECT_EQ (fresh.getSize(), 0);

    const auto existing = scratch.here.getChildFile ("existing.tvs");
    existing.replaceWithText ("kept");
    EXPECT_FALSE (platform::createNewFile (existing));
    EXPECT_EQ (contentOf (existing), "kept");

    const auto folder = scratch.here.getChildFile ("folder.tvs");
    folder.createDirectory();
    EXPECT_FALSE (platform::createNewFile (folder));
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_FALSE (platform::createNewFile (scratch.here.getChildFile ("missing/inside.tvs")));

    if (const auto reason = testsupport::whyFileLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    // A link whose target is missing is still a name that exists, and is never followed.
    const auto target = scratch.elsewhere.getChildFile ("target.tvs");
    const auto dangling = scratch.here.getChildFile ("dangling.tvs");
    ASSERT_TRUE (testsupport::makeFileLink (target, dangling));
    EXPECT_FALSE (platform::createNewFile (dangling));
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (dangling.isSymbolicLink());
}

TEST (PlatformFiles, ReplacingANameReplacesWhatHadItAndNeverWritesThroughALink)
{
    FilesScratch scratch;

    const auto fresh = scratch.here.getChildFile ("fresh.tvs");
    EXPECT_TRUE (platform::replaceFileWithData (fresh, "new", 3));
    EXPECT_EQ (contentOf (fresh), "new");

    const auto existing = scratch.here.getChildFile ("existing.tvs");
    existing.replaceWithText ("a much longer old content");
    EXPECT_TRUE (platform::replaceFileWithData (existing, "new", 3));
    EXPECT_EQ (contentOf (existing), "new");

    EXPECT_TRUE (platform::replaceFileWithData (scratch.here.getChildFile ("empty.tvs"), "", 0));
    EXPECT_TRUE (scratch.here.getChildFile ("empty.tvs").existsAsFile());

    // A folder of that name keeps what it holds, and the name stays a folder.
    const auto folder = scratch.here.getChildFile ("folder.tvs");
    folder.getChildFile ("inside.tvp").create();
    EXPECT_FALSE (platform::replaceFileWithData (folder, "new", 3));
    EXPECT_TRUE (folder.getChildFile ("inside.tvp").existsAsFile());

    EXPECT_FALSE (platform::replaceFileWithData (scratch.here.getChildFile ("missing/inside.tvs"), "new", 3));
    EXPECT_EQ (scratch.namesHere(), juce::StringArray ({ "empty.tvs", "existing.tvs", "folder.tvs", "fresh.tvs" }))
        << "no temporary file is left behind";

    if (const auto reason = testsupport::whyFileLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    struct LinkCase
    {
        const char* name;
        bool targetExists;
    };
    for (const auto& linkCase : { LinkCase { "dangling.tvs", false }, LinkCase { "linked.tvs", true } })
    {
        SCOPED_TRACE (linkCase.name);
        const auto target = scratch.elsewhere.getChildFile (linkCase.name);
        if (linkCase.targetExists)
            target.replaceWithText ("the target's own");

        const auto link = scratch.here.getChildFile (linkCase.name);
        ASSERT_TRUE (testsupport::makeFileLink (target, link));
        EXPECT_TRUE (platform::replaceFileWithData (link, "new", 3));

        EXPECT_FALSE (link.isSymbolicLink());
        EXPECT_EQ (contentOf (link), "new");
        EXPECT_EQ (target.exists(), linkCase.targetExists);
        if (linkCase.targetExists)
        {
            EXPECT_EQ (contentOf (target), "the target's own");
        }
    }
}
