// Every test process runs with a fresh temporary home folder and with the news check switched
// off in the global settings. On Linux the documents folder lies inside that home, so no test
// reads or writes a real one; on Windows the tests run only under Wine, in a throwaway prefix.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

#include "support/BareXServer.h"
#include "support/TestEnvironment.h"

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
    const auto result = RUN_ALL_TESTS();
    testsupport::removeHomeFolder();
    return result;
}
