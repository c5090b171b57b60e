/*
 * Checks the news feed's helpers: isNewerVersion compares dotted versions as numbers, part by
 * part, within a bound on the number of parts; parse takes only the news root element and refuses
 * any DOCTYPE or unfinished markup; itemsFor and marksUnread turn a newer version into one update
 * item; and withCrLf turns lone line feeds into CRLF. Parsed roots from parse feed itemsFor and
 * marksUnread.
 */
#include <gtest/gtest.h>

#include <climits>

#include "news/NewsDocument.h"
#include "news/PluginNotifications.h"

using kestrin::PluginNotifications;
namespace newsdocument = kestrin::newsdocument;

TEST (NewsDocument, VersionComparisonTable)
{
    struct Row
    {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Row rows[] = {
        { "1.2.6", "1.2.5", true },
        { "1.3", "1.2.5", true },
        { "2", "1.2.5", true },
        { "1.2.5.1", "1.2.5", true },
        { "1.2.10", "1.2.5", true }, // numbers, not text
        { "1.2.5", "1.2.5", false },
        { "1.2.5.0", "1.2.5", false },
        { "1.2", "1.2.5", false },
        { "0.9.9", "1.2.5", false },
        { "", "1.2.5", false },
        { "1.2.5", "", true },
        { "", "", false },
        { "1..5", "1.0.4", true },  // an empty part reads as 0
        { "1.2.5beta", "1.2.5", false }, // only the leading digits count
        { "v2", "1.2.5", false },        // no digits reads as 0
        { "-1.9", "0.0", false },
        { "+2", "1.9", true },
        { "99999999999999999999.0", "2147483646.9", true }, // saturates at the int limit
        { "99999999999999999999", "2147483647", false },    // both saturate: equal
        { "1.99999999999999999999", "1.5", true },
        { "-99999999999999999999", "-2147483647", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.candidate) + " vs " + row.current);
        EXPECT_EQ (PluginNotifications::isNewerVersion (row.candidate, row.current), row.newer);
    }
}

TEST (NewsDocument, VersionsOfMorePartsThanTheBoundAreNeverNewer)
{
    // 1.2.5.0. ... .0.1: newer than 1.2.5 only in its last part.
    const auto withParts = [] (size_t parts) { return "1.2.5" + juce::String::repeatedString (".0", (int) parts - 4) + ".1"; };

    EXPECT_TRUE (PluginNotifications::isNewerVersion (withParts (newsdocument::maxVersionParts), "1.2.5"));
    // One part past the bound is never newer, whichever side it is on.
    EXPECT_FALSE (PluginNotifications::isNewerVersion (withParts (newsdocument::maxVersionParts + 1), "1.2.5"));
    EXPECT_FALSE (PluginNotifications::isNewerVersion ("1.2.6", withParts (newsdocument::maxVersionParts + 1)));

    // What a hostile cache may hold: 128 KiB of dots, or of digits between dots (the time
    // these take is in the benchmarks).
    EXPECT_FALSE (PluginNotifications::isNewerVersion (juce::String::repeatedString (".", 128 * 1024), "1.2.5"));
    EXPECT_FALSE (PluginNotifications::isNewerVersion (juce::String::repeatedString ("9.", 64 * 1024), "1.2.5"));
    // A single part of 131072 nines saturates at the int limit, which beats 1.
    EXPECT_TRUE (PluginNotifications::isNewerVersion (juce::String::repeatedString ("9", 128 * 1024), "1.2.5"));
}

