/*
 * Tests the editor window's top bar through an EditorFixture. They cover each element's bounds,
 * title and parent, and a rebuild that must add no duplicate children or switches. They also check
 * the logo menu's items and the pages they open, and the notification badge and bell as driven by
 * the window's refresh timer. FakeDesktop and FakeDialogs record the menus shown and the pages
 * opened instead of showing anything. The helpers count matching children and flatten a menu to
 * comparable text.
 */
#include <gtest/gtest.h>

#include "editor/LogoMenu.h"
#include "news/OpenNotifications.h"
#include "support/ControlDriving.h"
#include "support/EditorFixture.h"
#include "support/FakeDialogs.h"
#include "support/NewsFixtures.h"

using testsupport::EditorFixture;

namespace
{
// Counts only the direct children of parent that match the predicate; it does not recurse.
int countChildrenOfType (juce::Component& parent, const std::function<bool (juce::Component*)>& isType)
{
    int count = 0;
    for (auto* child : parent.getChildren())
        count += isType (child) ? 1 : 0;
    return count;
}

// Lists the menu's items in order, with each separator written as "|", so a whole menu compares as
// one StringArray.
juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        texts.add (item.getItem().isSeparator ? "|" : item.getItem().text);
    return texts;
}

// A news cache that parses to exactly one unread item, as the badge test asserts.
const std::string unreadNews = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<TERVALO_NEWS_ITEMS version=\"9.0.0\" cat=\"update notify\"/>\r\n";
} // namespace

TEST (TopBar, ElementsSitWhereTheLayoutPutsThemAndThePresetGroupFollowsTheBox)
{
    EditorFixture fixture;
    auto& w = fixture.window();

    // The element is held by reference, so its bounds and title are read live from the window.
    struct Case
    {
        juce::Component& element;
        juce::Rectangle<int> bounds;
        const char* title;
    };
    // The bounds are relative to the top bar and chain together. The preset buttons stack 12 + 2 +
    // 12 from y = 11, and the preset box starts at 317 + 21 = 338. Save sits at 338 + 202 + 1 =
    // 541, with delete and randomizer following every 32 pixels.
    const Case cases[] = {
        { w.topBar.logoButton, { 0, 0, 230, 46 }, "" },
        { w.topBar.pluginNameLabel, { 39, 1, 150, 46 }, "" },
        { w.topBar.presetTopBox, { 315, 10, 322, 29 }, "" },
        { w.topBar.prevPresetButton, { 317, 11, 21, 12 }, "Prev Preset" },
        { w.topBar.nextPresetButton, { 317, 25, 21, 12 }, "Next Preset" },
        { w.presetBox, { 338, 11, 202, 25 }, "Preset Box" },
        { w.topBar.savePresetButton, { 541, 11, 31, 25 }, "Save Preset" },
        { w.topBar.deletePresetButton, { 573, 11, 31, 25 }, "Delete Preset" },
        { w.topBar.randomizerButton, { 605, 11, 31, 25 }, "Randomizer" },
        { w.topBar.utilityTopBox, { 850, 10, 92, 29 }, "" },
        { w.topBar.notificationsButton, { 855, 14, 20, 20 }, "Notifications" },
        { w.topBar.notificationBadge, { 867, 11, 11, 16 }, "" },
        { w.topBar.optionsButton, { 885, 14, 20, 20 }, "Options" },
        { w.topBar.bypassButton, { 915, 14, 20, 20 }, "Bypass" },
    };
    for (const auto& c : cases)
    {
        // Prints the actual bounds so that a layout change is easy to update.
        EXPECT_EQ (c.element.getBounds(), c.bounds) << c.title << " " << c.element.getBounds().toString();
        EXPECT_EQ (c.element.getTitle(), juce::String (c.title));
        EXPECT_TRUE (c.element.isVisible()) << c.title;
        // The check covers w.presetBox too, which is a member of the window yet must be parented
        // to the top bar.
        EXPECT_EQ (c.element.getParentComponent(), &w.topBar) << c.title;
    }

    EXPECT_EQ (w.topBar.pluginNameLabel.getText(), "ONDREL");
    ASSERT_NE (w.topBar.logo, nullptr);
    // Allows half a pixel on each side of the 35 × 35 box at (5, 6) for fractional drawable
    // bounds.
    EXPECT_TRUE (juce::Rectangle<float> (5, 6, 35, 35).expanded (0.5f).contains (w.topBar.logo->getBoundsInParent().toFloat()));
    EXPECT_EQ (w.topBar.presetTopBox.fillColour, juce::Colour (0xff232323));

    // The whole logo area, over the product name too, is the logo button.
    EXPECT_EQ (w.getComponentAt (120, 23), &w.topBar.logoButton);
    EXPECT_EQ (w.getComponentAt (5, 40), &w.topBar.logoButton);
    // The badge takes no clicks: they reach the bell under it.
    EXPECT_EQ (w.getComponentAt (870, 20), &w.topBar.notificationsButton);
}

