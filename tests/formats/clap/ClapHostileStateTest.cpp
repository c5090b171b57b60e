// A CLAP state stream whose text is hostile: the layer reads it with the one parser, and takes it
// or refuses it as the table says; a refused state changes nothing.

#include <gtest/gtest.h>

#include "core/StateLimits.h"
#include "support/HostileInput.h"
#include "support/InProcessClapPlugin.h"
#include "support/LargestStates.h"
#include "support/TestEnvironment.h"

// For both spellings of the tag, each hostile text is wrapped in a binary state and loaded. The
// load's answer must match the table, and Mix must move only on a taken load.
TEST (ClapHostileState, EveryHostileTextIsRefusedOrTakenAsItsTableSays)
{
    testsupport::InProcessPlugin instance;
    ASSERT_NE (instance.processor, nullptr);
    auto& mix = *instance.processor->params.mix;

    const auto folder = testsupport::homeFolder().getChildFile ("clap-hostile");
    folder.createDirectory();
    const auto secretFile = folder.getChildFile ("secret.txt");
    // The file holds the same text as the wanted Mix value, so Mix reading 0.123 after a refused
    // load would show the file's contents reached the state.
    secretFile.replaceWithText ("0.123");

    // The state's tag is taken in any letter case.
    for (const auto* tag : { "Ondrel_SETTINGS", "ONDREL_settings" })
    {
        for (const auto& hostile : testsupport::hostileTexts (tag, "Mix", "0.123", secretFile, folder.getChildFile ("secret.fifo")))
        {
            // A text the table marks as taken is still expected to be refused when it is larger
            // than maxStateTextBytes.
            const auto expectTaken = hostile.taken && hostile.bytes.getSize() <= stateLimits::maxStateTextBytes;
            SCOPED_TRACE (juce::String (tag) + ": " + hostile.name + (expectTaken ? " (taken)" : " (refused)"));
            // Mix is reset before every load so that a refused load shows as 0.3 and not as a
            // value left by the previous case.
            mix.setValueNotifyingHost (0.3f);

            const auto blob = testsupport::binaryStateOf (hostile.bytes);
            const auto* bytes = static_cast<const std::uint8_t*> (blob.getData());
            clap_test::StreamIn stream (std::vector<std::uint8_t> (bytes, bytes + blob.getSize()));
            EXPECT_EQ (instance.plugin->loadState (stream), expectTaken);
            EXPECT_NEAR (mix.getValue(), expectTaken ? 0.123f : 0.3f, 1.0e-6f);
        }
    }
}

// Each largest accepted state is loaded into a fresh instance and saved, and that save is loaded
// into a second fresh instance. The second must match the first in every value, preset name, lock
// text and oversampling factor, and the save must stay within the worst-case size.
TEST (ClapHostileState, TheLargestStatesTakenComeBackFromTheirOwnSave)
{
    for (const auto& large : testsupport::largestStatesTaken())
    {
        SCOPED_TRACE (large.name);
        // New instances on every pass keep earlier states from carrying over.
        testsupport::InProcessPlugin first, second;
        ASSERT_NE (first.processor, nullptr);
        ASSERT_NE (second.processor, nullptr);

        const auto* bytes = static_cast<const std::uint8_t*> (large.blob.getData());
        clap_test::StreamIn stream (std::vector<std::uint8_t> (bytes, bytes + large.blob.getSize()));
        ASSERT_TRUE (first.plugin->loadState (stream));

        const auto saved = first.plugin->saveState();
        EXPECT_LE (saved.size(), stateLimits::worstSave::stateBytes);

        clap_test::StreamIn again (saved);
        EXPECT_TRUE (second.plugin->loadState (again));
        EXPECT_EQ (second.plugin->allValues(), first.plugin->allValues());
        EXPECT_EQ (second.processor->getPresetName(), first.processor->getPresetName());
        EXPECT_EQ (second.processor->getLockText(), first.processor->getLockText());
        EXPECT_EQ (second.processor->getOversamplingFactor(), first.processor->getOversamplingFactor());
    }
}
