// The options menu: its items and ticks, what each item changes and where it is saved, the
// image adjustments with their overlay, the about panel, and the oversampling switch while
// another thread processes audio (also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "core/platform/SettingsStore.h"
#include "editor/DesktopHooks.h"
#include "editor/OptionsMenu.h"
#include "editor/ReelSpeed.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"

using testsupport::EditorFixture;
using Timer = OndrelPluginWindow::TimerId;

namespace
{
// Joins a submenu's title to an item's text in menu paths, e.g. "Global Settings > Animation".
// flatten builds paths with it and findItem splits them at it.
constexpr auto separator = " > ";

// One flattened menu entry, compared by value so that EXPECT_EQ on whole row vectors works, and
// printed by the operator below when a comparison fails.
struct MenuRow
{
    std::string path; // submenus end with " >"
    // For a submenu row, this is the tick on the submenu item itself, not on any of its children.
    bool ticked;
    bool operator== (const MenuRow& other) const { return path == other.path && ticked == other.ticked; }
};

// Prints the path, plus " [x]" when ticked, so a failed list comparison shows every row and its
// tick in readable form.
std::ostream& operator<< (std::ostream& stream, const MenuRow& row)
{
    return stream << row.path << (row.ticked ? " [x]" : "");
}

// Walks the menu depth first and appends one row per item, in menu order. A submenu's own row
// ("path >") comes just before its children, which carry the prefix "path > ". Rows go into one
// shared vector, so the recursion keeps a single overall order.
void flatten (const juce::PopupMenu& menu, const juce::String& prefix, std::vector<MenuRow>& rows)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators have no text, so they are listed as "prefix---" in their place. The expected
        // lists can then check where each separator sits, e.g. "Global Settings > Start / Stop >
        // ---".
        if (item.isSeparator)
        {
            rows.push_back ({ (prefix + "---").toStdString(), false });
            continue;
        }

        const auto path = prefix + item.text;
        if (item.subMenu != nullptr)
        {
            rows.push_back ({ (path + " >").toStdString(), item.isTicked });
            // The child prefix is this item's path plus the separator, so nesting depth only grows
            // the prefix.
            flatten (*item.subMenu, path + separator, rows);
        }
        else
        {
            rows.push_back ({ path.toStdString(), item.isTicked });
        }
    }
}

// Starts with an empty prefix, so top-level rows carry no leading separator, e.g. "Oversampling >"
// and "About".
std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    flatten (menu, {}, rows);
    return rows;
}

// Splits the path at its first separator into a head and the rest. For "Window Size > Big", the
// head is "Window Size" and the rest is "Big". With no separator, the whole path is the head and
// the rest is empty. It returns a pointer into the given menu, so the pointer is only usable while
// that menu lives.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& path)
{
    const auto first = path.upToFirstOccurrenceOf (separator, false, false);
    const auto rest = path.fromFirstOccurrenceOf (separator, false, false);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text != first)
            continue;
        // An empty rest means the head was the last path part, so this item is the answer whether
        // or not it has a submenu.
        if (rest.isEmpty())
            return &item;
        // The first same-named item that has a submenu decides the result. Its search result, even
        // nullptr, is returned without trying later siblings.
        if (item.subMenu != nullptr)
            return findItem (*item.subMenu, rest);
    }
    return nullptr;
}

/** Builds the menu as the Options button would, and runs the chosen item's action. */
void choose (OndrelPluginWindow& window, const juce::String& path)
{
    // Builds a new menu on every call, so the item reflects the current state. The item pointer
    // refers into this local menu and is used before the menu goes out of scope.
    const auto menu = kestrin::buildOptionsMenu (window);
    const auto* item = findItem (menu, path);
    // An ASSERT in a void helper ends only this helper. The failure is still recorded, but the
    // calling test carries on.
    ASSERT_NE (item, nullptr) << path;
    // Submenu headers and separators fail this check, so only real leaf items can be chosen.
    ASSERT_TRUE (item->isEnabled && item->itemID != 0 && item->action != nullptr) << path << " can be chosen";
    item->action();
}

// Reads the tick from a freshly built menu. A path that is not found gives false rather than a
// failure, so a wrong path reads the same as an unticked item.
bool isTicked (OndrelPluginWindow& window, const juce::String& path)
{
    const auto menu = kestrin::buildOptionsMenu (window);
    const auto* item = findItem (menu, path);
    return item != nullptr && item->isTicked;
}

/** Puts the real desktop back after a test that hooked its browser or menus. */
class OptionsMenu : public ::testing::Test
{
protected:
    // Runs after every test in the fixture. Tests that replace openInBrowser or showMenu use
    // lambdas capturing their own locals by reference, so the hooks must not outlive the test.
    void TearDown() override { kestrin::desktop::useRealDesktop(); }

