#pragma once

#include <cstddef>

/** How much outside text the plug-in reads as a state or a preset, and how much a state it
    writes may carry. A saved preset or state is about 2 KB; a file or text far beyond that is
    not ours, and parsing it would only cost the calling thread time and memory. The render tool
    judges the states it hands the plug-in by the same caps, so that it never hands on what the
    plug-in would refuse. */
namespace stateLimits
{
/** The text of a state a host hands over (inside JUCE's binary wrapping) or a pasted state. */
inline constexpr size_t maxStateTextBytes = (size_t) 1 << 20;

/** JUCE's binary wrapping of a state (copyXmlToBinary): a magic number and the text's length
    ahead of the text, a zero behind it. */
inline constexpr size_t binaryStateHeaderBytes = 8;
inline constexpr size_t maxStateBlobBytes = binaryStateHeaderBytes + maxStateTextBytes + 1;

/** A preset file, read whole. */
inline constexpr size_t maxPresetFileBytes = (size_t) 1 << 20;

/** The longest preset text the plug-in keeps. After a preset load it is the file's full path,
    and no Windows path is longer than 32767 UTF-16 units, each character at least one. */
inline constexpr int maxPresetTextCharacters = 32767;

/** The longest lock text the plug-in keeps. The window joins the names of the locked parameters
    with "|": all 28, each at most 50 characters, make at most 1427. */
inline constexpr int maxLockTextCharacters = 2048;

/** What the plug-in saves must be taken back, so the largest state it can write stays within
    the cap its load applies. JUCE's writer spells a character it does not keep as it is as a
    character number, at most "&#1114111;". */
namespace worstSave
{
    inline constexpr size_t bytesPerTextCharacter = 10;
    inline constexpr size_t parameters = 28;
    // A space, the name (at most 50 characters), '="', the value as JUCE writes a double (under
    // 32 characters) and '"'.
    inline constexpr size_t bytesPerParameter = 1 + 50 + 2 + 32 + 1;
    // The declaration, the tag, Version, Oversample, EchoLevelPost, HostBypass, the names of the
    // two texts and the end of the element.
    inline constexpr size_t fixedBytes = 512;

    inline constexpr size_t stateBytes = binaryStateHeaderBytes + 1 + fixedBytes + parameters * bytesPerParameter
                                       + bytesPerTextCharacter * (size_t) (maxPresetTextCharacters + maxLockTextCharacters);
} // namespace worstSave

static_assert (worstSave::stateBytes - binaryStateHeaderBytes - 1 <= maxStateTextBytes,
               "a state the plug-in writes must fit the cap its load applies");
} // namespace stateLimits
