/*
 * Drives the notification panel, its rows, the count badge and openNotifications with no host
 * around them. It compares laid-out bounds, painted pixels and recorded link openings with fixed
 * expectations. WindowFixture stands for the plug-in window with the panel anchored under the top
 * bar, and show fills it with placeholder rows and opens it. snapshot paints a component into a
 * transparent image so colours can be read per pixel. The last two tests build a
 * PluginNotifications from a cache written to disk with a refused port and never start a check, so
 * their entries come only from that cache.
 */
#include <gtest/gtest.h>

#include "news/KestrinTopNotificationAmount.h"
#include "news/NotificationWindow.h"
#include "news/OpenNotifications.h"
#include "news/WebLinks.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/NewsFixtures.h"

using kestrin::KestrinTopNotificationAmount;
using kestrin::NotificationList;
using kestrin::NotificationWindow;
using kestrin::PluginNotifications;
namespace icons = kestrin::notificationicons;

namespace
{
// Builds a single-click event whose event and originating component are both the given one, at a
// position in its coordinates. It serves for presses and for hovering alike.
juce::MouseEvent pressOnRow (juce::Component& component, juce::Point<float> position = {})
{
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false };
}

/** The plug-in window's notification window, laid out under the top bar's anchor. */
struct WindowFixture
{
    // The panel hangs from the anchor at (874, 17), and every panel rectangle the tests expect is
    // placed from it.
    WindowFixture()
    {
        window.setSize (950, 669);
        window.setAnchor (874, 17);
    }

    void show (int rows)
    {
        // Clearing first lets one fixture be reused for several row counts. The link "#" makes
        // each row one that opens nothing.
        window.clearNotifications();
        for (int i = 0; i < rows; ++i)
            window.addNotification ("Title " + juce::String (i), "Text of row " + juce::String (i), "#", "news");
        window.showNotifications();
    }

    NotificationWindow window;
};

juce::Image snapshot (juce::Component& component)
{
    // The last argument clears the image, so pixels the component leaves unpainted read back with
    // alpha 0.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

juce::File screenshotFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory().getParentDirectory().getChildFile ("screenshots");
}
} // namespace

TEST (NotificationWindow, PanelViewportAndScrollBarFollowTheNumberOfRows)
{
    struct Row
    {
        int rows;
        juce::Rectangle<int> panel;
        bool scrollBar;
    };
    // Each row adds 64 pixels of height: one row gives a 66-pixel panel, two give 130. At three
    // rows the panel stops at 130, widens from 290 to 300 and shows the scroll bar, while the list
    // keeps 3 * 64 = 192 pixels and scrolls.
    const Row table[] = {
        { 1, { 574, 41, 290, 66 }, false },
        { 2, { 574, 41, 290, 130 }, false },
        { 3, { 574, 41, 300, 130 }, true },
    };

    WindowFixture fixture;
    auto& window = fixture.window;

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.rows);
        fixture.show (row.rows);

        EXPECT_TRUE (window.isVisible());
        EXPECT_EQ (window.getPanelBounds(), row.panel);
        // The viewport sits 4 pixels in from the panel's top-left and is 8 pixels shorter, e.g. 66
        // - 8 = 58 for one row.
        EXPECT_EQ (window.getViewport().getBounds(), juce::Rectangle<int> (578, 45, 294, row.panel.getHeight() - 8));
        EXPECT_EQ (window.getViewport().getVerticalScrollBar().isVisible(), row.scrollBar);
        EXPECT_EQ (window.getViewport().getVerticalScrollBar().getWidth(), 12);
        EXPECT_FALSE (window.getViewport().getHorizontalScrollBar().isVisible());
        EXPECT_EQ (window.getViewport().getViewedComponent(), &window.getList());

        auto& list = window.getList();
        // The list is as tall as all its rows, not as the viewport, which is what makes the
        // three-row case scroll.
        EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, 282, 64 * row.rows));
        for (int i = 0; i < row.rows; ++i)
        {
            EXPECT_EQ (list.getRow (i)->getBounds(), juce::Rectangle<int> (0, 64 * i, 282, 64));
            // isLast is set only on the final row; the hover test below relies on that row having
            // no separator.
            EXPECT_EQ (list.getRow (i)->isLast, i == row.rows - 1);
        }
    }

    // Paints a three-row panel with the real categories over a solid backdrop and writes it as a
    // PNG. Nothing is compared; the file is for looking at.
    juce::Image screenshot (juce::Image::ARGB, 950, 669, true);
    {
        juce::Graphics g (screenshot);
        g.fillAll (juce::Colour (0xff5a6a5a));
        window.clearNotifications();
        window.addNotification ("New Version Available: v.1.3.0", "Log in to your account to download the new version.", "https://www.tervalo.com/account/?source=pni", "update notify");
        window.addNotification ("All is quiet.", "There is nothing new. Ondrel is up to date today.", "#", "smiley");
        window.addNotification ("Notifications are off.", "Turn news on in the options menu to see what is new here.", "#", "system");
        window.showNotifications();
        // Alpha is forced to 1 so the picture does not catch the panel part-way through its
        // fade-in.
        window.setAlpha (1.0f);
        window.paintEntireComponent (g, true);
    }
    screenshotFolder().createDirectory();
    juce::PNGImageFormat png;
    juce::FileOutputStream out (screenshotFolder().getChildFile ("notification-window-3-rows.png"));
    // Rewinding and truncating makes the PNG replace an existing file instead of leaving that
    // file's tail behind.
    out.setPosition (0);
    out.truncate();
    png.writeImageToStream (screenshot, out);
}

