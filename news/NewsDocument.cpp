/*
 * Reads the news document with the capped outside-XML reader and keeps it only when the root tag
 * matches. The root's version attribute is then compared with the running product's version, which
 * decides both the new-version item and the unread badge. Versions are split at dots into at most
 * maxVersionParts integers in one pass, and a missing part counts as 0.
 */
#include "news/NewsDocument.h"

#include "core/OutsideXml.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace kestrin::newsdocument
{
namespace
{
/** The leading decimal integer of a version part (a sign allowed, no digits reads as 0),
    clamped to the int range. Leaves the position just after what it read. */
int readPartValue (juce::String::CharPointerType& text)
{
    const bool negative = *text == '-';

    if (*text == '-' || *text == '+')
        ++text;

    constexpr juce::int64 limit = std::numeric_limits<int>::max();
    juce::int64 magnitude = 0;

    for (; text.isDigit(); ++text)
        magnitude = juce::jmin (limit + 1, magnitude * 10 + (*text - '0'));

    const auto value = negative ? -magnitude : juce::jmin (limit, magnitude);
    return (int) juce::jmax ((juce::int64) std::numeric_limits<int>::min(), value);
}

/** The values of the parts between the dots (an empty text has none, an empty part reads as
    0), in one pass; nothing when there are more than maxVersionParts. */
std::optional<std::vector<int>> versionParts (const juce::String& version)
{
    std::vector<int> parts;
    // An empty text gives an empty list rather than nothing, so it compares as all zeros.
    if (version.isEmpty())
        return parts;

    for (auto text = version.getCharPointer();;)
    {
        // This is checked before each push, so reading stops and returns nothing as soon as a 33rd
        // part begins.
        if (parts.size() == maxVersionParts)
            return std::nullopt;

        parts.push_back (readPartValue (text));

        // Whatever follows the leading number, up to the next dot, is skipped: "1.2a.3" gives 1,
        // 2, 3, and a trailing dot adds a 0 part.
        while (! text.isEmpty() && *text != '.')
            ++text;
        if (text.isEmpty())
            return parts;
        ++text; // the dot
    }
}

juce::String publishedVersion (const juce::XmlElement& root)
{
    return root.getStringAttribute (versionAttribute);
}

std::unique_ptr<juce::XmlElement> newsRoot (outsidexml::Parsed parsed)
{
    // Text the reader refuses, or any other root tag, gives null.
    if (parsed.element == nullptr || ! parsed.element->hasTagName (rootTag))
        return nullptr;
    return std::move (parsed.element);
}
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return newsRoot (outsidexml::parse (text, maxBytes));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    return newsRoot (outsidexml::parseFile (file, maxBytes));
}

juce::Array<NotificationItem> itemsFor (const juce::XmlElement& root, const juce::String& currentVersion)
{
    const auto version = publishedVersion (root);

    if (! isNewerVersion (version, currentVersion))
        return {};

    return { NotificationItem { "New Version Available: v." + version,
                                "Log in to your account to download the new version.",
                                "https://www.tervalo.com/account/?source=pni",
                                root.getStringAttribute (categoryAttribute) } };
}

bool marksUnread (const juce::XmlElement& root, const juce::String& currentVersion)
{
    return isNewerVersion (publishedVersion (root), currentVersion)
           && root.getStringAttribute (categoryAttribute).contains (unreadKeyword);
}

juce::String withCrLf (const juce::String& text)
{
    juce::String result;
    // Reserves the UTF-8 size plus an eighth of the length and 16 bytes, as headroom for the
    // inserted carriage returns.
    result.preallocateBytes (text.getNumBytesAsUTF8() + (size_t) text.length() / 8 + 16);

    juce::juce_wchar previous = 0;
    for (auto character : text)
    {
        // A "\n" already preceded by "\r" is copied as it is, so "a\nb\r\nc" becomes
        // "a\r\nb\r\nc".
        if (character == '\n' && previous != '\r')
            result << '\r';
        result << character;
        previous = character;
    }
    return result;
}

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto candidateParts = versionParts (candidate);
    const auto currentParts = versionParts (current);

    if (! candidateParts.has_value() || ! currentParts.has_value())
        return false;

    // A missing part counts as 0.
    const auto partAt = [] (const std::vector<int>& parts, size_t index) { return index < parts.size() ? parts[index] : 0; };

    // Parts are compared up to the longer list and the first difference decides: "1.10" is newer
    // than "1.9" because 10 > 9, while "1.2" against "1.2.0" is equal and gives false.
    for (size_t i = 0; i < std::max (candidateParts->size(), currentParts->size()); ++i)
    {
        const auto candidateValue = partAt (*candidateParts, i);
        const auto currentValue = partAt (*currentParts, i);

        if (currentValue != candidateValue)
            return currentValue < candidateValue;
    }
    return false;
}
} // namespace kestrin::newsdocument