    /** Reads the settings files as a new instance would. */
    bool globalSwitch (const char* key, bool fallback)
    {
        // A new store reads the global settings file itself, not the window's in-memory copy, so a
        // matching value shows the choice was written to disk.
        SettingsStore fresh;
        fresh.loadGlobal();
        return fresh.getGlobalBool (key, fallback);
    }
    double productValue (const char* key)
    {
        SettingsStore fresh;
        fresh.loadProduct();
        // The -99 fallback is far from the 0, 1 and scale values the tests expect, so a missing
        // key fails the comparison instead of passing by accident.
        return fresh.getProductDouble (key, -99.0);
    }

    // Used only for its product file path, to check that the echo-level items leave that file
    // unchanged.
    SettingsStore store;
};

bool waitForImages (OndrelPluginWindow& window)
{
    // The loading overlay stays visible while the images are rebuilt, so its hiding marks the end
    // of a rebuild. This returns false if the limit passes first, and callers ASSERT on it.
    return testsupport::runMessageLoopUntil ([&] { return ! window.loadingOverlay.isVisible(); }, 60000);
}

void writeScreenshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (ONDREL_SCREENSHOT_DIR);
    // ONDREL_SCREENSHOT_DIR comes from the build. The old file is deleted first because
    // juce::FileOutputStream appends to an existing file instead of replacing it.
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}
} // namespace

