#include "StateFile.h"

#include "core/StateLimits.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/Platform.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstring>

namespace render
{
namespace
{
// The tag and children that JUCE's VST3 hosting uses for the blob it returns from
// getStateInformation; each child holds a part's state in JUCE's base 64.
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentStateTag = "IComponent";
constexpr const char* controllerStateTag = "IEditController";

// The magic number copyXmlToBinary writes ahead of the text's length.
constexpr juce::uint32 binaryStateMagic = 0x21324356;

// A host's blob holds the plug-in's state, at most its cap, in base 64 (four characters for
// three bytes) beside the host's own: a file far beyond that holds no state the plug-in takes.
constexpr size_t maxStateFileBytes = 4 * stateLimits::maxStateTextBytes;

// JUCE's VST3 wrapper ends the component's state with eight zero bytes, its private data, the
// private data's size and this name; it hands its processor what comes before them.
constexpr char jucePrivateDataName[] = "JUCEPrivateData";
constexpr size_t jucePrivateDataNameBytes = sizeof (jucePrivateDataName) - 1;

// JUCE's base 64 alphabet, in the order of the values 0 to 63. Its decoder reads every
// character from '+' to 'z' as six bits (those outside the alphabet as 0) and skips the rest.
constexpr char base64Alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr juce::juce_wchar firstBase64Character = '+', lastBase64Character = 'z';

StateFileReading refusedState (const juce::String& why)
{
    return { std::nullopt, why };
}

int sixBitsOf (juce::juce_wchar character)
{
    static const auto values = []
    {
        std::array<int, lastBase64Character - firstBase64Character + 1> table {};
        for (int value = 0; value < 64; ++value)
            table[(size_t) ((juce::juce_wchar) base64Alphabet[value] - firstBase64Character)] = value;
        return table;
    }();

    if (character < firstBase64Character || character > lastBase64Character)
        return -1;
    return values[(size_t) (character - firstBase64Character)];
}

/** A text as the processor's blob holds it (copyXmlToBinary's wrapping), its bytes untouched. */
juce::MemoryBlock binaryStateAround (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) binaryStateMagic);
    out.writeInt ((int) text.getSize());
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** What JUCE's VST3 wrapper hands its processor of a component's state: the bytes before its
    trailer when there is one. None when the trailer claims more than the state holds: the
    wrapper's sizes would wrap around, and the processor be told of bytes that are not there. */
std::optional<juce::MemoryBlock> processorStateIn (const juce::MemoryBlock& componentState)
{
    auto size = componentState.getSize();
    const auto* bytes = static_cast<const char*> (componentState.getData());

    if (size >= jucePrivateDataNameBytes + sizeof (juce::uint64)
        && std::memcmp (bytes + size - jucePrivateDataNameBytes, jucePrivateDataName, jucePrivateDataNameBytes) == 0)
    {
        const auto privateDataBytes = juce::ByteOrder::littleEndianInt64 (bytes + size - jucePrivateDataNameBytes - sizeof (juce::uint64));
        const auto trailerBytes = jucePrivateDataNameBytes + 2 * sizeof (juce::uint64);
        if (size < trailerBytes || privateDataBytes > size - trailerBytes)
            return std::nullopt;
        size -= trailerBytes + (size_t) privateDataBytes;
    }

    return juce::MemoryBlock (bytes, size);
}

/** The part a host's state keeps under this tag, decoded as JUCE's hosting decodes it (the
    text of the first child of that name), or the reason it cannot be. */
std::optional<juce::MemoryBlock> decodedPart (const juce::XmlElement& hostState, const char* tag, juce::String& refusal)
{
    const auto* part = hostState.getChildByName (tag);
    if (part == nullptr)
        return std::nullopt;

    auto decoded = decodeBoundedBase64 (part->getAllSubText());
    if (! decoded)
        refusal = juce::String ("its ") + tag + " part is not base 64 within the size it claims";
    return decoded;
}

StateFileReading readHostState (const juce::XmlElement& hostState)
{
    juce::String refusal;
    StateForPlugin state;

    auto component = decodedPart (hostState, componentStateTag, refusal);
    if (refusal.isNotEmpty())
        return refusedState (refusal);
    if (! component)
        return refusedState ("it is a host's state without the plug-in's own");

    state.componentState = std::move (*component);
    state.controllerState = decodedPart (hostState, controllerStateTag, refusal);
    if (refusal.isNotEmpty())
        return refusedState (refusal);
    return { std::move (state), {} };
}
} // namespace

std::optional<juce::MemoryBlock> decodeBoundedBase64 (const juce::String& text)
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

    juce::MemoryBlock decoded ((size_t) claimedBytes, true);
    size_t bit = 0;
    for (auto c = characters; ! c.isEmpty(); ++c)
    {
        if (const auto bits = sixBitsOf (*c); bits >= 0)
        {
            decoded.setBitRange (bit, 6, bits);
            bit += 6;
        }
    }
    return decoded;
}

juce::MemoryBlock hostStateHolding (const StateForPlugin& state)
{
    juce::XmlElement hostState (hostStateTag);
    hostState.createNewChildElement (componentStateTag)->addTextElement (state.componentState.toBase64Encoding());
    if (state.controllerState)
        hostState.createNewChildElement (controllerStateTag)->addTextElement (state.controllerState->toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (hostState, blob);
    return blob;
}

StateFileReading readStateFile (const juce::File& file)
{
    const auto start = platform::readStartOfRegularFile (file, maxStateFileBytes);
    if (! start.readable)
        return refusedState ("it is not a regular file that can be read");
    if (start.hasMore)
        return refusedState ("it is larger than " + juce::String ((juce::int64) (maxStateFileBytes >> 20)) + " MiB");
    if (start.bytes.isEmpty())
        return refusedState ("it is empty");

    StateForPlugin state;
    if (! outsidexml::startsAsBinaryState (start.bytes.getData(), start.bytes.getSize()))
    {
        // A text goes to the plug-in byte for byte, wrapped as the processor's blob is.
        state.componentState = binaryStateAround (start.bytes);
    }
    else
    {
        const auto wrapped = outsidexml::parseBinaryState (start.bytes.getData(), start.bytes.getSize(), maxStateFileBytes);
        if (! wrapped)
            return refusedState (wrapped.refusal);

        if (wrapped.element->hasTagName (hostStateTag))
        {
            auto fromHost = readHostState (*wrapped.element);
            if (! fromHost.state)
                return fromHost;
            state = std::move (*fromHost.state);
        }
        else
        {
            state.componentState = start.bytes;
        }
    }

    // What the plug-in's processor will be handed, judged by the very call it makes.
    const auto forProcessor = processorStateIn (state.componentState);
    if (! forProcessor)
        return refusedState ("its component's state ends in a trailer that claims more than it holds");

    const auto parsed = outsidexml::parseBinaryState (forProcessor->getData(), forProcessor->getSize(), stateLimits::maxStateTextBytes);
    if (! parsed)
        return refusedState (parsed.refusal);

    return { std::move (state), {} };
}
} // namespace render
