#include "core/platform/OutsideXml.h"

#include "core/platform/Platform.h"

// expat: a conforming parser, fuzzed continuously by OSS-Fuzz, that refuses by itself what a
// check in front of another parser would have to find (references to undeclared entities or
// to characters XML does not allow, NUL bytes, "--" inside a comment, an attribute given
// twice, a text cut short). It reports a document type through a handler, where we stop at
// once: no declaration is ever read and, with no external-entity handler set, no file is ever
// named to anyone. Its handlers hand us one event at a time, so the text is recorded with a
// stack of our own instead of one call per nesting level.
#include <expat.h>

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace outsidexml
{
namespace
{
constexpr auto outOfMemoryText = "The text could not be read: out of memory.";

Parsed refused (const juce::String& why)
{
    return { nullptr, why };
}

juce::String tooLargeText (size_t maxBytes)
{
    return "The text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes.";
}

/** Why a handler stopped the parse. Kept as a plain value, so that stopping allocates nothing
    and the text is made only once expat has returned. */
enum class Stop
{
    none,
    documentType,
    entityReference,
    tooDeep,
    tooManyAttributes,
    tooManyElements,
    tooManyNames,
    outOfMemory,
    failed,
};

juce::String refusalText (Stop reason)
{
    switch (reason)
    {
        case Stop::documentType: return "The text declares a document type or entities.";
        case Stop::entityReference: return "The text refers to an entity.";
        case Stop::tooDeep: return "The text nests elements more than " + juce::String (maxDepth) + " deep.";
        case Stop::tooManyAttributes: return "The text gives an element more than " + juce::String (maxAttributes) + " attributes.";
        case Stop::tooManyElements: return "The text holds more than " + juce::String (maxElements) + " elements.";
        case Stop::tooManyNames: return "The text uses more than " + juce::String (maxDistinctNames) + " different names.";
        case Stop::outOfMemory: return outOfMemoryText;
        case Stop::failed:
        case Stop::none: break;
    }
    return "The text could not be read.";
}

//==============================================================================
struct ParserDeleter
{
    void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
};

/** Reads a text with expat and builds the element from it, as JUCE's own reader would build it
    from the same text: attributes in the order written; character data joined across comments
    and references into one text element, which is dropped when it is only white space; each
    CDATA section a text element of its own.

    While expat reads, the text is only recorded: its names once each, by number. The element
    is built once the whole text is taken, so a refused text never adds a name to JUCE's global
    string pool, which keeps a name until it is collected and shifts its sorted array for every
    new one; and each name of a taken text is looked up in that pool once. */
class ElementReader
{
public:
    ElementReader()
        // The document's own encoding declaration is overridden: the bytes are UTF-8 by now.
        : parser (XML_ParserCreate ("UTF-8"))
    {
        if (parser == nullptr)
            return;

        XML_SetUserData (parser.get(), this);
        XML_SetElementHandler (parser.get(), startElement, endElement);
        XML_SetCharacterDataHandler (parser.get(), characterData);
        XML_SetCdataSectionHandler (parser.get(), startCdata, endCdata);
        XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);
        XML_SetStartDoctypeDeclHandler (parser.get(), documentType);
        XML_SetEntityDeclHandler (parser.get(), entityDeclaration);
        XML_SetSkippedEntityHandler (parser.get(), skippedEntity);
        // With a default handler set, expat passes a reference to a declared entity on instead of
        // expanding it; there can be none, as the document type stops the parse, but should one
        // ever slip through, its text is dropped, never read as content.
        XML_SetDefaultHandler (parser.get(), ignore);
        XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    }

    Parsed run (const char* utf8, size_t numBytes)
    {
        if (parser == nullptr)
            return refused (outOfMemoryText);
        if (numBytes > (size_t) std::numeric_limits<int>::max())
            return refused (tooLargeText ((size_t) std::numeric_limits<int>::max()));

        const auto status = XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE);

        if (stopReason != Stop::none)
            return refused (refusalText (stopReason));

        if (status != XML_STATUS_OK || nodes.empty() || ! openElements.empty())
        {
            const auto error = XML_GetErrorCode (parser.get());
            if (error == XML_ERROR_NO_MEMORY)
                return refused (outOfMemoryText);

            const auto* description = XML_ErrorString (error);
            return refused ("The text is not well-formed XML: " + juce::String (description != nullptr ? description : "unknown error")
                            + " at line " + juce::String ((juce::uint64) XML_GetCurrentLineNumber (parser.get()))
                            + ", column " + juce::String ((juce::uint64) XML_GetCurrentColumnNumber (parser.get()) + 1) + ".");
        }

        return { build(), {} };
    }

private:
    /** An element or a run of text as the text holds it. */
    struct Node
    {
        int parent = -1; // the element it is in; none for the root
        int name = -1;   // the number of its name; none for a run of text
        std::vector<std::pair<int, juce::String>> attributes;
        juce::String text;
    };

    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser;
    std::vector<Node> nodes; // in the order the text holds them, the root first
    std::vector<int> openElements;
    std::unordered_map<std::string, int> nameNumbers;
    std::string nameToFind; // kept, so that finding a name known already allocates nothing
    std::string pendingText;
    Stop stopReason = Stop::none;

    bool stopped() const noexcept { return stopReason != Stop::none; }

    void stop (Stop reason) noexcept
    {
        if (stopped())
            return;
        stopReason = reason;
        XML_StopParser (parser.get(), XML_FALSE);
    }

    /** Every handler runs its event through here: nothing may unwind through expat's C frames,
        so a failure stops the parse and becomes the refusal once expat has returned. */
    template <typename Event>
    static void handle (void* userData, Event&& event) noexcept
    {
        auto& self = *static_cast<ElementReader*> (userData);
        if (self.stopped())
            return;

        try
        {
            event (self);
        }
        catch (const std::bad_alloc&)
        {
            self.stop (Stop::outOfMemory);
        }
        catch (...)
        {
            self.stop (Stop::failed);
        }
    }

    //==============================================================================
    /** The number of a name, or -1 when it would be one name too many (the parse is stopped). */
    int numberOfName (const XML_Char* name)
    {
        nameToFind.assign (name);
        if (const auto known = nameNumbers.find (nameToFind); known != nameNumbers.end())
            return known->second;

        if (nameNumbers.size() >= (size_t) maxDistinctNames)
        {
            stop (Stop::tooManyNames);
            return -1;
        }

        const auto number = (int) nameNumbers.size();
        nameNumbers.emplace (nameToFind, number);
        return number;
    }

    /** Room for one more element or run of text, or the parse is stopped. */
    bool canAddNode()
    {
        if (nodes.size() < (size_t) maxElements)
            return true;
        stop (Stop::tooManyElements);
        return false;
    }

    void addText (juce::String text)
    {
        if (openElements.empty() || ! canAddNode())
            return;

        Node node;
        node.parent = openElements.back();
        node.text = std::move (text);
        nodes.push_back (std::move (node));
    }

    void flushText()
    {
        if (pendingText.empty())
            return;

        auto text = juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size());
        pendingText.clear();

        if (text.containsNonWhitespaceChars())
            addText (std::move (text));
    }

    void openElement (const XML_Char* name, const XML_Char** attributes)
    {
        flushText();
        if (stopped())
            return;

        if (openElements.size() >= (size_t) maxDepth)
            return stop (Stop::tooDeep);

        int numAttributes = 0;
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            if (++numAttributes > maxAttributes)
                return stop (Stop::tooManyAttributes);

        if (! canAddNode())
            return;

        Node node;
        node.parent = openElements.empty() ? -1 : openElements.back();
        node.name = numberOfName (name);
        node.attributes.reserve ((size_t) numAttributes);

        for (auto* attribute = attributes; *attribute != nullptr && ! stopped(); attribute += 2)
            node.attributes.emplace_back (numberOfName (attribute[0]), juce::String::fromUTF8 (attribute[1]));

        if (stopped())
            return;

        nodes.push_back (std::move (node));
        openElements.push_back ((int) nodes.size() - 1);
    }

    void closeElement()
    {
        flushText();
        if (! openElements.empty())
            openElements.pop_back();
    }

    //==============================================================================
    /** The element from what was recorded: each name is pooled once, and each element takes
        its children from the last, since JUCE appends a child by walking the ones before it
        and prepends without a walk. */
    std::unique_ptr<juce::XmlElement> build() const
    {
        std::vector<juce::Identifier> names (nameNumbers.size());
        for (const auto& [name, number] : nameNumbers)
            names[(size_t) number] = juce::String::fromUTF8 (name.data(), (int) name.size());

        std::vector<std::unique_ptr<juce::XmlElement>> elements;
        elements.reserve (nodes.size());

        for (const auto& node : nodes)
        {
            if (node.name < 0)
            {
                elements.emplace_back (juce::XmlElement::createTextElement (node.text));
                continue;
            }

            auto element = std::make_unique<juce::XmlElement> (names[(size_t) node.name]);
            for (const auto& [name, value] : node.attributes)
                element->setAttribute (names[(size_t) name], value);
            elements.push_back (std::move (element));
        }

        for (auto index = elements.size(); --index > 0;)
            elements[(size_t) nodes[index].parent]->prependChildElement (elements[index].release());

        return std::move (elements.front());
    }

    //==============================================================================
    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        handle (userData, [&] (ElementReader& self) { self.openElement (name, attributes); });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        handle (userData, [] (ElementReader& self) { self.closeElement(); });
    }

    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        handle (userData, [&] (ElementReader& self)
                {
                    if (! self.openElements.empty())
                        self.pendingText.append (text, (size_t) length);
                });
    }

    static void XMLCALL startCdata (void* userData)
    {
        handle (userData, [] (ElementReader& self) { self.flushText(); });
    }

    // A CDATA section is a text element of its own even when empty or only white space.
    static void XMLCALL endCdata (void* userData)
    {
        handle (userData, [] (ElementReader& self)
                {
                    auto text = juce::String::fromUTF8 (self.pendingText.data(), (int) self.pendingText.size());
                    self.pendingText.clear();
                    self.addText (std::move (text));
                });
    }

    // An instruction ends the text before it, as it does for JUCE; a comment does not.
    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        handle (userData, [] (ElementReader& self) { self.flushText(); });
    }

    static void XMLCALL documentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<ElementReader*> (userData)->stop (Stop::documentType);
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<ElementReader*> (userData)->stop (Stop::documentType);
    }

    static void XMLCALL skippedEntity (void* userData, const XML_Char*, int)
    {
        static_cast<ElementReader*> (userData)->stop (Stop::entityReference);
    }

    static void XMLCALL ignore (void*, const XML_Char*, int) {}
};

