#include "StateFile.h"

#include "core/StateLimits.h"
#include "core/platform/JuceBase64.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/Platform.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

// A host's blob holds the plug-in's state, at most its cap, in base 64 (four characters for
// three bytes) beside the host's own: a file far beyond that holds no state the plug-in takes.
constexpr size_t maxStateFileBytes = 4 * stateLimits::maxStateTextBytes;

// JUCE's VST3 wrapper ends the component's state with eight zero bytes, its private data, the
// private data's size and this name; it hands its processor what comes before them.
constexpr char jucePrivateDataName[] = "JUCEPrivateData";
constexpr size_t jucePrivateDataNameBytes = sizeof (jucePrivateDataName) - 1;

StateFileReading refusedState (const juce::String& why)
{
    return { std::nullopt, why };
}

/** A text as the processor's blob holds it (copyXmlToBinary's wrapping), its bytes untouched. */
juce::MemoryBlock binaryStateAround (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) outsidexml::binaryStateMagic);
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

    auto decoded = jucebase64::decodeBounded (part->getAllSubText());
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
