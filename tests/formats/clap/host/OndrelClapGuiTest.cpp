// The gui extension of the built Ondrel.clap: the editor embedded in an X11 window of the test
// host (under Xvfb), scaled by the host's factor, sized in physical pixels, painted through the
// message loop that the host's timers drive, hidden and destroyed again.

#include <gtest/gtest.h>

#include "OndrelClapFixture.h"
#include "X11TestWindow.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

using namespace clap_test;

namespace
{
/** As a host's event loop: its timers fire for a while, the X server keeps up. */
void runHostLoop (ClapTestHost& host, const clap_plugin_t* plugin, const X11TestWindow& window, int milliseconds)
{
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
    {
        host.runTimers (plugin);
        window.sync();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

std::size_t distinctColours (const std::vector<std::uint8_t>& rgb)
{
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.insert (static_cast<std::uint32_t> (rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
    return colours.size();
}

class OndrelClapGui : public OndrelClap
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        OndrelClap::SetUp();
        ASSERT_NE (plugin->gui, nullptr);
    }

    const clap_plugin_gui_t& gui() const { return *plugin->gui; }

    std::pair<std::uint32_t, std::uint32_t> size() const
    {
        std::uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui().get_size (plugin->get(), &width, &height));
        return { width, height };
    }
};
} // namespace

TEST_F (OndrelClapGui, OffersAnEmbeddedX11Window)
{
    EXPECT_TRUE (gui().is_api_supported (plugin->get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui().is_api_supported (plugin->get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui().is_api_supported (plugin->get(), CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui().is_api_supported (plugin->get(), CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE (gui().is_api_supported (plugin->get(), nullptr, false));

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui().get_preferred_api (plugin->get(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    EXPECT_FALSE (gui().create (plugin->get(), CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, true));
}

TEST_F (OndrelClapGui, EmbedsScalesPaintsAndGoesAway)
{
    X11TestWindow parent (1280, 1024);
    ASSERT_TRUE (parent.isOpen());

    ASSERT_TRUE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui().set_scale (plugin->get(), 1.0));
    const auto [width, height] = size();
    ASSERT_GT (width, 100u);
    ASSERT_GT (height, 100u);

    // Physical pixels follow the host's scale.
    ASSERT_TRUE (gui().set_scale (plugin->get(), 1.5));
    EXPECT_NEAR (size().first, width * 1.5, 1.0);
    EXPECT_NEAR (size().second, height * 1.5, 1.0);
    EXPECT_FALSE (gui().set_scale (plugin->get(), 0.0));
    ASSERT_TRUE (gui().set_scale (plugin->get(), 1.0));
    EXPECT_EQ (size(), std::make_pair (width, height));

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.id();
    ASSERT_TRUE (gui().set_parent (plugin->get(), &window));
    ASSERT_TRUE (gui().show (plugin->get()));
    runHostLoop (host, plugin->get(), parent, 500);

    const auto children = parent.children();
    ASSERT_EQ (children.size(), 1u);
    const auto editorWindow = children.front();
    EXPECT_TRUE (parent.isMapped (editorWindow));
    EXPECT_EQ (parent.sizeOf (editorWindow), std::make_pair (static_cast<int> (width), static_cast<int> (height)));

    // Painting runs through JUCE's message loop, which only the host's timers drive here: a
    // painted window shows that loop is running. A loaded machine may take a while to paint.
    int capturedWidth = 0, capturedHeight = 0;
    auto pixels = parent.capture (editorWindow, capturedWidth, capturedHeight);
    for (int waited = 0; distinctColours (pixels) <= 8u && waited < 10000; waited += 100)
    {
        runHostLoop (host, plugin->get(), parent, 100);
        pixels = parent.capture (editorWindow, capturedWidth, capturedHeight);
    }
    ASSERT_FALSE (pixels.empty());
    EXPECT_GT (distinctColours (pixels), 8u);
    std::filesystem::create_directories (ONDREL_SCREENSHOT_DIR);
    EXPECT_TRUE (writePng (std::string (ONDREL_SCREENSHOT_DIR) + "/clap-editor.png", pixels, capturedWidth, capturedHeight));

    ASSERT_TRUE (gui().hide (plugin->get()));
    runHostLoop (host, plugin->get(), parent, 100);
    EXPECT_FALSE (parent.isMapped (editorWindow));

    gui().destroy (plugin->get());
    runHostLoop (host, plugin->get(), parent, 100);
    EXPECT_TRUE (parent.children().empty());

    // And again: a host opens the editor many times in a session.
    ASSERT_TRUE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui().set_parent (plugin->get(), &window));
    ASSERT_TRUE (gui().show (plugin->get()));
    runHostLoop (host, plugin->get(), parent, 100);
    EXPECT_EQ (parent.children().size(), 1u);
    gui().destroy (plugin->get());
}

TEST_F (OndrelClapGui, HostResizesWithinTheEditorsLimits)
{
    ASSERT_TRUE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui().set_scale (plugin->get(), 1.0));

    if (! gui().can_resize (plugin->get()))
    {
        std::uint32_t width = 10, height = 10;
        EXPECT_FALSE (gui().set_size (plugin->get(), width, height));
        EXPECT_FALSE (gui().adjust_size (plugin->get(), &width, &height));
        gui().destroy (plugin->get());
        return;
    }

    const auto [width, height] = size();
    std::uint32_t wanted = width * 2, wantedHeight = height * 2;
    ASSERT_TRUE (gui().adjust_size (plugin->get(), &wanted, &wantedHeight));
    ASSERT_TRUE (gui().set_size (plugin->get(), wanted, wantedHeight));
    EXPECT_EQ (size(), std::make_pair (wanted, wantedHeight));

    clap_gui_resize_hints_t hints {};
    if (gui().get_resize_hints (plugin->get(), &hints) && hints.preserve_aspect_ratio)
    {
        EXPECT_NEAR (static_cast<double> (wanted) / wantedHeight, static_cast<double> (hints.aspect_ratio_width) / hints.aspect_ratio_height, 0.01);
    }

    // A host resize is no request of the plug-in's own.
    EXPECT_TRUE (host.resizeRequests.empty());
    gui().destroy (plugin->get());
}

TEST_F (OndrelClapGui, NeedsTheHostsTimersToRunItsMessageLoop)
{
    ClapTestHost timerless;
    timerless.offersTimerSupport = false;
    const auto* factory = module->factory();
    HostedPlugin lonely (timerless, factory->create_plugin (factory, timerless.clapHost(), pluginId));
    ASSERT_TRUE (lonely.isValid());
    ASSERT_NE (lonely.gui, nullptr);

    EXPECT_FALSE (lonely.gui->is_api_supported (lonely.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (lonely.gui->create (lonely.get(), CLAP_WINDOW_API_X11, false));
}
