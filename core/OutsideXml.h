#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way in for XML that comes from outside the plug-in: host and CLAP states, preset
    files, the settings files, the clipboard, the news cache and download, the render tool's
    state file. Every route hands its bytes to `parse` with its own cap.

    A text is taken only when it is at most the cap long, declares nothing (no DOCTYPE, no
    entity, no reference but the five predefined ones and character numbers), and is exactly
    one whole element, nested at most `maxDepth` deep, with nothing but white space, comments
    and processing instructions (such as the XML declaration) around it. Only then does JUCE's
    parser see it: it expands declared entities without limit, reads files that a declaration
    names, recurses once per nesting level, and takes a start tag cut off at the end. */
namespace outsidexml
{
/** The element, or null and why not. */
struct Parsed
{
    std::unique_ptr<juce::XmlElement> element;
    juce::String refusal;

    explicit operator bool() const noexcept { return element != nullptr; }
};

/** Deeper than any document we write or read, far shallower than the parser's stack allows. */
inline constexpr int maxDepth = 32;

/** Bytes as they come: UTF-8, or UTF-16 with its byte-order mark. */
Parsed parse (const void* data, size_t numBytes, size_t maxBytes);
Parsed parse (const juce::String& text, size_t maxBytes);

/** A regular file of at most maxBytes (read without ever blocking; see platform). */
Parsed parseFile (const juce::File& file, size_t maxBytes);

/** JUCE's binary wrapping of a state (`copyXmlToBinary`): a magic number, the text's length,
    the text and a zero. The whole text must be inside the data. */
Parsed parseBinaryState (const void* data, size_t numBytes, size_t maxBytes);
} // namespace outsidexml