TEST (NewsDocument, ParsesOnlyTheNewsRootAndRefusesDeclarations)
{
    EXPECT_NE (newsdocument::parse ("<TERVALO_NEWS_ITEMS version=\"1\"/>"), nullptr);
    // The root name matches in either letter case, and a leading XML declaration is allowed.
    EXPECT_NE (newsdocument::parse ("<?xml version=\"1.0\"?><Tervalo_News_Items/>"), nullptr);
    EXPECT_EQ (newsdocument::parse ("<OTHER/>"), nullptr);
    EXPECT_EQ (newsdocument::parse (""), nullptr);
    EXPECT_EQ (newsdocument::parse ("<TERVALO_NEWS_ITEMS"), nullptr);
    EXPECT_EQ (newsdocument::parse ("<TERVALO_NEWS_ITEMS version=\"1.3.0\""), nullptr);
    // Unclosed or unbalanced elements fail the whole parse, as does an undefined entity such as
    // &v;.
    EXPECT_EQ (newsdocument::parse ("<TERVALO_NEWS_ITEMS><note></TERVALO_NEWS_ITEMS>"), nullptr);
    EXPECT_EQ (newsdocument::parse ("<TERVALO_NEWS_ITEMS><note>ignored</note>"), nullptr);
    EXPECT_EQ (newsdocument::parse ("<TERVALO_NEWS_ITEMS version=\"&v;\"/>"), nullptr);
    // Any DOCTYPE is refused, in either case and whether or not it names an external identifier.
    EXPECT_EQ (newsdocument::parse ("<!DOCTYPE TERVALO_NEWS_ITEMS><TERVALO_NEWS_ITEMS/>"), nullptr);
    EXPECT_EQ (newsdocument::parse ("<!doctype TERVALO_NEWS_ITEMS SYSTEM \"file:///etc/passwd\"><TERVALO_NEWS_ITEMS/>"), nullptr);
}

TEST (NewsDocument, ANewerVersionGivesOneItemAndTheKeywordMarksItUnread)
{
    const auto root = newsdocument::parse ("<TERVALO_NEWS_ITEMS version=\"1.2.10\" cat=\"update notify\"/>");
    ASSERT_NE (root, nullptr);

    const auto items = newsdocument::itemsFor (*root, "1.2.5");
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0].title, "New Version Available: v.1.2.10");
    EXPECT_EQ (items[0].text, "Log in to your account to download the new version.");
    EXPECT_TRUE (items[0].link.startsWith ("https://"));
    EXPECT_TRUE (items[0].link.endsWith ("/account/?source=pni"));
    EXPECT_EQ (items[0].category, "update notify");
    // The item is marked unread only when the version is newer and the category carries the
    // keyword.
    EXPECT_TRUE (newsdocument::marksUnread (*root, "1.2.5"));

    const auto sameVersion = newsdocument::parse ("<TERVALO_NEWS_ITEMS version=\"1.2.5\" cat=\"notify\"/>");
    EXPECT_TRUE (newsdocument::itemsFor (*sameVersion, "1.2.5").isEmpty());
    EXPECT_FALSE (newsdocument::marksUnread (*sameVersion, "1.2.5"));

    const auto otherCase = newsdocument::parse ("<TERVALO_NEWS_ITEMS version=\"1.3\" cat=\"Notify\"/>");
    EXPECT_EQ (newsdocument::itemsFor (*otherCase, "1.2.5").size(), 1);
    // Notify with a capital letter still yields the item but does not mark it unread, so the
    // keyword match is case-sensitive.
    EXPECT_FALSE (newsdocument::marksUnread (*otherCase, "1.2.5"));

    const auto noCategory = newsdocument::parse ("<TERVALO_NEWS_ITEMS version=\"1.3\"/>");
    // A missing cat attribute gives an empty category, not a missing item.
    EXPECT_EQ (newsdocument::itemsFor (*noCategory, "1.2.5")[0].category, "");
}

TEST (NewsDocument, LoneLineFeedsBecomeCrLfAndPairsStay)
{
    // "b\r\n" stays as it is, the lone "\r" in "c\rd" stays, and each of the two trailing "\n"
    // becomes "\r\n".
    EXPECT_EQ (newsdocument::withCrLf ("a\nb\r\nc\rd\n\n"), "a\r\nb\r\nc\rd\r\n\r\n");
    EXPECT_EQ (newsdocument::withCrLf ("\n"), "\r\n");
    EXPECT_EQ (newsdocument::withCrLf (juce::CharPointer_UTF8 ("\xc3\xa9\n")), juce::CharPointer_UTF8 ("\xc3\xa9\r\n"));
}
