#include <gtest/gtest.h>

#include "core/platform/RemovableOutput.h"
#include "support/TestEnvironment.h"

namespace
{
/** An emptied folder of the temporary home for the outputs. */
struct RemovableOutputFolder
{
    RemovableOutputFolder()
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }

    ~RemovableOutputFolder() { folder.deleteRecursively(); }

    const juce::File folder = testsupport::homeFolder().getChildFile ("RemovableOutput");
};
} // namespace

TEST (RemovableOutput, WritesFromTheStartAndGoesBackAsAWavWriterDoes)
{
    RemovableOutputFolder scratch;
    const auto file = scratch.folder.getChildFile (".out.wav");
    ASSERT_TRUE (file.replaceWithText ("what was there before, longer than what comes"));

    {
        const auto stream = platform::openRemovableOutput (file);
        ASSERT_NE (stream, nullptr);
        EXPECT_TRUE (stream->write ("abcdef", 6));
        EXPECT_EQ (stream->getPosition(), 6);
        // The WAV writer goes back to fill in the sizes in its header once the data is written.
        EXPECT_TRUE (stream->setPosition (1));
        EXPECT_TRUE (stream->write ("XY", 2));
        EXPECT_EQ (stream->getPosition(), 3);
    }

    EXPECT_EQ (file.loadFileAsString(), "aXYdef");
}

TEST (RemovableOutput, TheFileCanBeDeletedWhileItIsOpenAndIsGoneOnceClosed)
{
    // What a console handler does while the render thread writes: JUCE's FileOutputStream
    // shares reading only, so on Windows this deletion failed and the output stayed behind.
    RemovableOutputFolder scratch;
    const auto file = scratch.folder.getChildFile (".out.wav");

    auto stream = platform::openRemovableOutput (file);
    ASSERT_NE (stream, nullptr);
    EXPECT_TRUE (stream->write ("some audio", 10));
    EXPECT_TRUE (file.deleteFile());
    stream->write ("more", 4); // the writer may go on until the process ends; where it lands does not matter
    stream.reset();

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST (RemovableOutput, AFileThatCannotBeMadeGivesNoStream)
{
    RemovableOutputFolder scratch;
    EXPECT_EQ (platform::openRemovableOutput (scratch.folder.getChildFile ("missing").getChildFile ("out.wav")), nullptr);
}
