#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way in for XML that comes from outside the plug-in: host and CLAP states, preset
    files, the settings files, the clipboard, the news cache and download, the render tool's
    state file. Every route hands its bytes to `parse` with its own cap.

    One conforming parser (expat) both judges the text and builds the element from it, so no
    second reader can see a text differently. A text is taken only when it is at most the cap
    long, well-formed, declares no document type or entity, nests at most `maxDepth` elements
    with at most `maxAttributes` attributes each, and holds at most `maxElements` elements with
    at most `maxDistinctNames` names among them. Nothing is ever expanded but the five
    predefined entities and character numbers, and no file is ever opened. The element holds
    what JUCE's own reader builds from the same text, and is built only once the whole text is
    taken. Memory that runs out refuses the text; no exception leaves a read. */
namespace outsidexml
{
/** The element, or null and why not. */
struct Parsed
{
    std::unique_ptr<juce::XmlElement> element;
    juce::String refusal;

    explicit operator bool() const noexcept { return element != nullptr; }
};

/** Deeper than any document we write or read; an element frees its children one call per level. */
inline constexpr int maxDepth = 32;

/** Our largest element, the state, has about 35; JUCE adds each attribute by walking the ones
    before it, so a bound keeps building linear. */
inline constexpr int maxAttributes = 256;

/** What one text may build, far beyond the one element with its attributes that every route
    reads (a settings file's root holds up to `maxAttributes` keys). JUCE keeps every element
    and attribute name in one global pool, a sorted array that each new name shifts and that
    drops unused names only when it collects them, at most every 30 s. Each run of text between
    elements is an element of its own to JUCE and counts as one. */
inline constexpr int maxElements = 4096;
inline constexpr int maxDistinctNames = 1024;

/** Bytes as they come, decoded as JUCE decodes a file: UTF-16 with its byte-order mark, else
    UTF-8 (a byte-order mark allowed), and bytes that are no UTF-8 at all as Windows-1252.
    UTF-16 without its mark is refused, as XML wants and as JUCE never read it. */
Parsed parse (const void* data, size_t numBytes, size_t maxBytes);
Parsed parse (const juce::String& text, size_t maxBytes);

/** A regular file of at most maxBytes (read without ever blocking; see platform). */
Parsed parseFile (const juce::File& file, size_t maxBytes);

/** The magic number that JUCE's binary wrapping of a state (`copyXmlToBinary`) writes ahead of
    the text's length. */
inline constexpr juce::uint32 binaryStateMagic = 0x21324356;

/** True when the data starts with the magic number of JUCE's binary wrapping of a state
    (`copyXmlToBinary`), so that it is read by `parseBinaryState` or not at all. */
bool startsAsBinaryState (const void* data, size_t numBytes);

/** JUCE's binary wrapping of a state (`copyXmlToBinary`): a magic number, the text's length,
    the text and a zero. The whole text must be inside the data; the zero may be missing. Every
    reader of a wrapped state (host and CLAP states, the render tool) judges it here. */
Parsed parseBinaryState (const void* data, size_t numBytes, size_t maxBytes);
} // namespace outsidexml
