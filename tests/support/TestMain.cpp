// Every test process runs with HOME pointing at a fresh temporary folder, so no test reads or
// writes a real Documents folder, and with the news check switched off in the global settings.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/BareXServer.h"
#include "support/TestEnvironment.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testsupport::useFreshHomeFolder();
    testsupport::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();
    testsupport::removeHomeFolder();
    return result;
}
