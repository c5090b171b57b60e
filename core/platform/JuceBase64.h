#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace jucebase64
{
/** JUCE's base 64 ("size.characters", as MemoryBlock::toBase64Encoding writes it), decoded as
    MemoryBlock::fromBase64Encoding decodes it, but within what the characters can hold: JUCE
    first makes a block of the size written before the dot, however short the text behind it
    is, so eleven bytes could claim 2 GB. A size that claims more than the characters hold, or
    no size in plain digits, is refused before anything is made. */
std::optional<juce::MemoryBlock> decodeBounded (const juce::String& text);

/** The number of bytes the text claims, when its characters hold them: the check decodeBounded
    makes before decoding, for a caller that hands the text on to JUCE undecoded. */
std::optional<size_t> claimedBytesWithinText (const juce::String& text);
} // namespace jucebase64
