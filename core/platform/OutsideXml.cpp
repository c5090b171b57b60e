#include "core/platform/OutsideXml.h"

#include "core/platform/Platform.h"

// expat: a conforming parser, fuzzed continuously by OSS-Fuzz, that refuses by itself what a
// check in front of another parser would have to find (references to undeclared entities or
// to characters XML does not allow, NUL bytes, "--" inside a comment, an attribute given
// twice, a text cut short). It reports a document type through a handler, where we stop at
// once: no declaration is ever read and, with no external-entity handler set, no file is ever
// named to anyone. Its handlers hand us one event at a time, so the element is built with a
// stack of our own instead of one call per nesting level.
#include <expat.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace outsidexml
{
namespace
{
Parsed refused (const juce::String& why)
{
    return { nullptr, why };
}

juce::String tooLargeText (size_t maxBytes)
{
    return "The text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes.";
}

//==============================================================================
struct ParserDeleter
{
    void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
};

/** Builds the element from expat's events, as JUCE's own reader would build it from the same
    text: attributes in the order written; character data joined across comments and
    references into one text element, which is dropped when it is only white space; each
    CDATA section a text element of its own. */
class ElementBuilder
{
public:
    ElementBuilder()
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
            return refused ("The text could not be read: out of memory.");
        if (numBytes > (size_t) std::numeric_limits<int>::max())
            return refused (tooLargeText ((size_t) std::numeric_limits<int>::max()));

        const auto status = XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE);

        if (refusal.isNotEmpty())
            return refused (refusal);

        if (status != XML_STATUS_OK || root == nullptr)
        {
            const auto error = XML_GetErrorCode (parser.get());
            const auto* description = XML_ErrorString (error);
            return refused ("The text is not well-formed XML: " + juce::String (description != nullptr ? description : "unknown error")
                            + " at line " + juce::String ((juce::uint64) XML_GetCurrentLineNumber (parser.get()))
                            + ", column " + juce::String ((juce::uint64) XML_GetCurrentColumnNumber (parser.get()) + 1) + ".");
        }

        return { std::move (root), {} };
    }

private:
    /** An element whose end tag has not come yet, with the children it has so far: they are
        attached when it closes, since JUCE appends a child by walking the ones before it. */
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser;
    std::vector<OpenElement> openElements;
    std::unique_ptr<juce::XmlElement> root;
    std::string pendingText;
    juce::String refusal;

    static ElementBuilder& of (void* userData) { return *static_cast<ElementBuilder*> (userData); }

    bool stopped() const noexcept { return refusal.isNotEmpty(); }

    void stop (const juce::String& why)
    {
        if (stopped())
            return;
        refusal = why;
        XML_StopParser (parser.get(), XML_FALSE);
    }

    void addChild (std::unique_ptr<juce::XmlElement> child)
    {
        if (! openElements.empty())
            openElements.back().children.push_back (std::move (child));
    }

    void flushText()
    {
        if (pendingText.empty())
            return;

        auto text = juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size());
        pendingText.clear();

        if (text.containsNonWhitespaceChars())
            addChild (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (text)));
    }

    //==============================================================================
    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);
        if (self.stopped())
            return;

        self.flushText();

        if (self.openElements.size() >= (size_t) maxDepth)
            return self.stop ("The text nests elements more than " + juce::String (maxDepth) + " deep.");

        int numAttributes = 0;
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            if (++numAttributes > maxAttributes)
                return self.stop ("The text gives an element more than " + juce::String (maxAttributes) + " attributes.");

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])), juce::String::fromUTF8 (attribute[1]));

        self.openElements.push_back ({ std::move (element), {} });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);
        if (self.stopped() || self.openElements.empty())
            return;

        self.flushText();

        auto closed = std::move (self.openElements.back());
        self.openElements.pop_back();

        // Prepending takes no walk: the children go in from the last.
        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (self.openElements.empty())
            self.root = std::move (closed.element);
        else
            self.addChild (std::move (closed.element));
    }

    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        auto& self = of (userData);
        if (! self.stopped() && ! self.openElements.empty())
            self.pendingText.append (text, (size_t) length);
    }

    static void XMLCALL startCdata (void* userData)
    {
        of (userData).flushText();
    }

    // A CDATA section is a text element of its own even when empty or only white space.
    static void XMLCALL endCdata (void* userData)
    {
        auto& self = of (userData);
        if (self.stopped())
            return;

        self.addChild (std::unique_ptr<juce::XmlElement> (
            juce::XmlElement::createTextElement (juce::String::fromUTF8 (self.pendingText.data(), (int) self.pendingText.size()))));
        self.pendingText.clear();
    }

    // An instruction ends the text before it, as it does for JUCE; a comment does not.
    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).flushText();
    }

    static void XMLCALL documentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).stop ("The text declares a document type or entities.");
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).stop ("The text declares a document type or entities.");
    }

    static void XMLCALL skippedEntity (void* userData, const XML_Char*, int)
    {
        of (userData).stop ("The text refers to an entity.");
    }

    static void XMLCALL ignore (void*, const XML_Char*, int) {}
};

