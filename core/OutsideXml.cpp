/*
 * Turns text, raw bytes, a file or a binary saved state into one XML element, or into a reason for
 * refusing it, never both. Every entry point first checks size and emptiness, then funnels into
 * parseText, which drops a leading byte-order mark and runs WholeElementCheck in a single forward
 * pass over the UTF-8 bytes. Only text that passes that pass is handed to juce::XmlDocument.
 * parseFile reads at most maxBytes of a regular file, and parseBinaryState strips its eight-byte
 * header; both then go through parse, so the same limits apply everywhere.
 */
#include "core/OutsideXml.h"

#include "core/Platform.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace outsidexml
{
namespace
{
// A refusal has a null element, so callers can test the element alone; the reason is the text to
// show.
Parsed refused (const juce::String& why)
{
    return { nullptr, why };
}

/** One pass over the text that finds what JUCE's parser must never see: declarations,
    references to anything but the predefined entities, nesting beyond maxDepth, a text cut
    off anywhere inside its element, and anything but white space, comments and processing
    instructions after it. Linear in the text; no recursion. */
class WholeElementCheck
{
public:
    // The pass reads up to the text's terminating zero byte, and the position only moves forward,
    // so the text must stay alive and unchanged for the whole run.
    explicit WholeElementCheck (const char* text) : position (text) {}

    /** Empty when the text is one whole element, else why it is not. */
    juce::String run()
    {
        // Leading markup, one element, trailing markup, then the zero byte. For "<a/><b/>",
        // skipMarkupAround stops at the second '<', so the position is not at zero and the text is
        // refused.
        if (! skipMarkupAround())
            return refusal;
        if (*position != '<')
            return "The text holds no element.";
        if (! element() || ! skipMarkupAround())
            return refusal;
        if (*position != 0)
            return "The text goes on after its element.";
        return {};
    }

private:
    const char* position;
    // Views into the text: the size is the current depth, and the back is the name the next end
    // tag must match.
    std::vector<std::string_view> openTags;
    // Keeps the first reason only, since every helper returns refuse's false straight up without
    // trying further.
    juce::String refusal;

    bool refuse (const juce::String& why)
    {
        refusal = why;
        return false;
    }

    bool startsWith (const char* prefix) const
    {
        return std::strncmp (position, prefix, std::strlen (prefix)) == 0;
    }

    // The prefixes are lowercase. A zero byte mismatches any prefix character, so the loop never
    // reads past the text; "&AMP;" matches "amp;".
    bool startsWithIgnoringCase (const char* prefix) const
    {
        for (size_t i = 0; prefix[i] != 0; ++i)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) position[i]) != (juce::juce_wchar) prefix[i])
                return false;
        return true;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Any byte of a multi-byte character counts; the parser then judges the name itself.
    static bool isNameCharacter (char c)
    {
        // Bytes of 0x80 and above pass unchecked, so a name in UTF-8 is walked over in full.
        const auto byte = (unsigned char) c;
        return byte >= 0x80 || juce::CharacterFunctions::isLetterOrDigit ((char) byte) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    void skipSpace()
    {
        while (isSpace (*position))
            ++position;
    }

    std::string_view readName()
    {
        const auto* start = position;
        while (isNameCharacter (*position))
            ++position;
        return { start, (size_t) (position - start) };
    }

    // On success the position lands just past the terminator: "<!--a-->b" leaves it at 'b'.
    bool skipPast (const char* end, const char* what)
    {
        const auto* found = std::strstr (position, end);
        if (found == nullptr)
            return refuse (juce::String ("The text ends inside ") + what + ".");
        position = found + std::strlen (end);
        return true;
    }

    /** White space, comments and processing instructions (the XML declaration among them)
        before and after the element. Any other "<!" is a declaration. */
    bool skipMarkupAround()
    {
        for (;;)
        {
            skipSpace();

            // "<!--" must be tested before "<!", or every comment would be refused as a
            // declaration.
            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->", "a comment"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("?>", "a processing instruction"))
                    return false;
            }
            else if (startsWith ("<!"))
            {
                return refuse ("The text declares a document type or entities.");
            }
            else
            {
                return true;
            }
        }
    }

    /** The element at the position with everything inside it. */
    bool element()
    {
        if (! startTag())
            return false;

        // Start tags push and end tags pop, so nesting is tracked without recursion. The loop ends
        // when the root's end tag empties the stack.
        while (! openTags.empty())
        {
            const auto c = *position;

            if (c == 0)
                return refuse ("The text ends inside the element " + juce::String (openTags.back().data(), openTags.back().size()) + ".");

            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else if (c != '<')
            {
                // Plain text, a stray '>' included, is passed over a byte at a time.
                ++position;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->", "a comment"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                // Also tested before "<!" for the same reason as comments.
                if (! skipPast ("]]>", "a CDATA section"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("?>", "a processing instruction"))
                    return false;
            }
            else if (startsWith ("<!"))
            {
                return refuse ("The text declares a document type or entities.");
            }
            else if (startsWith ("</"))
            {
                if (! endTag())
                    return false;
            }
            else if (! startTag())
            {
                return false;
            }
        }
        return true;
    }

    bool startTag()
    {
        // Tested before anything is consumed. With maxDepth 3, root, child and grandchild fit, and
        // a fourth level, even a self-closing one, is refused because the size is already 3.
        if (openTags.size() >= (size_t) maxDepth)
            return refuse ("The text nests elements more than " + juce::String (maxDepth) + " deep.");

        ++position; // '<'
        const auto name = readName();
        if (name.empty())
            return refuse ("The text has a tag without a name.");

        for (;;)
        {
            skipSpace();

            if (*position == 0)
                return refuse ("The text ends inside a start tag.");

            // A self-closing tag pushes nothing, so a self-closing root leaves the stack empty and
            // element() returns at once.
            if (startsWith ("/>"))
            {
                position += 2;
                return true;
            }

            if (*position == '>')
            {
                ++position;
                openTags.push_back (name);
                return true;
            }

            if (! attribute())
                return false;
        }
    }

    bool attribute()
    {
        // Any character that cannot start a name, such as a quote or '<', ends up here.
        if (readName().empty())
            return refuse ("The text has an unexpected character in a start tag.");

        skipSpace();
        if (*position != '=')
            return refuse (*position == 0 ? "The text ends inside a start tag." : "The text has an attribute without a value.");

        ++position;
        skipSpace();
        const auto quote = *position;
        if (quote != '"' && quote != '\'')
            return refuse (quote == 0 ? "The text ends inside a start tag." : "The text has an attribute value without quotes.");

        for (++position; *position != quote;)
        {
            if (*position == 0)
                return refuse ("The text ends inside an attribute value.");
            // A '<' is refused inside an attribute value, including within the start tag.
            if (*position == '<')
                return refuse ("The text has a '<' inside an attribute value.");

            if (*position == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++position;
            }
        }
        // Steps past the closing quote; the value may hold the other kind of quote.
        ++position;
        return true;
    }

    bool endTag()
    {
        position += 2; // "</"
        const auto name = readName();

        // The stack is never empty here, because element() only loops while a tag is open.
        if (name != openTags.back())
            return refuse ("The text closes an element it did not open.");

        skipSpace();
        if (*position != '>')
            return refuse (*position == 0 ? "The text ends inside an end tag." : "The text has a malformed end tag.");

        ++position;
        openTags.pop_back();
        return true;
    }

    /** A predefined entity (the parser takes them in any case) or a character number. */
    bool reference()
    {
        ++position; // '&'

        // Only the five predefined names are accepted, in any case. Any other named reference is
        // refused, so no entity defined elsewhere can expand.
        for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWithIgnoringCase (entity))
            {
                position += std::strlen (entity);
                return true;
            }
        }

        if (*position == '#')
        {
            ++position;
            const bool hex = *position == 'x' || *position == 'X';
            if (hex)
                ++position;

            int digits = 0;
            while (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *position) >= 0
                       : (*position >= '0' && *position <= '9'))
            {
                ++position;
                ++digits;
            }

            // At most 6 hex or 7 decimal digits, followed by ';'. "&#x41;" passes; "&#;" and
            // "&#65" are refused. The number's value is not checked here.
            if (digits > 0 && digits <= (hex ? 6 : 7) && *position == ';')
            {
                ++position;
                return true;
            }
            return refuse ("The text has a malformed character reference.");
        }

        return refuse ("The text refers to an entity.");
    }
};