//==============================================================================
bool startsWithUtf16ByteOrderMark (const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
}

/** expat takes a text with a NUL in its first two bytes for UTF-16 without its byte-order
    mark, which XML does not allow and JUCE never read: it read such bytes as UTF-8 and stopped
    at the first NUL. */
bool looksLikeUnmarkedUtf16 (const char* text, size_t numBytes)
{
    return numBytes > 0 && (text[0] == 0 || (numBytes > 1 && text[1] == 0));
}

/** UTF-16 behind its byte-order mark as UTF-8, pairs of surrogates joined; why not, for a lone
    surrogate or a NUL. A last odd byte is left out, as JUCE leaves it. */
const char* utf16ToUtf8 (const juce::uint8* bytes, size_t numBytes, std::string& utf8)
{
    const bool bigEndian = bytes[0] == 0xfe;
    const auto unitAt = [&] (size_t index) -> juce::uint32
    {
        const auto* unit = bytes + 2 + 2 * index;
        return bigEndian ? (juce::uint32) ((unit[0] << 8) | unit[1]) : (juce::uint32) ((unit[1] << 8) | unit[0]);
    };
    constexpr auto notUtf16 = "The text is not valid UTF-16.";

    const auto numUnits = numBytes / 2 - 1;
    utf8.reserve (numUnits * 3);

    for (size_t index = 0; index < numUnits; ++index)
    {
        auto codePoint = unitAt (index);

        // No text may hold a NUL; at the start of the UTF-8 it would make expat guess UTF-16.
        if (codePoint == 0)
            return "The text holds a NUL character.";

        if (codePoint >= 0xdc00 && codePoint <= 0xdfff)
            return notUtf16;

        if (codePoint >= 0xd800 && codePoint <= 0xdbff)
        {
            if (index + 1 >= numUnits)
                return notUtf16;
            const auto low = unitAt (++index);
            if (low < 0xdc00 || low > 0xdfff)
                return notUtf16;
            codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (low - 0xdc00);
        }

        char encoded[4];
        const auto length = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor ((juce::juce_wchar) codePoint);
        juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) codePoint);
        utf8.append (encoded, length);
    }
    return nullptr;
}

