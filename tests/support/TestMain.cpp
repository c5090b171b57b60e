// Every test process runs with a fresh temporary home folder, and every test starts with an
// emptied maker folder and the news check switched off in the global settings. On Linux the
// documents folder lies inside that home, so no test reads or writes a real one; on Windows the tests run only under Wine, in a throwaway prefix.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

#include "core/OndrelProcessor.h"
#include "dsp/LoopLibrary.h"
#include "support/BareXServer.h"
#include "support/TestEnvironment.h"

namespace
{
/** Before every test, whichever ran before it in this process: the settings and presets are
    files in the maker folder, which every processor, editor and settings store reads afresh,
    so emptying the folder gives each test the defaults. */
class FreshMakerFolderForEachTest final : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override
    {
        if (! testsupport::resetMakerFolder())
            ADD_FAILURE() << "the maker folder " << testsupport::makerFolder().getFullPathName()
                          << " could not be emptied and set up afresh before the test";
    }
};

/** The loops every processor plays, decoded, and kept for the whole run. The process decodes
    them once, in the background, and a player starts its loop at a random point (from the
    fixed seed) only when the loop is decoded by its prepare: without this, what a test renders
    would depend on how far the decoding had come. A processor made here requests every loop
    it plays; holding the library keeps them decoded after it has gone. */
std::shared_ptr<kestrin::LoopLibrary> decodeEveryLoopAProcessorPlays()
{
    auto library = kestrin::LoopLibrary::getInstance();
    {
        const OndrelProcessor processor;
    }
    if (! library->waitUntilDecoded (60000))
        std::cerr << "The processor's loops were not decoded within a minute.\n";
    return library;
}
} // namespace

int main (int argc, char** argv)
{
#if JUCE_WINDOWS
    // The first line, written before anything else runs: Wine's launcher tells by it that a
    // program that wrote nothing never started.
    std::cout << "Ondrel tests: started" << std::endl;
#endif
    testing::InitGoogleTest (&argc, argv);
    if (testsupport::isRealWindows())
    {
        std::cerr << "These tests write into the all-users Documents folder; run them under Wine with a "
                     "throwaway prefix (scripts/windows.sh), not on a real Windows machine.\n";
        return 1;
    }

    testsupport::useFreshHomeFolder();
#if JUCE_LINUX
    testsupport::prepareBareXServer();
#endif
    juce::ScopedJuceInitialiser_GUI juce;
    const auto decodedLoops = decodeEveryLoopAProcessorPlays();
    testing::UnitTest::GetInstance()->listeners().Append (new FreshMakerFolderForEachTest());
    const auto result = RUN_ALL_TESTS();
    testsupport::removeHomeFolder();
    return result;
}
