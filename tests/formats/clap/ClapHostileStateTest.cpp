// A CLAP state stream whose text is hostile: the layer's own check refuses it before the
// processor sees it, and nothing changes.

#include <gtest/gtest.h>

#include "formats/clap/ClapStateStreams.h"
#include "support/HostileInput.h"
#include "support/InProcessClapPlugin.h"
#include "support/TestEnvironment.h"

TEST (ClapHostileState, EveryHostileTextIsRefusedAndChangesNothing)
{
    testsupport::InProcessPlugin instance;
    ASSERT_NE (instance.processor, nullptr);
    auto& mix = *instance.processor->params.mix;
    mix.setValueNotifyingHost (0.3f);

    const auto folder = testsupport::homeFolder().getChildFile ("clap-hostile");
    folder.createDirectory();
    const auto secretFile = folder.getChildFile ("secret.txt");
    secretFile.replaceWithText ("0.123");

    for (const auto& hostile : testsupport::hostileTexts ("Ondrel_SETTINGS", "Mix", "0.123", secretFile, folder.getChildFile ("secret.fifo")))
    {
        SCOPED_TRACE (hostile.name);
        const auto blob = testsupport::binaryStateOf (hostile.text);
        EXPECT_FALSE (kestrin::clap::isCompleteStateBlob (blob, "Ondrel_SETTINGS"));

        const auto* bytes = static_cast<const std::uint8_t*> (blob.getData());
        clap_test::StreamIn stream (std::vector<std::uint8_t> (bytes, bytes + blob.getSize()));
        EXPECT_FALSE (instance.plugin->loadState (stream));
        EXPECT_NEAR (mix.getValue(), 0.3f, 1.0e-6f);
    }
}