//==============================================================================
TEST_F (OptionsMenu, ItemsAndTicksFollowTheState)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    auto& processor = *fixture.processor;

    // Two states: the flags' defaults, and each flag the other way.
    struct State
    {
        bool clearOnPlayback, startStopOnOutput, tapeStart, tapeStop, animation, doppler, echoLevelPost;
        int oversampling;
        bool news, swapButtons, openGL;
        float brightness, contrast;
        double scale;
        const char* tickedBrightness;
        const char* tickedContrast;
    };
    const State states[] = {
        { true, false, true, true, true, true, false, 1, false, false, false, 0.0f, 0.0f, 1.0, "0%", "0%" },
        // 0.12 is no step: no brightness is ticked.
        { false, true, false, false, false, false, true, 8, true, true, true, 0.12f, -0.3f, 0.749, "", "-30%" },
    };

    for (const auto& state : states)
    {
        // States are told apart by address: the first entry holds the defaults, and every expected
        // tick is written as defaults or !defaults.
        const bool defaults = &state == &states[0];
        processor.setClearOnHostPlayback (state.clearOnPlayback);
        // Host Reset stays off in both states. Flipping Host Playback off therefore leaves neither
        // flag set, which ticks "Off".
        processor.setClearOnHostReset (false);
        processor.setStartStopOnOutput (state.startStopOnOutput);
        processor.setTapeStartEnabled (state.tapeStart);
        processor.setTapeStopEnabled (state.tapeStop);
        processor.setAnimationEnabled (state.animation);
        processor.setDoppler (state.doppler);
        processor.setEchoLevelPost (state.echoLevelPost);
        processor.setOversampling (state.oversampling);
        window.settings.loadGlobal();
        // The Notifications and OpenGL ticks come from the window's global settings rather than
        // the processor, so these keys are set in that store and saved.
        window.settings.setGlobalInt ("TV-pn1", state.news ? 1 : 0);
        window.settings.setGlobalInt ("TV-AccelerateGUI", state.openGL ? 1 : 0);
        window.settings.saveGlobal();
        processor.setSwapMouseButtons (state.swapButtons);
        processor.setBrightness (state.brightness);
        processor.setContrast (state.contrast);
        // 0.749 lies below the 0.99 lower bound of Standard, so the flipped state ticks "Small".
        // WindowSizeTicksNearTheSteps pins that bound down.
        processor.setUiScale (state.scale);

        std::vector<MenuRow> expected = {
            { "Global Settings >", false },
            { "Global Settings > Clear Buffer >", false },
            { "Global Settings > Clear Buffer > Off", ! defaults },
            { "Global Settings > Clear Buffer > Host Playback", defaults },
            { "Global Settings > Clear Buffer > Host Reset", false },
            { "Global Settings > Start / Stop >", false },
            { "Global Settings > Start / Stop > Wet Only", defaults },
            { "Global Settings > Start / Stop > ---", false },
            { "Global Settings > Start / Stop > Tape Start", defaults },
            { "Global Settings > Start / Stop > Tape Stop", defaults },
            { "Global Settings > Animation", defaults },
            { "Global Settings > Doppler (Echo)", defaults },
            { "Echo Level >", false },
            { "Echo Level > Pre Feedback", defaults },
            { "Echo Level > Post Feedback", ! defaults },
            { "Oversampling >", false },
            { "Oversampling > Off", defaults },
            { "Oversampling > 2x", false },
            { "Oversampling > 4x", false },
            { "Oversampling > 8x", ! defaults },
            { "Oversampling > 16x", false },
            { "---", false },
            { "Copy/Paste Preset >", false },
            { "Copy/Paste Preset > Copy to Clipboard", false },
            { "Copy/Paste Preset > Paste from Clipboard", false },
            { "---", false },
            { "Notifications", ! defaults },
            { "Swap Mouse Buttons", ! defaults },
            { "---", false },
            { "OpenGL Rendering", ! defaults },
            { "Image Adjustments >", false },
        };
        // Brightness and Contrast have the same 13 steps, from -30% to +30% in 5% steps. So the
        // expected rows are generated, and at most one step per submenu is ticked.
        for (const auto* submenu : { "Brightness", "Contrast" })
        {
            expected.push_back ({ std::string ("Image Adjustments > ") + submenu + " >", false });
            // In the flipped state, contrast -0.3 ticks "-30%". Brightness 0.12 falls between
            // "+10%" and "+15%", so its name matches no step and that submenu has no tick.
            const juce::String ticked = juce::String (submenu) == "Brightness" ? state.tickedBrightness : state.tickedContrast;
            for (const auto* step : { "-30%", "-25%", "-20%", "-15%", "-10%", "-5%", "0%", "+5%", "+10%", "+15%", "+20%", "+25%", "+30%" })
                expected.push_back ({ std::string ("Image Adjustments > ") + submenu + " > " + step, ticked == step });
        }
        const std::vector<MenuRow> tail = {
            { "Image Adjustments > ---", false },
            { "Image Adjustments > Reset", false },
            { "Window Size >", false },
            { "Window Size > Small", ! defaults },
            { "Window Size > Standard", defaults },
            { "Window Size > Big", false },
            { "---", false },
            { "Visit Website", false },
            { "About", false },
        };
        expected.insert (expected.end(), tail.begin(), tail.end());

        const auto menu = kestrin::buildOptionsMenu (window);
        // The streamed label tells which of the two states failed, since both use the same
        // expected shape.
        EXPECT_EQ (rowsOf (menu), expected) << (defaults ? "defaults" : "flipped");

        // Every item can be chosen and has an id of its own; only the first submenu has an icon.
        std::set<int> ids;
        // The second argument makes the iterator descend into submenus, so ids are checked for
        // uniqueness across the whole menu, not just one level.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_TRUE (item.isEnabled) << item.text;
            EXPECT_EQ (item.image != nullptr, item.text == "Global Settings") << item.text;
            if (item.subMenu == nullptr && ! item.isSeparator)
            {
                // set::insert returns false in .second for a repeated id, so any two leaf items
                // sharing an id fail here.
                EXPECT_TRUE (ids.insert (item.itemID).second && item.itemID != 0 && item.action != nullptr) << item.text;
            }
        }
        // The flipped state saves the OpenGL key as 1, yet only choosing the item attaches a
        // context. Building the menu must leave the window as it was.
        EXPECT_FALSE (window.isOpenGLAttached()) << "building the menu attaches nothing";
    }
}

TEST_F (OptionsMenu, WindowSizeTicksNearTheSteps)
{
    EditorFixture fixture;
    struct Case
    {
        double scale;
        const char* ticked;
    };
    // The cases pin the bounds: below 0.99 is Small, 0.99 through 1.01 is Standard, and above that
    // is Big. 712/950 ≈ 0.7495 and 1187/950 ≈ 1.2495 are the scales the Small and Big items set.
    const Case cases[] = { { 0.5, "Small" },    { 0.749, "Small" }, { 712.0 / 950.0, "Small" }, { 0.98999, "Small" },
                           { 0.99, "Standard" }, { 1.0, "Standard" }, { 1.01, "Standard" },       { 1.0101, "Big" },
                           { 1187.0 / 950.0, "Big" }, { 2.0, "Big" } };

    for (const auto& c : cases)
    {
        fixture.processor->setUiScale (c.scale);
        // Each size is checked for each case, so exactly one size is ticked and the other two are
        // not.
        for (const auto* size : { "Small", "Standard", "Big" })
            EXPECT_EQ (isTicked (fixture.window(), juce::String ("Window Size > ") + size), juce::String (size) == c.ticked)
                << c.scale << " " << size;
    }
}

