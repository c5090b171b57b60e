// A CLAP state stream whose text is hostile: the layer reads it with the one parser, and takes it
// or refuses it as the table says; a refused state changes nothing.

#include <gtest/gtest.h>

#include "formats/clap/ClapStateStreams.h"
#include "support/HostileInput.h"
#include "support/InProcessClapPlugin.h"
#include "support/TestEnvironment.h"

TEST (ClapHostileState, EveryHostileTextIsRefusedOrTakenAsItsTableSays)
{
    testsupport::InProcessPlugin instance;
    ASSERT_NE (instance.processor, nullptr);
    auto& mix = *instance.processor->params.mix;

    const auto folder = testsupport::homeFolder().getChildFile ("clap-hostile");
    folder.createDirectory();
    const auto secretFile = folder.getChildFile ("secret.txt");
    secretFile.replaceWithText ("0.123");
    // The same cap on the state's text as the processor's own.
    constexpr size_t maxStateTextBytes = 1 << 20;

    for (const auto& hostile : testsupport::hostileTexts ("Ondrel_SETTINGS", "Mix", "0.123", secretFile, folder.getChildFile ("secret.fifo")))
    {
        const auto expectTaken = hostile.taken && hostile.bytes.getSize() <= maxStateTextBytes;
        SCOPED_TRACE (hostile.name + (expectTaken ? " (taken)" : " (refused)"));
        mix.setValueNotifyingHost (0.3f);

        const auto blob = testsupport::binaryStateOf (hostile.bytes);
        EXPECT_EQ (kestrin::clap::isCompleteStateBlob (blob, "Ondrel_SETTINGS"), expectTaken);

        const auto* bytes = static_cast<const std::uint8_t*> (blob.getData());
        clap_test::StreamIn stream (std::vector<std::uint8_t> (bytes, bytes + blob.getSize()));
        EXPECT_EQ (instance.plugin->loadState (stream), expectTaken);
        EXPECT_NEAR (mix.getValue(), expectTaken ? 0.123f : 0.3f, 1.0e-6f);
    }
}