Parsed parseUtf8 (const char* utf8, size_t numBytes)
{
    return ElementReader().run (utf8, numBytes);
}

Parsed parseBytes (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto* text = static_cast<const char*> (data);

    if (startsWithUtf16ByteOrderMark (bytes, numBytes))
    {
        std::string utf8;
        if (const auto* why = utf16ToUtf8 (bytes, numBytes, utf8))
            return refused (why);
        return parseUtf8 (utf8.data(), utf8.size());
    }

    if (looksLikeUnmarkedUtf16 (text, numBytes))
        return refused ("The text looks like UTF-16 without a byte-order mark.");

    // JUCE reads bytes that are not UTF-8 as Windows-1252, so a file saved in that code page
    // loads as it always has. A NUL byte, which no text may hold, goes to the parser as it is.
    const bool holdsNul = std::memchr (data, 0, numBytes) != nullptr;
    if (! holdsNul && ! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
    {
        const auto decoded = juce::String::createStringFromData (data, (int) numBytes);
        return parseUtf8 (decoded.toRawUTF8(), decoded.getNumBytesAsUTF8());
    }

    return parseUtf8 (text, numBytes);
}

/** Memory that runs out anywhere in a read refuses the text, as a failure inside expat's
    handlers does. */
template <typename Read>
Parsed refusedWhenMemoryRunsOut (Read&& read)
{
    try
    {
        return read();
    }
    catch (const std::bad_alloc&)
    {
        return refused (outOfMemoryText);
    }
}
} // namespace

