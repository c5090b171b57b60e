// The gui extension of the built Ondrel.clap: the editor embedded in an X11 window of the test
// host (under Xvfb), scaled by the host's factor, sized in physical pixels, painted through the
// message loop that the host's timers drive, hidden and destroyed again.

#include <gtest/gtest.h>

#include "OndrelClapFixture.h"
#include "X11TestWindow.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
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
        createWindowManagerAtoms();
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

TEST_F (OndrelClapGui, AnswersByThePlatformButNeedsTheHostsTimersToOpen)
{
    // Hosts ask which plug-ins have an editor through a stand-in host that offers nothing.
    ClapTestHost bare;
    bare.offerNothing();
    const auto* factory = module->factory();
    HostedPlugin lonely (bare, factory->create_plugin (factory, bare.clapHost(), pluginId));
    ASSERT_TRUE (lonely.isValid());
    ASSERT_NE (lonely.gui, nullptr);

    EXPECT_TRUE (lonely.gui->is_api_supported (lonely.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (lonely.gui->is_api_supported (lonely.get(), CLAP_WINDOW_API_X11, true));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (lonely.gui->get_preferred_api (lonely.get(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);

    // Without timers nothing would run the editor's message loop: create fails, cleanly.
    EXPECT_FALSE (lonely.gui->create (lonely.get(), CLAP_WINDOW_API_X11, false));
    std::uint32_t width = 0, height = 0;
    EXPECT_FALSE (lonely.gui->get_size (lonely.get(), &width, &height));
    lonely.gui->destroy (lonely.get());
    EXPECT_TRUE (bare.violations().empty()) << joined (bare.violations());
}

TEST_F (OndrelClapGui, AdjustedSizesFitInWhatTheHostOffered)
{
    // The editor's design size and limits: 950 x 669 at scales 0.5 to 2.
    constexpr double aspect = 950.0 / 669.0;

    struct Proposal
    {
        double hostScale;
        std::uint32_t width, height;
        bool fits;
    };

    const Proposal proposals[] {
        { 1.0, 950, 669, true },     { 1.0, 1000, 1000, true },   { 1.0, 3000, 900, true },   { 1.0, 900, 3000, true },
        { 1.0, 10000, 10000, true }, { 1.0, 475, 335, true },     { 1.0, 100, 100, false },   { 1.0, 2000, 300, false },
        { 2.0, 2099, 1445, true },   { 2.0, 1900, 1338, true },   { 2.0, 5000, 1500, true },  { 2.0, 1200, 5000, true },
        { 2.0, 20000, 20000, true }, { 2.0, 900, 660, false },    { 1.5, 1425, 1004, true },  { 1.25, 1001, 777, true },
    };

    ASSERT_TRUE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui().can_resize (plugin->get()));

    for (const auto& proposal : proposals)
    {
        SCOPED_TRACE (std::to_string (proposal.width) + " x " + std::to_string (proposal.height) + " at scale "
                      + std::to_string (proposal.hostScale));
        ASSERT_TRUE (gui().set_scale (plugin->get(), proposal.hostScale));

        auto width = proposal.width, height = proposal.height;
        ASSERT_EQ (gui().adjust_size (plugin->get(), &width, &height), proposal.fits);
        if (! proposal.fits)
            continue;

        EXPECT_LE (width, proposal.width);
        EXPECT_LE (height, proposal.height);
        // Rounding to whole pixels moves the aspect by at most a pixel of the height.
        EXPECT_NEAR (static_cast<double> (width) / height, aspect, aspect / height + 1.0e-9);

        const auto editorScale = width / proposal.hostScale / 950.0;
        EXPECT_GE (editorScale, 0.5 - 1.0e-9);
        EXPECT_LE (editorScale, 2.0 + 1.0e-9);

        // The closest: one side is filled to within a pixel of the editor, or it is at its largest.
        const auto pixel = std::ceil (proposal.hostScale) + 1.0;
        EXPECT_TRUE (proposal.width - width <= aspect * pixel || proposal.height - height <= pixel || editorScale > 2.0 - 1.0e-3)
            << width << " x " << height;

        // The host then sets the size it was given back, and the editor takes exactly that.
        ASSERT_TRUE (gui().set_size (plugin->get(), width, height));
        EXPECT_EQ (size(), std::make_pair (width, height));
    }

    gui().destroy (plugin->get());
}

TEST_F (OndrelClapGui, HostileScalesAndSizesKeepTheEditorWithinItsLimits)
{
    // The editor's smallest and largest sizes in its own pixels.
    constexpr std::uint32_t smallestWidth = 475, largestWidth = 1900, largestHeight = 1338;
    constexpr auto huge = std::numeric_limits<std::uint32_t>::max();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    ASSERT_TRUE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui().can_resize (plugin->get()));

    // A scale that would put the editor below its smallest size, or that no desktop has, is
    // refused, and the editor keeps the scale it had.
    ASSERT_TRUE (gui().set_scale (plugin->get(), 1.5));
    const auto before = size();
    for (const auto scale : { 0.0, -0.0, -1.0, nan, infinity, -infinity, 1.0e-300, std::numeric_limits<double>::denorm_min(), 0.5,
                              0.999, 4.001, 1.0e300, std::numeric_limits<double>::max() })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        EXPECT_FALSE (gui().set_scale (plugin->get(), scale));
        EXPECT_EQ (size(), before);
    }

    struct HostileSize
    {
        std::uint32_t width, height;
    };
    const HostileSize sizes[] {
        { 0, 0 },         { 1, 1 },        { 474, 333 },           { huge, huge },           { huge, 1 },
        { 1, huge },      { huge, 700 },   { 1u << 31, 1u << 31 }, { (1u << 31) - 1, 5000 }, { 2000, huge - 1 },
    };

    for (const auto scale : { 1.0, 2.5, 4.0 })
    {
        ASSERT_TRUE (gui().set_scale (plugin->get(), scale));
        const auto smallest = static_cast<std::uint32_t> (std::lround (smallestWidth * scale));
        const auto largest = std::make_pair (static_cast<std::uint32_t> (std::lround (largestWidth * scale)),
                                             static_cast<std::uint32_t> (std::lround (largestHeight * scale)));

        for (const auto& offered : sizes)
        {
            SCOPED_TRACE (std::to_string (offered.width) + " x " + std::to_string (offered.height) + " at scale "
                          + std::to_string (scale));
            const auto roomForTheLargest = offered.width >= largest.first && offered.height >= largest.second;

            // The closest usable size within the offer: the largest editor when the offer is
            // vast, nothing when even the smallest does not fit.
            auto width = offered.width, height = offered.height;
            if (gui().adjust_size (plugin->get(), &width, &height))
            {
                EXPECT_LE (width, offered.width);
                EXPECT_LE (height, offered.height);
                EXPECT_GE (width, smallest);
                if (roomForTheLargest)
                {
                    EXPECT_EQ (std::make_pair (width, height), largest);
                }
            }
            else
            {
                EXPECT_TRUE (offered.width < largest.first || offered.height < largest.second) << "refused a window with room for the largest";
            }

            // Whatever the host sets, the editor stays within its limits.
            ASSERT_TRUE (gui().set_size (plugin->get(), offered.width, offered.height));
            const auto [setWidth, setHeight] = size();
            EXPECT_GE (setWidth, smallest);
            EXPECT_LE (setWidth, largest.first);
            EXPECT_LE (setHeight, largest.second);
            if (roomForTheLargest)
            {
                EXPECT_EQ (std::make_pair (setWidth, setHeight), largest);
            }
        }
    }

    gui().destroy (plugin->get());
}

TEST_F (OndrelClapGui, EditorOutlivingTheHostsWindowGoesQuietly)
{
    // Both windows first: opening one installs the test windows' own error handler.
    X11TestWindow parent (1280, 1024), another (1280, 1024);
    ASSERT_TRUE (parent.isOpen());

    ASSERT_TRUE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, false));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.id();
    ASSERT_TRUE (gui().set_parent (plugin->get(), &window));
    ASSERT_TRUE (gui().show (plugin->get()));
    runHostLoop (host, plugin->get(), parent, 300);

    // A host whose handler would report or abort on every X error closes its window first,
    // goes on running its timers, then destroys the editor.
    const X11ErrorCounter errors;
    parent.destroy();
    for (int i = 0; i < 30; ++i)
    {
        host.runTimers (plugin->get());
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    gui().hide (plugin->get());
    gui().destroy (plugin->get());
    for (int i = 0; i < 10; ++i)
    {
        host.runTimers (plugin->get());
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_EQ (errors.count(), 0) << errors.describe();

    // And the next editor opens as ever.
    window.x11 = another.id();
    ASSERT_TRUE (gui().create (plugin->get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui().set_parent (plugin->get(), &window));
    ASSERT_TRUE (gui().show (plugin->get()));
    runHostLoop (host, plugin->get(), another, 100);
    EXPECT_EQ (another.children().size(), 1u);
    gui().destroy (plugin->get());
    EXPECT_EQ (errors.count(), 0) << errors.describe();
}
