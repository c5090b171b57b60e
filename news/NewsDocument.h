#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kestrin
{
/** One row of the notifications list. */
struct NotificationItem
{
    juce::String title;
    juce::String text;
    juce::String link;     // empty or "#" when the row opens nothing
    juce::String category; // picks the row's icon and whether the news counts as unread
};

/** The news document that our server publishes and that the cache keeps: an XML root whose
    version attribute names the newest published version of the product. */
namespace newsdocument
{
    inline constexpr const char* rootTag = "TERVALO_NEWS_ITEMS";
    inline constexpr const char* versionAttribute = "version";
    inline constexpr const char* categoryAttribute = "cat";
    /** A category holding this text (exact case) marks the news as unread. */
    inline constexpr const char* unreadKeyword = "notify";

    /** The largest document we take: a capped download with every line end doubled. */
    inline constexpr size_t maxBytes = 128 * 1024;

    /** The document's root when the text (or the regular file) is a news document, else null.
        Both come in as outside XML: the text comes from the network, the file from a folder
        every user of the machine can write. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** The notification that a document announces for a product of the given version: one
        item when its published version is newer, none otherwise. */
    juce::Array<NotificationItem> itemsFor (const juce::XmlElement& root, const juce::String& currentVersion);

    /** True when the document's news should light the unread badge. */
    bool marksUnread (const juce::XmlElement& root, const juce::String& currentVersion);

    /** The text with every lone "\n" turned into "\r\n"; existing "\r\n" pairs stay. */
    juce::String withCrLf (const juce::String& text);

    /** A version with more parts than this is no version we compare. */
    inline constexpr size_t maxVersionParts = 32;

    /** True when the dotted version candidate is greater than current. Parts are compared as
        integers from their leading digits (a sign allowed, no digits reads as 0); a missing
        part counts as 0; a part too large for an int saturates. A version of more than
        maxVersionParts parts is never newer, nor is anything newer than it. Linear in the
        length of the texts. */
    bool isNewerVersion (const juce::String& candidate, const juce::String& current);
} // namespace newsdocument
} // namespace kestrin