Parsed parse (const void* data, size_t numBytes, size_t maxBytes)
{
    if (numBytes > maxBytes || numBytes > (size_t) std::numeric_limits<int>::max())
        return refused (tooLargeText (maxBytes));
    if (data == nullptr || numBytes == 0)
        return refused ("The text is empty.");

    return refusedWhenMemoryRunsOut ([&] { return parseBytes (data, numBytes); });
}

Parsed parse (const juce::String& text, size_t maxBytes)
{
    const auto numBytes = text.getNumBytesAsUTF8();
    if (numBytes > maxBytes)
        return refused (tooLargeText (maxBytes));
    if (numBytes == 0)
        return refused ("The text is empty.");

    return refusedWhenMemoryRunsOut ([&] { return parseUtf8 (text.toRawUTF8(), numBytes); });
}
Parsed parseFile (const juce::File& file, size_t maxBytes)
{
    const auto start = platform::readStartOfRegularFile (file, maxBytes);

    if (! start.readable)
        return refused ("The file is missing, unreadable or not a regular file.");
    if (start.hasMore)
        return refused (tooLargeText (maxBytes));

    return parse (start.bytes.getData(), start.bytes.getSize(), maxBytes);
}

bool startsAsBinaryState (const void* data, size_t numBytes)
{
    return data != nullptr && numBytes >= sizeof (binaryStateMagic) && juce::ByteOrder::littleEndianInt (data) == binaryStateMagic;
}

Parsed parseBinaryState (const void* data, size_t numBytes, size_t maxBytes)
{
    constexpr size_t headerSize = 8;

    if (! startsAsBinaryState (data, numBytes) || numBytes <= headerSize)
        return refused ("The data is not a saved state.");

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (textLength > numBytes - headerSize)
        return refused ("The saved state is cut short.");

    return parse (bytes + headerSize, textLength, maxBytes);
}
} // namespace outsidexml