TEST_F (OptionsMenu, EachFlagItemChangesItsFlagAndSavesIt)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    auto& processor = *fixture.processor;

    // Clear Buffer: exactly one or neither flag.
    processor.setClearOnHostPlayback (false);
    // Host Reset starts on, so choosing Host Playback must also switch Host Reset off; the two
    // exclude each other.
    processor.setClearOnHostReset (true);
    choose (window, "Global Settings > Clear Buffer > Host Playback");
    EXPECT_TRUE (processor.isClearOnHostPlayback() && ! processor.isClearOnHostReset());
    EXPECT_TRUE (isTicked (window, "Global Settings > Clear Buffer > Host Playback"));
    EXPECT_FALSE (isTicked (window, "Global Settings > Clear Buffer > Host Reset"));
    // productValue reads the product file afresh, so this checks the saved value, not only the
    // processor flag.
    EXPECT_EQ (productValue ("ClrOnStart"), 1.0);
    choose (window, "Global Settings > Clear Buffer > Host Reset");
    EXPECT_EQ (productValue ("ClrOnStart"), 0.0);
    EXPECT_EQ (productValue ("ClrOnReset"), 1.0);
    choose (window, "Global Settings > Clear Buffer > Off");
    EXPECT_FALSE (processor.isClearOnHostPlayback() || processor.isClearOnHostReset());
    EXPECT_EQ (productValue ("ClrOnReset"), 0.0);

    // The toggles: the processor's flag (the one the sound uses) and the product file.
    struct Toggle
    {
        const char* path;
        // A pointer to a const noexcept member function. It is called with .* on the processor, so
        // one loop covers every toggle.
        bool (OndrelProcessor::*isOn)() const noexcept;
        const char* key;
    };
    const Toggle toggles[] = {
        { "Global Settings > Start / Stop > Wet Only", &OndrelProcessor::isStartStopOnOutput, "TapeStopOnOutput" },
        { "Global Settings > Start / Stop > Tape Start", &OndrelProcessor::isTapeStartEnabled, "TapeStart" },
        { "Global Settings > Start / Stop > Tape Stop", &OndrelProcessor::isTapeStopEnabled, "TapeStop" },
        { "Global Settings > Animation", &OndrelProcessor::isAnimationEnabled, "Animation" },
        { "Global Settings > Doppler (Echo)", &OndrelProcessor::isDopplerOn, "EchoDoppler" },
    };
    for (const auto& toggle : toggles)
    {
        // Two rounds per toggle, on and then off (or the reverse). Each toggle ends where it
        // started, and both saved values, 1 and 0, get checked.
        for (int round = 0; round < 2; ++round)
        {
            const bool before = (processor.*toggle.isOn)();
            choose (window, toggle.path);
            const bool after = (processor.*toggle.isOn)();
            EXPECT_EQ (after, ! before) << toggle.path;
            EXPECT_EQ (productValue (toggle.key), after ? 1.0 : 0.0) << toggle.path;
        }
    }

    // "Wet Only" shows the negation of the stage after the mix.
    processor.setStartStopOnOutput (false);
    // The flag was set false just before, so choosing the item turns it on. The item then shows no
    // tick.
    choose (window, "Global Settings > Start / Stop > Wet Only");
    EXPECT_TRUE (processor.isStartStopOnOutput());
    EXPECT_FALSE (isTicked (window, "Global Settings > Start / Stop > Wet Only"));

    // Echo level: the echo's switch; it travels in the state, not the settings.
    const auto savedBefore = juce::File (store.getProductFile()).loadFileAsString();
    choose (window, "Echo Level > Post Feedback");
    EXPECT_TRUE (processor.isEchoLevelPost());
    // The state XML carries the setting as 0 or 1, and the attribute is read straight from it.
    EXPECT_EQ (processor.createStateXml().getIntAttribute ("EchoLevelPost"), 1);
    choose (window, "Echo Level > Pre Feedback");
    EXPECT_FALSE (processor.isEchoLevelPost());
    EXPECT_EQ (processor.createStateXml().getIntAttribute ("EchoLevelPost"), 0);
    EXPECT_EQ (juce::File (store.getProductFile()).loadFileAsString(), savedBefore);
}

TEST_F (OptionsMenu, AnimationStartsAndStopsTheReelTimers)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    // Animation is forced on first, so the first choice turns it off whatever setting was saved.
    fixture.processor->setAnimationEnabled (true);

    choose (window, "Global Settings > Animation");
    // Turning animation off must stop all three reel timers, not just the speed timer.
    for (auto id : { Timer::reelSpeedTimer, Timer::leftReelTimer, Timer::rightReelTimer })
        EXPECT_FALSE (window.isTimerRunning (id)) << id;

    choose (window, "Global Settings > Animation");
    // Turning animation back on restarts the speed timer at its after-toggle period and each reel
    // at its base interval from reelSpeed.
    EXPECT_EQ (window.getTimerInterval (Timer::reelSpeedTimer), OndrelPluginWindow::reelSpeedPeriodAfterToggleMs);
    EXPECT_EQ (window.getTimerInterval (Timer::leftReelTimer), reelSpeed::leftBaseMs);
    EXPECT_EQ (window.getTimerInterval (Timer::rightReelTimer), reelSpeed::rightBaseMs);
}

