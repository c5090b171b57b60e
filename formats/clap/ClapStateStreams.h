#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

#include "formats/clap/ClapHeaders.h"

namespace kestrin::clap
{
/** Writes the whole block through a host stream that may take only a few bytes per call.
    False when the stream reports an error or stops taking bytes. */
bool writeWholeBlock (const clap_ostream_t* stream, const juce::MemoryBlock& block);

/** Reads a host stream to its end, whatever it hands over per call. Nothing when the stream
    reports an error, hands over more than asked, or runs past the size limit. */
std::optional<juce::MemoryBlock> readWholeStream (const clap_istream_t* stream, size_t sizeLimit);

/** The element of a complete state of the kind the processor writes: JUCE's binary XML
    wrapping (magic number, text length, the whole text, a zero) around an element with the
    expected tag in any letter case, read once by the one outside reader within the state's cap.
    Null for anything else (empty, cut short, foreign), which is not loaded at all. */
std::unique_ptr<juce::XmlElement> stateElementOf (const juce::MemoryBlock& blob, const juce::String& expectedTag);

/** The tag of the element inside a state blob, or an empty text. */
juce::String stateTagOf (const juce::MemoryBlock& blob);
} // namespace kestrin::clap
