// The editor through the CLAP layer in-process: when the editor resizes itself (its corner, a
// double click on it) the host is asked in physical pixels, and a host that refuses gets the
// editor back at the size its window has. The host's own resizes and scale ask nothing.

#include <gtest/gtest.h>

#include "support/InProcessClapPlugin.h"

using testsupport::InProcessPlugin;

TEST (ClapEditorFrame, TheEditorsOwnResizeAsksTheHostInPhysicalPixels)
{
    InProcessPlugin instance;
    ASSERT_NE (instance.plugin->gui, nullptr);
    const auto& gui = *instance.plugin->gui;
    const auto* plugin = instance.plugin->get();

    ASSERT_TRUE (gui.create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui.set_scale (plugin, 1.5));
    auto* editor = instance.processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (instance.host.resizeRequests.empty());

    editor->setSize (760, 536);
    ASSERT_EQ (instance.host.resizeRequests.size(), 1u);
    EXPECT_EQ (instance.host.resizeRequests.back(), std::make_pair (1140u, 804u));

    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui.get_size (plugin, &width, &height));
    EXPECT_EQ (std::make_pair (width, height), std::make_pair (1140u, 804u));

    // Refused: the editor keeps the size the host's window has.
    instance.host.acceptsResizes = false;
    editor->setSize (950, 669);
    EXPECT_EQ (instance.host.resizeRequests.size(), 2u);
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 536);

    // The host's own resize is no request.
    instance.host.acceptsResizes = true;
    std::uint32_t wanted = 1425, wantedHeight = 1004;
    ASSERT_TRUE (gui.adjust_size (plugin, &wanted, &wantedHeight));
    ASSERT_TRUE (gui.set_size (plugin, wanted, wantedHeight));
    EXPECT_EQ (instance.host.resizeRequests.size(), 2u);
    EXPECT_EQ (editor->getWidth(), 950);

    gui.destroy (plugin);
    EXPECT_EQ (instance.processor->getActiveEditor(), nullptr);
}