TEST (NotificationWindow, APressOutsideTheListFadesItOutAndShowingAgainBringsItBack)
{
    WindowFixture fixture;
    fixture.show (1);
    // The message loop must run for the fade to progress; the panel counts as shown only once its
    // alpha is exactly 1.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return fixture.window.getAlpha() == 1.0f; }))
        << "the fade-in ends fully shown";

    // (10, 300) lies far left of the panel, which spans x 574 to 864, so the press falls outside
    // the list.
    fixture.window.mouseDown (pressOnRow (fixture.window, { 10.0f, 300.0f }));
    EXPECT_FALSE (fixture.window.isVisible());

    fixture.show (2);
    EXPECT_TRUE (fixture.window.isVisible());
}

TEST (NotificationWindow, RowsOpenOnlyWebLinksAndShowTheHandOnlyThen)
{
    std::vector<juce::String> opened;
    auto& opener = kestrin::webLinkOpener();
    // The opener is a shared function object: the test keeps the real one, records URLs instead of
    // opening them, and puts the real one back at the end. Only EXPECT checks run in between, so
    // the restore is reached even when they fail.
    const auto browser = opener;
    opener = [&] (const juce::URL& url) { opened.push_back (url.toString (true)); };

    struct Row
    {
        const char* link;
        bool opens;
    };
    // Only http and https links with a host open, in either case of the scheme. "#", the empty
    // link, other schemes, a link without a scheme, an empty host and paths holding $( ) or
    // backticks open nothing.
    const Row table[] = {
        { "https://www.tervalo.com/account/?source=pni", true },
        { "HTTP://tervalo.com/x", true },
        { "#", false },
        { "", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "tervalo.com/x", false },
        { "https:///nohost", false },
        { "smb://server/share", false },
        { "https://tervalo.com/$(reboot)", false },
        { "https://tervalo.com/`reboot`", false },
    };

    NotificationList list;
    list.setSize (282, 0);

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.link);
        opened.clear();
        list.clearEntries();
        list.addEntry ("Title", "Text", row.link, "news");
        auto& entry = *list.getRow (0);

        // The hand cursor is shown exactly for the rows whose press opens the link, so one table
        // column serves both checks.
        EXPECT_EQ (entry.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), row.opens);
        entry.mouseDown (pressOnRow (entry));
        EXPECT_EQ (opened.size(), row.opens ? 1u : 0u);
        if (row.opens)
        {
            // The opened URL must be the link text unchanged, query included.
            EXPECT_EQ (opened[0], row.link);
        }
    }

    opener = browser;
}

