#include "news/NewsDocument.h"

#include <limits>

namespace kestrin::newsdocument
{
namespace
{
juce::StringArray splitAtDots (const juce::String& version)
{
    juce::StringArray parts;

    if (version.isEmpty())
        return parts;

    auto rest = version;
    for (auto dot = rest.indexOfChar ('.'); dot >= 0; dot = rest.indexOfChar ('.'))
    {
        parts.add (rest.substring (0, dot));
        rest = rest.substring (dot + 1);
    }
    parts.add (rest);
    return parts;
}

/** The leading decimal integer of a version part, clamped to the int range. */
int versionPartValue (const juce::String& part)
{
    auto text = part.getCharPointer();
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

juce::String publishedVersion (const juce::XmlElement& root)
{
    return root.getStringAttribute (versionAttribute);
}
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    // JUCE's parser forgives a start tag cut off at the end of the text; a news document
    // always ends with the close of its root.
    if (! text.trimEnd().endsWithChar ('>'))
        return nullptr;

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();

    if (root == nullptr || document.getLastParseError().isNotEmpty() || ! root->hasTagName (rootTag))
        return nullptr;

    return root;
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
    result.preallocateBytes (text.getNumBytesAsUTF8() + (size_t) text.length() / 8 + 16);

    juce::juce_wchar previous = 0;
    for (auto character : text)
    {
        if (character == '\n' && previous != '\r')
            result << '\r';
        result << character;
        previous = character;
    }
    return result;
}

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    auto candidateParts = splitAtDots (candidate);
    auto currentParts = splitAtDots (current);

    while (candidateParts.size() < currentParts.size())
        candidateParts.add ("0");
    while (currentParts.size() < candidateParts.size())
        currentParts.add ("0");

    for (int i = 0; i < candidateParts.size(); ++i)
    {
        const auto candidateValue = versionPartValue (candidateParts[i]);
        const auto currentValue = versionPartValue (currentParts[i]);

        if (currentValue != candidateValue)
            return currentValue < candidateValue;
    }
    return false;
}
} // namespace kestrin::newsdocument