TEST_F (OptionsMenu, GlobalPreferencesAreSavedForEveryInstance)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    auto& processor = *fixture.processor;

    // News: each choice stores the opposite of the tick; a later check honours it.
    const auto newsBefore = globalSwitch ("TV-pn1", true);
    choose (window, "Notifications");
    EXPECT_EQ (globalSwitch ("TV-pn1", true), ! newsBefore);
    EXPECT_EQ (isTicked (window, "Notifications"), ! newsBefore);
    choose (window, "Notifications");
    EXPECT_EQ (globalSwitch ("TV-pn1", true), newsBefore);

    // Swapped buttons reach every control in the lists, and the next instance.
    ASSERT_FALSE (processor.isMouseSwapped());
    choose (window, "Swap Mouse Buttons");
    EXPECT_TRUE (processor.isMouseSwapped());
    EXPECT_TRUE (globalSwitch ("TV-SwapBtn", false));
    // Asserted non-empty so that the loop below cannot pass without checking any knob.
    ASSERT_FALSE (window.knobs.isEmpty());
    for (auto* knob : window.knobs)
        EXPECT_TRUE (knob->swapMouseButtons);
    for (auto* control : window.switches)
        EXPECT_TRUE (control->swapMouseButtons);
    // A temporary processor built here reads the saved global setting, which stands for a second
    // plugin instance.
    EXPECT_TRUE (OndrelProcessor().isMouseSwapped()) << "a new instance reads it";

    // OpenGL: attached at once; choosing it twice returns to the starting state.
    choose (window, "OpenGL Rendering");
    EXPECT_TRUE (processor.isGuiAccelerated());
    EXPECT_TRUE (window.isOpenGLAttached());
    // The fallbacks are chosen against the expected value: false when expecting true, and true
    // when expecting false. A missing key then fails the check.
    EXPECT_TRUE (globalSwitch ("TV-AccelerateGUI", false));
    EXPECT_TRUE (isTicked (window, "OpenGL Rendering"));
    choose (window, "OpenGL Rendering");
    EXPECT_FALSE (processor.isGuiAccelerated());
    EXPECT_FALSE (window.isOpenGLAttached());
    EXPECT_FALSE (globalSwitch ("TV-AccelerateGUI", true));
    // Turns swapping back off, both in the processor and in the global file, so later tests and
    // runs see unswapped buttons.
    choose (window, "Swap Mouse Buttons");
    EXPECT_FALSE (globalSwitch ("TV-SwapBtn", true));
}

TEST_F (OptionsMenu, WindowSizeResizesTheEditorAndSavesItsScale)
{
    EditorFixture fixture;
    struct Case
    {
        const char* item;
        int width, height;
    };
    // The cases run Small, Big, then Standard, so the editor ends at its standard 950×669 size.
    // The saved scale is width / 950, e.g. 712 / 950 ≈ 0.7495 for Small.
    const Case cases[] = { { "Small", 712, 501 }, { "Big", 1187, 836 }, { "Standard", 950, 669 } };

    for (const auto& c : cases)
    {
        choose (fixture.window(), juce::String ("Window Size > ") + c.item);
        EXPECT_EQ (fixture.editor->getWidth(), c.width) << c.item;
        EXPECT_EQ (fixture.editor->getHeight(), c.height) << c.item;
        // EXPECT_DOUBLE_EQ requires the scale to equal width / 950 within a few ULPs, for both the
        // processor's scale and the value in the product file.
        EXPECT_DOUBLE_EQ (fixture.processor->getUiScale(), c.width / 950.0) << c.item;
        EXPECT_DOUBLE_EQ (productValue ("GuiScaling"), c.width / 950.0) << c.item;
        EXPECT_TRUE (isTicked (fixture.window(), juce::String ("Window Size > ") + c.item)) << c.item;
    }
}

