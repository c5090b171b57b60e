#pragma once

/** The longest stretch the processor runs at once. It prepares for the host's maximum block up
    to this length, and a longer host block goes through in pieces of it, sounding as the same
    audio in host blocks of that length would: a host's huge maximum costs no memory and no
    preparation time. Few hosts use longer blocks, so most never meet the pieces. The plug-in
    formats prepare for no more than this either. */
namespace internalBlock
{
inline constexpr int largestSamples = 8192;
} // namespace internalBlock