Parsed parseText (juce::String text)
{
    // A byte-order mark that came along inside a text (bytes lose theirs when they are read).
    if (text.startsWithChar ((juce::juce_wchar) 0xfeff))
        text = text.substring (1);

    // The check reads the UTF-8 form of the same string the parser gets, so both see the same
    // content.
    if (const auto why = WholeElementCheck (text.toRawUTF8()).run(); why.isNotEmpty())
        return refused (why);

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    // Either a missing element or a recorded parse error counts as a refusal.
    if (element == nullptr || document.getLastParseError().isNotEmpty())
        return refused ("The text is not well-formed XML: " + document.getLastParseError());

    return { std::move (element), {} };
}

juce::String tooLargeText (size_t maxBytes)
{
    return "The text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes.";
}
} // namespace

Parsed parse (const void* data, size_t numBytes, size_t maxBytes)
{
    // The size test comes before the null test, so a null pointer with an oversized count reports
    // "too large". The second bound keeps the int cast below exact.
    if (numBytes > maxBytes || numBytes > (size_t) std::numeric_limits<int>::max())
        return refused (tooLargeText (maxBytes));
    if (data == nullptr || numBytes == 0)
        return refused ("The text is empty.");

    return parseText (juce::String::createStringFromData (data, (int) numBytes));
}

Parsed parse (const juce::String& text, size_t maxBytes)
{
    // The limit is measured in UTF-8 bytes, the same unit the byte entry point uses.
    if (text.getNumBytesAsUTF8() > maxBytes)
        return refused (tooLargeText (maxBytes));

    return parseText (text);
}

Parsed parseFile (const juce::File& file, size_t maxBytes)
{
    const auto start = platform::readStartOfRegularFile (file, maxBytes);

    if (! start.readable)
        return refused ("The file is missing, unreadable or not a regular file.");
    // A file with more behind the bytes read is refused as too large rather than parsed from a
    // cut-off start.
    if (start.hasMore)
        return refused (tooLargeText (maxBytes));

    return parse (start.bytes.getData(), start.bytes.getSize(), maxBytes);
}

Parsed parseBinaryState (const void* data, size_t numBytes, size_t maxBytes)
{
    // The magic number that copyXmlToBinary writes ahead of the text's length.
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    constexpr size_t headerSize = 8;

    // The header holds the magic number and then the text length, both little-endian 32-bit
    // values. Exactly 8 bytes means no text at all, so that is refused too.
    if (data == nullptr || numBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return refused ("The data is not a saved state.");

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    // numBytes is above 8 here, so the subtraction cannot wrap. A length of 10 in 15 bytes (7
    // after the header) is refused; a length shorter than the data parses only that many bytes.
    if (textLength > numBytes - headerSize)
        return refused ("The saved state is cut short.");

    // Going through parse applies maxBytes to the stated length and refuses a length of zero as
    // empty.
    return parse (bytes + headerSize, textLength, maxBytes);
}
} // namespace outsidexml