TEST_F (OptionsMenu, ClipboardCopiesAndPastesTheState)
{
    EditorFixture fixture;
    auto* mix = fixture.processor->params.mix;
    // The value is set through the test helper and then copied; only a "Mix" substring is checked
    // in the clipboard text.
    testsupport::setParameter (mix, 0.25f);
    choose (fixture.window(), "Copy/Paste Preset > Copy to Clipboard");
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("Mix"));

    // Mix is changed after copying, so the paste must bring back 0.25. The 1e-4 tolerance allows
    // for the state's round trip through text.
    testsupport::setParameter (mix, 0.75f);
    choose (fixture.window(), "Copy/Paste Preset > Paste from Clipboard");
    EXPECT_NEAR (mix->getValue(), 0.25f, 1.0e-4f);
}

TEST_F (OptionsMenu, WebPageAndAbout)
{
    EditorFixture fixture;
    auto& window = fixture.window();

    juce::Array<juce::URL> opened;
    // The hook records the URL instead of opening a browser. TearDown puts the real one back.
    kestrin::desktop::openInBrowser() = [&] (const juce::URL& url) { opened.add (url); };
    choose (window, "Visit Website");
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].toString (false).startsWith ("https://"));

    ASSERT_FALSE (window.aboutWindow.isVisible());
    choose (window, "About");
    EXPECT_TRUE (window.aboutWindow.isVisible());
    // The panel covers the whole window, which is why the press below, well away from its content,
    // still lands on the panel.
    EXPECT_EQ (window.aboutWindow.getBounds(), window.getLocalBounds());
    EXPECT_TRUE (window.reelsPaused()) << "the reels stand still behind the panel";
    // Waits for the panel's fade-in to reach full alpha, so the screenshot shows the finished
    // panel.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return window.aboutWindow.getAlpha() == 1.0f; }));
    writeScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "options-about.png");

    // A press outside the panel closes it.
    const juce::Point<float> outside (20.0f, 600.0f);
    const auto now = juce::Time::getCurrentTime();
    // A hand-made press: both the event component and the originator are the panel, with the left
    // button held and a click count of 1.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), outside, juce::ModifierKeys::leftButtonModifier,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &window.aboutWindow,
                                  &window.aboutWindow, now, outside, now, 1, false);
    // Checks that hit-testing really gives the panel at this point, so calling its mouseDown
    // directly matches what a real press would reach.
    ASSERT_EQ (window.getComponentAt (outside.toInt()), &window.aboutWindow) << "the panel's cover takes the press";
    window.aboutWindow.mouseDown (press);
    EXPECT_FALSE (window.aboutWindow.isVisible());
    EXPECT_FALSE (window.reelsPaused());
}

TEST_F (OptionsMenu, TheOptionsButtonShowsTheMenuUnderItself)
{
    EditorFixture fixture;
    auto& window = fixture.window();

    const juce::Component* target = nullptr;
    juce::PopupMenu shown;
    // Stands in for showing a popup: it copies the menu and its target component and ignores the
    // result callback, so nothing is displayed.
    kestrin::desktop::showMenu() = [&] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)>)
    {
        shown = menu;
        target = options.getTargetComponent();
    };
    ASSERT_TRUE (window.topBar.optionsButton.onClick != nullptr);
    window.topBar.optionsButton.onClick();
    // The menu's target is the Options button itself, so the menu opens beneath it.
    EXPECT_EQ (target, &window.topBar.optionsButton);

    // An item chosen after the editor closed finds no window and does nothing.
    const auto* about = findItem (shown, "About");
    ASSERT_NE (about, nullptr);
    // `shown` is a copy held by the test, so the About action outlives the editor. Running it
    // afterwards must return quietly.
    fixture.editor.reset();
    about->action();
}