TEST (NotificationWindow, TheCategoryPicksTheIconWhichFitsItsCornerInTheTextColour)
{
    struct Row
    {
        const char* category;
        icons::Kind kind;
    };
    // "update" anywhere in the category, in any case, wins over "smiley", as "smiley update"
    // shows. "Smiley" alone gives the face, and every other category, the empty one included,
    // falls back to the paper.
    const Row table[] = {
        { "update notify", icons::Kind::download },
        { "UPDATE", icons::Kind::download },
        { "smiley update", icons::Kind::download },
        { "Smiley", icons::Kind::face },
        { "news", icons::Kind::paper },
        { "", icons::Kind::paper },
    };

    NotificationList list;
    list.setSize (282, 0);

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.category);
        EXPECT_EQ (icons::kindFor (row.category), row.kind);

        list.clearEntries();
        list.addEntry ("", "", "#", row.category);
        const auto* icon = list.getRow (0)->getIcon();
        ASSERT_NE (icon, nullptr);

        // The drawable's own bounds mapped through its transform give where it is drawn within the
        // row.
        const auto placed = icon->getDrawableBounds().transformedBy (icon->getTransform());
        // The icon must fit the 15 by 15 square at (5, 5), with 0.1 pixel of slack, and its longer
        // side must measure 15.
        EXPECT_TRUE (juce::Rectangle<float> (4.9f, 4.9f, 15.2f, 15.2f).contains (placed));
        EXPECT_NEAR (juce::jmax (placed.getWidth(), placed.getHeight()), 15.0f, 0.01f);

        // The black artwork is drawn in the row's text colour.
        const auto image = snapshot (*list.getRow (0));
        int inkPixels = 0;
        // Scans that square. Each fully opaque pixel must have the text colour 0xff202020, and
        // there must be more than ten, so an icon that paints nothing fails.
        for (int y = 5; y < 20; ++y)
            for (int x = 5; x < 20; ++x)
                if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() == 0xff)
                {
                    ++inkPixels;
                    EXPECT_EQ (pixel.getARGB(), 0xff202020u);
                }
        EXPECT_GT (inkPixels, 10);
    }
}

TEST (NotificationWindow, AHoveredRowIsHighlightedAndTheLastRowHasNoSeparator)
{
    juce::LookAndFeel_V4 lookAndFeel;
    // Fixing the highlight colour gives the hover fill a known value to compare with.
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffd2d2d2));

    NotificationList list;
    list.setLookAndFeel (&lookAndFeel);
    list.setSize (282, 0);
    list.addEntry ("First", "", "#", "news");
    list.addEntry ("Second", "", "#", "news");

    auto& first = *list.getRow (0);
    auto& second = *list.getRow (1);
    // Only the first row is entered; the second stays unhovered.
    first.mouseEnter (pressOnRow (first));

    // 0xd2 brightened by 0.08 is 0xd5 at alpha 0xf2; the image stores premultiplied
    // values, so a channel may read back one or two steps lower.
    const auto hovered = snapshot (first);
    const auto fill = hovered.getPixelAt (140, 50);
    EXPECT_EQ (fill.getAlpha(), 0xf2);
    EXPECT_NEAR (fill.getRed(), 0xd5, 2);
    EXPECT_NEAR (fill.getBlue(), 0xd5, 2);

    // The separator: a 1-px line at height - 3, between pixel rows 60 and 61.
    const auto separator = hovered.getPixelAt (140, 61);
    EXPECT_GE (separator.getAlpha(), 0x7f);
    EXPECT_NEAR (separator.getRed(), 0x20, 2);

    const auto last = snapshot (second);
    // The second row was never entered, so its fill spot stays transparent. Being last, it has no
    // separator at pixel rows 60 or 61 either.
    EXPECT_EQ (last.getPixelAt (140, 50).getAlpha(), 0); // not hovered
    EXPECT_EQ (last.getPixelAt (140, 60).getAlpha(), 0);
    EXPECT_EQ (last.getPixelAt (140, 61).getAlpha(), 0);

    list.setLookAndFeel (nullptr);
}