//==============================================================================
bool startsWithUtf16ByteOrderMark (const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
}

/** UTF-16 behind its byte-order mark as UTF-8, pairs of surrogates joined; false for a lone
    surrogate. A last odd byte is left out, as JUCE leaves it. */
bool utf16ToUtf8 (const juce::uint8* bytes, size_t numBytes, std::string& utf8)
{
    const bool bigEndian = bytes[0] == 0xfe;
    const auto unitAt = [&] (size_t index) -> juce::uint32
    {
        const auto* unit = bytes + 2 + 2 * index;
        return bigEndian ? (juce::uint32) ((unit[0] << 8) | unit[1]) : (juce::uint32) ((unit[1] << 8) | unit[0]);
    };

    const auto numUnits = numBytes / 2 - 1;
    utf8.reserve (numUnits * 3);

    for (size_t index = 0; index < numUnits; ++index)
    {
        auto codePoint = unitAt (index);

        if (codePoint >= 0xdc00 && codePoint <= 0xdfff)
            return false;

        if (codePoint >= 0xd800 && codePoint <= 0xdbff)
        {
            if (index + 1 >= numUnits)
                return false;
            const auto low = unitAt (++index);
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (low - 0xdc00);
        }

        char encoded[4];
        const auto length = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor ((juce::juce_wchar) codePoint);
        juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) codePoint);
        utf8.append (encoded, length);
    }
    return true;
}

Parsed parseUtf8 (const char* utf8, size_t numBytes)
{
    return ElementBuilder().run (utf8, numBytes);
}
} // namespace

Parsed parse (const void* data, size_t numBytes, size_t maxBytes)
{
    if (numBytes > maxBytes || numBytes > (size_t) std::numeric_limits<int>::max())
        return refused (tooLargeText (maxBytes));
    if (data == nullptr || numBytes == 0)
        return refused ("The text is empty.");

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto* text = static_cast<const char*> (data);

    if (startsWithUtf16ByteOrderMark (bytes, numBytes))
    {
        std::string utf8;
        if (! utf16ToUtf8 (bytes, numBytes, utf8))
            return refused ("The text is not valid UTF-16.");
        return parseUtf8 (utf8.data(), utf8.size());
    }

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

Parsed parse (const juce::String& text, size_t maxBytes)
{
    const auto numBytes = text.getNumBytesAsUTF8();
    if (numBytes > maxBytes)
        return refused (tooLargeText (maxBytes));
    if (numBytes == 0)
        return refused ("The text is empty.");

    return parseUtf8 (text.toRawUTF8(), numBytes);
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

Parsed parseBinaryState (const void* data, size_t numBytes, size_t maxBytes)
{
    // The magic number that copyXmlToBinary writes ahead of the text's length.
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    constexpr size_t headerSize = 8;

    if (data == nullptr || numBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return refused ("The data is not a saved state.");

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (textLength > numBytes - headerSize)
        return refused ("The saved state is cut short.");

    return parse (bytes + headerSize, textLength, maxBytes);
}
} // namespace outsidexml