TEST_F (OptionsMenu, BrightnessShowsTheOverlayThenBrighterImages)
{
    EditorFixture fixture;
    auto& window = fixture.window();
    // Waits first, so the "before" snapshot shows finished images and not the loading overlay.
    ASSERT_TRUE (waitForImages (window));
    const auto before = window.createComponentSnapshot (window.getLocalBounds());

    choose (window, "Image Adjustments > Brightness > +30%");
    EXPECT_FLOAT_EQ (fixture.processor->getBrightness(), 0.3f);
    // The saved double must equal 0.3f widened to double, i.e. it is stored from the float, not
    // from a separate double 0.3.
    EXPECT_DOUBLE_EQ (productValue ("Brightness"), 0.3f);
    // Just after the choice, the overlay is up and its timer is running, while the images are
    // still being rebuilt.
    EXPECT_TRUE (window.loadingOverlay.isVisible());
    EXPECT_TRUE (window.loadingOverlay.isTimerRunning());
    writeScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "options-brightness-loading.png");

    ASSERT_TRUE (waitForImages (window));
    const auto after = window.createComponentSnapshot (window.getLocalBounds());
    writeScreenshot (after, "options-brightness-plus30.png");
    EXPECT_TRUE (isTicked (window, "Image Adjustments > Brightness > +30%"));

    // Brighter across the panel, not just in one spot.
    int brighter = 0, darker = 0;
    // Samples a grid of 15 rows (y from 60 to 620) by 24 columns (x from 10 to 930), 360 points in
    // all. More than 100 must gain over 0.02 in brightness, and fewer than a tenth of that count
    // may lose over 0.02.
    for (int y = 60; y < 660; y += 40)
        for (int x = 10; x < 940; x += 40)
        {
            const auto change = after.getPixelAt (x, y).getBrightness() - before.getPixelAt (x, y).getBrightness();
            brighter += change > 0.02f ? 1 : 0;
            darker += change < -0.02f ? 1 : 0;
        }
    EXPECT_GT (brighter, 100);
    EXPECT_LT (darker, brighter / 10);

    // Reset puts both adjustments back (and the process-wide images with them).
    choose (window, "Image Adjustments > Reset");
    EXPECT_EQ (fixture.processor->getBrightness(), 0.0f);
    EXPECT_EQ (fixture.processor->getContrast(), 0.0f);
    // Waits for the rebuild at zero adjustment, so the shared images are back to normal before the
    // fixture is destroyed.
    ASSERT_TRUE (waitForImages (window));
}

//==============================================================================
namespace
{
/** Plays a sine through the processor on a thread of its own, as a host's audio thread does:
    under the callback lock, and silence while processing is suspended. Keeps the output. It
    plays the blocks the test allows and then waits for more, so that however slowly the test's
    own steps run on a loaded machine, the audio never runs out before the test is done. */
class AudioThread
{
public:
    // With 128 samples per block at 44100 Hz, one block is about 2.9 ms of audio.
    static constexpr int blockSize = 128;

    // The output holds maxBlocks × 128 samples per channel. prepareToPlay runs here, on the
    // constructing thread, before start() lets run() begin.
    AudioThread (OndrelProcessor& p, int maxBlocks) : processor (p), output (2, maxBlocks * blockSize)
    {
        processor.prepareToPlay (44100.0, blockSize);
    }

    // A std::thread destroyed while still joinable calls std::terminate, so the destructor stops
    // and joins the thread first.
    ~AudioThread() { stop(); }

    void start()
    {
        // Call this once. Assigning to a thread that is still joinable would call std::terminate.
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        // The loop sees running == false at its next check. join then waits for it, and stop() may
        // be called again harmlessly once the thread is joined.
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocksDone() const { return blocks.load(); }
    bool hasFinished() const { return finished.load(); }

    /** Lets the thread play this many blocks more; returns the count it may reach. */
    int allowMore (int count) { return allowed += count; }

    /** The largest change from one output sample to the next in the blocks [from, to). */
    float largestStep (int fromBlock, int toBlock) const
    {
        float largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = output.getReadPointer (channel);
            // Starts at sample max (1, from × 128), so sample i - 1 always exists. The step from
            // the previous block's last sample into fromBlock is included. For blocks [120, 240),
            // samples 15360 to 30719 are checked.
            for (int i = juce::jmax (1, fromBlock * blockSize); i < toBlock * blockSize; ++i)
                largest = juce::jmax (largest, std::abs (samples[i] - samples[i - 1]));
        }
        return largest;
    }

    // The audio thread clears it on any NaN or infinite sample, and the test reads it once the
    // thread has stopped.
    std::atomic<bool> allFinite { true };

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto maxBlocks = output.getNumSamples() / blockSize;

        // The loop ends when stop() is called or the output is full. Only the full-buffer exit
        // leaves room to set finished, which is what hasFinished reports.
        while (running && blocks < maxBlocks)
        {
            // Once the thread has caught up with what the test allows, it polls every millisecond
            // instead of playing on.
            if (blocks >= allowed)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }

