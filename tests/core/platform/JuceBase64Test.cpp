// JUCE's base 64 as the Standalone app's settings and the render tool's host states hold it:
// decoded to what JUCE's own decoder gives, and never into a block larger than its text holds.

#include <gtest/gtest.h>

#include "core/platform/JuceBase64.h"

namespace
{
juce::MemoryBlock bytesCounting (int numBytes)
{
    juce::MemoryBlock bytes;
    for (int i = 0; i < numBytes; ++i)
        bytes.append (&i, 1);
    return bytes;
}

/** JUCE's encoding of these bytes with another size written before the dot. */
juce::String claiming (const juce::String& size, const juce::MemoryBlock& bytes)
{
    return size + bytes.toBase64Encoding().fromFirstOccurrenceOf (".", true, false);
}
} // namespace

TEST (JuceBase64, DecodesWhatJucesDecoderDecodes)
{
    const juce::String texts[] = {
        juce::MemoryBlock().toBase64Encoding(),
        bytesCounting (1).toBase64Encoding(),
        bytesCounting (2).toBase64Encoding(),
        bytesCounting (3).toBase64Encoding(),
        bytesCounting (1000).toBase64Encoding(),
        // JUCE skips what lies outside its range of characters, as a wrapped line holds it.
        bytesCounting (40).toBase64Encoding().replace ("A", "A\r\n "),
        // And it reads a character inside the range but outside the alphabet as nothing set.
        "2.Ab[",
        // Fewer bytes than the characters hold: the rest is never decoded.
        claiming ("2", bytesCounting (30)),
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 40).toStdString());
        juce::MemoryBlock expected;
        ASSERT_TRUE (expected.fromBase64Encoding (text));

        const auto decoded = jucebase64::decodeBounded (text);
        ASSERT_TRUE (decoded.has_value());
        EXPECT_EQ (*decoded, expected);
    }
}

TEST (JuceBase64, ASizeTheCharactersCannotHoldIsRefusedBeforeAnythingIsMade)
{
    const auto thirty = bytesCounting (30); // 40 characters, which hold 30 bytes
    const struct
    {
        const char* name;
        juce::String text;
    } refused[] = {
        { "2,000,000,000 bytes claimed by eleven", "2000000000.abc" },
        { "one byte more than the characters hold", claiming ("31", thirty) },
        { "more than the characters JUCE reads hold", claiming ("31", thirty) + "~~~~ \n" },
        { "a negative size", claiming ("-5", thirty) },
        { "a size that is not plain digits", claiming ("0x10", thirty) },
        { "a size of eleven digits", claiming ("00000000030", thirty) },
        { "no size", claiming ("", thirty) },
        { "no dot", "30ABCD" },
    };

    for (const auto& row : refused)
        EXPECT_FALSE (jucebase64::decodeBounded (row.text).has_value()) << row.name;
}
