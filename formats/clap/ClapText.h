#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>

namespace kestrin::clap
{
/** Copies text into a host's fixed-size buffer as UTF-8, always terminated, and never cut
    inside a multi-byte character. */
inline void copyText (const juce::String& text, char* destination, std::size_t capacity) noexcept
{
    if (destination == nullptr || capacity == 0)
        return;

    const auto utf8 = text.toRawUTF8();
    auto length = std::strlen (utf8);

    if (length >= capacity)
    {
        length = capacity - 1;
        // Back off to the first byte of the character that would be cut.
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
            --length;
    }

    std::memcpy (destination, utf8, length);
    destination[length] = '\0';
}
} // namespace kestrin::clap