            for (int i = 0; i < blockSize; ++i)
            {
                // A 0.3-amplitude, 220 Hz sine. The phase advances 2π·220/44100 ≈ 0.0313 rad per
                // sample and carries across blocks, so the input itself never jumps; its largest
                // step is about 0.3 × 0.0313 ≈ 0.0094.
                const auto sample = (float) (0.3 * std::sin (phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / 44100.0;
                block.setSample (0, i, sample);
                block.setSample (1, i, sample);
            }

            {
                // Holds the processor's callback lock as a host's audio thread does. While the
                // processor is suspended, the block becomes silence instead of being processed.
                const juce::ScopedLock lock (processor.getCallbackLock());
                if (processor.isSuspended())
                    block.clear();
                else
                    processor.processBlock (block, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto* samples = block.getReadPointer (channel);
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (samples[i]))
                        allFinite = false;
                // Block number `blocks` goes to samples blocks × 128 onward, in the same buffer
                // that largestStep reads.
                output.copyFrom (channel, blocks * blockSize, block, channel, 0, blockSize);
            }
            // Counted only after both channels are copied, so blocksDone never includes a block
            // that is still being written.
            ++blocks;
            // Roughly as a host paces its blocks, so the message thread's steps fall between them.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        finished = true;
    }

    OndrelProcessor& processor;
    juce::AudioBuffer<float> output;
    std::thread thread;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> allowed { 0 };
    std::atomic<bool> finished { false };
};

struct LatencyWatch : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Records each latency in the order the processor reports it, but only for changes flagged as
    // latency changes.
    void audioProcessorChanged (juce::AudioProcessor* changed, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            reported.add (changed->getLatencySamples());
    }
    juce::Array<int> reported;
};
} // namespace

TEST_F (OptionsMenu, OversamplingSwitchedWhileAudioRuns)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    auto& window = fixture.window();
    // A plain signal path, so a step in the output can only come from the switch.
    for (auto* quiet : { processor.params.clicks, processor.params.drops, processor.params.hiss, processor.params.motor,
                         processor.params.wowFlutter })
        testsupport::setParameter (quiet, 0.0f);
    // Set to 0 together with the noise controls above, before any audio is played.
    testsupport::setParameter (processor.params.echoBypass, 0.0f);

    LatencyWatch latency;
    processor.addListener (&latency);

    // Each switch phase allows 240 blocks: 120 in the loop, then 120 in playBlocks. Together with
    // the 240 steady blocks that is 1200 of the 1440 the buffer holds, so the audio never fills
    // it.
    constexpr int blocksPerPhase = 120;
    // Every step changes the factor (4x, Off, 16x, 2x), including a return to no oversampling and
    // the largest factor.
    const char* const factors[] = { "4x", "Off", "16x", "2x" };
    AudioThread audio (processor, blocksPerPhase * 12);
    audio.start();

    // Raises the allowance and waits until the audio thread has played up to it. It stops waiting
    // early if the buffer fills, which the later ASSERT reports.
    auto playBlocks = [&] (int count)
    {
        const auto target = audio.allowMore (count);
        while (audio.blocksDone() < target && ! audio.hasFinished())
            juce::Thread::sleep (1);
    };

    // The steady signal first: its largest step is the yardstick.
    playBlocks (2 * blocksPerPhase);
    // The first 120 blocks are not measured. The yardstick comes only from the second steady
    // phase.
    const auto steady = audio.largestStep (blocksPerPhase, 2 * blocksPerPhase);

    struct Switch
    {
        int fromBlock, toBlock;
        int factor;
    };
    std::vector<Switch> switches;
    for (const auto* item : factors)
    {
        // The switch comes while the audio plays.
        const auto from = audio.blocksDone();
        // Audio is allowed to run before the item is chosen, so the oversampling change happens
        // while blocks are being processed on the other thread.
        audio.allowMore (blocksPerPhase);
        choose (window, juce::String ("Oversampling > ") + item);
        // The factor is read back from the processor for the failure message; toBlock is filled in
        // after the phase has played.
        switches.push_back ({ from, 0, processor.getOversamplingFactor() });
        EXPECT_TRUE (isTicked (window, juce::String ("Oversampling > ") + item));
        playBlocks (blocksPerPhase);
        switches.back().toBlock = audio.blocksDone();
    }
    // If the buffer had filled, the later phases would hold no new audio. This shows every phase
    // really played.
    ASSERT_FALSE (audio.hasFinished()) << "the audio ran all along";
    audio.stop();
    processor.removeListener (&latency);

    EXPECT_TRUE (audio.allFinite.load());
    ASSERT_GT (steady, 0.0f) << "the signal passes";
    for (const auto& s : switches)
    {
        const auto largest = audio.largestStep (s.fromBlock, s.toBlock);
        // The limit is relative to the measured steady step, so it holds whatever gain the plain
        // signal path has.
        EXPECT_LT (largest, 1.5f * steady) << "switch to " << s.factor << ": the output fades, it does not jump";
    }

    // The host is told each new latency as it is set.
    const juce::Array<int> expected { testsupport::latencyAFreshProcessorReports (4), 0, testsupport::latencyAFreshProcessorReports (16),
                                      testsupport::latencyAFreshProcessorReports (2) };
    EXPECT_EQ (latency.reported, expected);
    // The last report must match the processor's current latency, so no later change went
    // unreported.
    EXPECT_EQ (processor.getLatencySamples(), expected.getLast());
}
