#include "core/platform/JuceBase64.h"

#include <array>

namespace jucebase64
{
namespace
{
// JUCE's base 64 alphabet, in the order of the values 0 to 63. Its decoder reads every
// character from '+' to 'z' as six bits (those outside the alphabet as 0) and skips the rest.
constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr juce::juce_wchar firstCharacter = '+', lastCharacter = 'z';

int sixBitsOf (juce::juce_wchar character)
{
    static const auto values = []
    {
        std::array<int, lastCharacter - firstCharacter + 1> table {};
        for (int value = 0; value < 64; ++value)
            table[(size_t) ((juce::juce_wchar) alphabet[value] - firstCharacter)] = value;
        return table;
    }();

    if (character < firstCharacter || character > lastCharacter)
        return -1;
    return values[(size_t) (character - firstCharacter)];
}
} // namespace

std::optional<size_t> claimedBytesWithinText (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    const auto sizeText = text.substring (0, dot).trim();
    if (dot < 0 || sizeText.isEmpty() || sizeText.length() > 10 || ! sizeText.containsOnly ("0123456789"))
        return std::nullopt;

    const auto characters = text.getCharPointer() + dot + 1;
    size_t usableCharacters = 0;
    for (auto c = characters; ! c.isEmpty(); ++c)
        if (sixBitsOf (*c) >= 0)
            ++usableCharacters;

    // The size comes first, so it is checked against the characters before anything is made.
    const auto claimedBytes = (juce::uint64) sizeText.getLargeIntValue();
    if (claimedBytes > (juce::uint64) usableCharacters * 6 / 8)
        return std::nullopt;
    return (size_t) claimedBytes;
}

std::optional<juce::MemoryBlock> decodeBounded (const juce::String& text)
{
    const auto claimedBytes = claimedBytesWithinText (text);
    if (! claimedBytes.has_value())
        return std::nullopt;

    juce::MemoryBlock decoded (*claimedBytes, true);
    size_t bit = 0;
    for (auto c = text.getCharPointer() + text.indexOfChar ('.') + 1; ! c.isEmpty(); ++c)
    {
        if (const auto bits = sixBitsOf (*c); bits >= 0)
        {
            decoded.setBitRange (bit, 6, bits);
            bit += 6;
        }
    }
    return decoded;
}
} // namespace jucebase64