TEST (TopBar, ARebuildAfterNewImagesDuplicatesNothing)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    // These counts are taken before any rebuild and are compared after two of them.
    const auto children = w.getNumChildComponents();
    const auto barChildren = w.topBar.getNumChildComponents();
    const auto knobs = w.knobs.size();
    const auto switches = w.switches.size();

    // A second round checks that rebuilding an already rebuilt window also adds nothing.
    for (int i = 0; i < 2; ++i)
    {
        w.buildTopBar();
        EXPECT_EQ (w.switches.size(), 1) << "only Bypass until the panel is built";
        w.buildControls();
    }

    EXPECT_EQ (w.getNumChildComponents(), children);
    EXPECT_EQ (w.topBar.getNumChildComponents(), barChildren);
    EXPECT_EQ (w.knobs.size(), knobs);
    EXPECT_EQ (w.switches.size(), switches);
    EXPECT_EQ (w.switches.getFirst(), &w.topBar.bypassButton);
    EXPECT_EQ (std::count (w.switches.begin(), w.switches.end(), &w.topBar.bypassButton), 1);
    // Exactly one Drawable child means the logo was replaced, not added again.
    EXPECT_EQ (countChildrenOfType (w.topBar, [] (juce::Component* c) { return dynamic_cast<juce::Drawable*> (c) != nullptr; }), 1);
    // Seven entries are six links plus one separator.
    EXPECT_EQ (menuTexts (w.topBar.logoMenu).size(), 7);

    // The panels stay in front of everything the rebuild re-added.
    EXPECT_GT (w.getIndexOfChildComponent (&w.notificationWindow), w.getIndexOfChildComponent (&w.topBar));
    EXPECT_GT (w.getIndexOfChildComponent (&w.aboutWindow), w.getIndexOfChildComponent (&w.controlPanel));
}

TEST (TopBar, LogoMenuOpensUnderTheLogoAreaAndEveryItemOpensAFixedHttpsPage)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    testsupport::FakeDesktop desktop;
    testsupport::FakeDialogs dialogs;

    ASSERT_TRUE (w.topBar.logoButton.onClick != nullptr);
    // The click handler is called directly, and FakeDesktop records the menu instead of showing
    // it.
    w.topBar.logoButton.onClick();
    ASSERT_EQ (desktop.menusShown, 1);
    EXPECT_EQ (desktop.lastTarget, &w.topBar.logoButton);
    EXPECT_EQ (desktop.lastItemHeight, 24);

    const juce::StringArray expectedTexts { "www.tervalo.com", "|", "Join our Discord server", "Follow us on Instagram",
                                            "Follow us on Bluesky", "Follow us on Facebook", "Watch us on Youtube" };
    EXPECT_EQ (menuTexts (desktop.lastMenu), expectedTexts);

    // Each non-separator item's action is run directly, and FakeDialogs records the page it opens.
    for (juce::PopupMenu::MenuItemIterator item (desktop.lastMenu); item.next();)
    {
        const auto& entry = item.getItem();
        if (entry.isSeparator)
            continue;
        EXPECT_NE (entry.itemID, 0) << "a menu item with id 0 is never triggered";
        EXPECT_TRUE (entry.image != nullptr) << entry.text;
        ASSERT_TRUE (entry.action != nullptr);
        entry.action();
    }

    // There is one opened page per non-separator item, in menu order, matching logomenu::pages
    // entry for entry.
    ASSERT_EQ (dialogs.opened.size(), 6);
    for (int i = 0; i < dialogs.opened.size(); ++i)
    {
        EXPECT_EQ (dialogs.opened[i], juce::String (logomenu::pages[i].address));
        EXPECT_TRUE (dialogs.opened[i].startsWith ("https://")) << dialogs.opened[i];
    }
}

TEST (TopBar, BadgeShowsTheProcessorsUnreadNewsAndTheBellOpensTheNewsPanel)
{
    EditorFixture fixture;
    auto& w = fixture.window();
    // The window and this test share the processor's notification store, so parsing here is what
    // the badge reads.
    auto& news = fixture.processor->getNotifications();

    EXPECT_EQ (w.topBar.notificationBadge.getCount(), 0);

    testsupport::writeNewsCache (unreadNews);
    news.parseNewsFile();
    ASSERT_EQ (news.getUnread(), 1);
    // The badge changes only on the refresh tick, not when the file is parsed.
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_EQ (w.topBar.notificationBadge.getCount(), 1) << "the refresh tick follows the unread flag";

    {
        // With the news off the panel says so, and the badge waits.
        w.topBar.notificationsButton.onClick();
        // With the news switched off, opening the panel leaves the item unread.
        EXPECT_TRUE (w.notificationWindow.isVisible());
        EXPECT_EQ (w.topBar.notificationBadge.getCount(), 1);
        w.timerCallback (OndrelPluginWindow::refreshTimer);
        EXPECT_TRUE (w.topBar.notificationsButton.getToggleState()) << "the bell is lit while the panel is open";
        w.notificationWindow.setVisible (false);
    }
    {
        // Turns the news on for this block only.
        const testsupport::NewsSwitch newsOn (true);
        w.topBar.notificationsButton.onClick();
        EXPECT_TRUE (w.notificationWindow.isVisible());
        // With the news on, opening the panel marks the item read.
        EXPECT_EQ (news.getUnread(), 0);
        w.timerCallback (OndrelPluginWindow::refreshTimer);
        EXPECT_EQ (w.topBar.notificationBadge.getCount(), 0);

        // The panel hangs from the bell: where a panel anchored at (874, 17) lies.
        kestrin::NotificationWindow reference;
        kestrin::KestrinTopNotificationAmount referenceBadge;
        SettingsStore settings;
        // The reference panel is sized like the window, so its panel bounds are computed in the
        // same space.
        reference.setSize (w.getWidth(), w.getHeight());
        reference.setAnchor (874, 17);
        kestrin::openNotifications (reference, referenceBadge, news, settings);
        EXPECT_EQ (w.notificationWindow.getPanelBounds(), reference.getPanelBounds());
    }

    w.notificationWindow.setVisible (false);
    // Once the panel is hidden, the next refresh tick turns the bell's toggle off.
    w.timerCallback (OndrelPluginWindow::refreshTimer);
    EXPECT_FALSE (w.topBar.notificationsButton.getToggleState());
}