TEST (KestrinTopNotificationAmount, DrawsNothingAtZeroAndTheCountOnTheRedBoxAtOne)
{
    KestrinTopNotificationAmount badge;
    // 11 by 16 is also the size openNotifications is expected to give the badge further down.
    badge.setBounds (867, 11, 11, 16);

    // With no count set the badge paints nothing. The ASSERT stops at the first painted pixel
    // instead of reporting every one.
    const auto empty = snapshot (badge);
    for (int y = 0; y < empty.getHeight(); ++y)
        for (int x = 0; x < empty.getWidth(); ++x)
            ASSERT_EQ (empty.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    badge.setCount (1);
    const auto one = snapshot (badge);
    // Column 0 is a transparent margin, while (2, 2) already lies on the red box.
    EXPECT_EQ (one.getPixelAt (0, 8).getAlpha(), 0); // a 1-px margin
    EXPECT_EQ (one.getPixelAt (2, 2).getARGB(), 0xffe74f47u);

    int textPixels = 0;
    for (int y = 0; y < one.getHeight(); ++y)
        for (int x = 0; x < one.getWidth(); ++x)
            if (one.getPixelAt (x, y).getGreen() > 0xb0)
                ++textPixels;
    EXPECT_GT (textPixels, 4);
}

namespace
{
/** A news object whose entries come from a cache announcing a newer version, unread. */
std::unique_ptr<PluginNotifications> newsWithUnreadEntry()
{
    // The category holding lower-case "notify" is what makes the parsed entry unread.
    testsupport::writeNewsCache ("<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"update notify\"/>");
    // With a refused port any download would fail; parseNewsFile reads the written cache at once.
    auto news = std::make_unique<PluginNotifications> ("ondrl", testsupport::loopbackNewsOptions (testsupport::LoopbackHttpServer::refusedPort()));
    news->parseNewsFile();
    return news;
}

// Reads each row's title as the first line of its text, but only when that text starts in bold.
// Otherwise it yields an empty string, so a row without a bold title fails the comparison.
juce::StringArray titlesOf (NotificationWindow& window)
{
    juce::StringArray titles;
    for (int i = 0; i < window.getList().getNumRows(); ++i)
        titles.add (window.getList().getRow (i)->getContent().getAttribute (0).font.isBold()
                        ? window.getList().getRow (i)->getContent().getText().upToFirstOccurrenceOf ("\n", false, false)
                        : juce::String());
    return titles;
}
} // namespace

TEST (OpenNotifications, WithTheNewsOnListsTheEntriesAndClearsTheBadgeAndFlag)
{
    const testsupport::NewsSwitch newsOn (true);
    const auto news = newsWithUnreadEntry();
    ASSERT_EQ (news->getUnread(), 1);

    WindowFixture fixture;
    KestrinTopNotificationAmount badge;
    // The badge starts at 10 by 20, so the check below shows openNotifications resizes it to 11 by
    // 16.
    badge.setBounds (867, 11, 10, 20);
    badge.setCount (news->getUnread());
    SettingsStore settings;

    kestrin::openNotifications (fixture.window, badge, *news, settings);

    EXPECT_TRUE (fixture.window.isVisible());
    EXPECT_EQ (titlesOf (fixture.window), juce::StringArray ("New Version Available: v.1.3.0"));
    EXPECT_TRUE (fixture.window.getList().getRow (0)->opensLink());
    EXPECT_EQ (badge.getCount(), 0);
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (867, 11, 11, 16));
    EXPECT_EQ (news->getUnread(), 0);

    // No entries: the fixed entry that says so.
    testsupport::writeNewsCache ("<TERVALO_NEWS_ITEMS version=\"1.2.5\"/>");
    news->parseNewsFile();
    kestrin::openNotifications (fixture.window, badge, *news, settings);
    EXPECT_EQ (titlesOf (fixture.window), juce::StringArray (kestrin::fixednotifications::noNewsTitle));
    EXPECT_FALSE (fixture.window.getList().getRow (0)->opensLink());
}

TEST (OpenNotifications, WithTheNewsOffShowsTheFixedEntryAndKeepsTheBadgeAndFlag)
{
    // The entry is parsed before news is switched off, so the object still holds an unread entry
    // when the window opens with news off.
    const auto news = newsWithUnreadEntry();
    const testsupport::NewsSwitch newsOff (false);

    WindowFixture fixture;
    KestrinTopNotificationAmount badge;
    badge.setBounds (867, 11, 11, 16);
    badge.setCount (news->getUnread());
    SettingsStore settings;

    kestrin::openNotifications (fixture.window, badge, *news, settings);

    EXPECT_TRUE (fixture.window.isVisible());
    EXPECT_EQ (titlesOf (fixture.window), juce::StringArray (kestrin::fixednotifications::newsOffTitle));
    // With news off the panel holds just the one fixed entry, so it has the one-row size of 290 by
    // 66.
    EXPECT_EQ (fixture.window.getPanelBounds(), juce::Rectangle<int> (574, 41, 290, 66));
    // Opening with news off leaves both the badge count and the unread flag at 1.
    EXPECT_EQ (badge.getCount(), 1);
    EXPECT_EQ (news->getUnread(), 1);
}
