#include "formats/clap/ClapStateStreams.h"

#include "core/StateLimits.h"
#include "core/platform/OutsideXml.h"

namespace kestrin::clap
{
namespace
{
    /** The element of a complete state blob, whatever its tag, judged and read as the
        processor's own state loading does. */
    std::unique_ptr<juce::XmlElement> anyStateElementOf (const juce::MemoryBlock& blob)
    {
        return outsidexml::parseBinaryState (blob.getData(), blob.getSize(), stateLimits::maxStateTextBytes).element;
    }
} // namespace

bool writeWholeBlock (const clap_ostream_t* stream, const juce::MemoryBlock& block)
{
    if (stream == nullptr || stream->write == nullptr)
        return false;

    const auto* bytes = static_cast<const char*> (block.getData());
    const auto total = block.getSize();
    size_t written = 0;

    while (written < total)
    {
        const auto remaining = static_cast<uint64_t> (total - written);
        const auto result = stream->write (stream, bytes + written, remaining);

        // An error, or a stream that takes nothing (and never will), or one that claims more.
        if (result <= 0 || static_cast<uint64_t> (result) > remaining)
            return false;

        written += static_cast<size_t> (result);
    }

    return true;
}

std::optional<juce::MemoryBlock> readWholeStream (const clap_istream_t* stream, size_t sizeLimit)
{
    if (stream == nullptr || stream->read == nullptr)
        return std::nullopt;

    juce::MemoryBlock block;
    char chunk[4096];

    for (;;)
    {
        const auto result = stream->read (stream, chunk, sizeof (chunk));

        if (result == 0)
            return block;

        if (result < 0 || static_cast<uint64_t> (result) > sizeof (chunk) || block.getSize() + static_cast<size_t> (result) > sizeLimit)
            return std::nullopt;

        block.append (chunk, static_cast<size_t> (result));
    }
}

std::unique_ptr<juce::XmlElement> stateElementOf (const juce::MemoryBlock& blob, const juce::String& expectedTag)
{
    if (expectedTag.isEmpty())
        return {};

    // Letter case does not make a root foreign, as for the processor's own state loading.
    auto element = anyStateElementOf (blob);
    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (expectedTag))
        return {};
    return element;
}

juce::String stateTagOf (const juce::MemoryBlock& blob)
{
    const auto element = anyStateElementOf (blob);
    return element != nullptr ? element->getTagName() : juce::String();
}
} // namespace kestrin::clap
