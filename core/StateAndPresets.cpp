// The state element, which is the host's state blob, a preset file and the clipboard text.

#include "core/InitPreset.h"
#include "core/OndrelProcessor.h"
#include "core/PresetMarker.h"
#include "core/ProcessingSuspension.h"
#include "core/StateLimits.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/Platform.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
constexpr auto stateTagSuffix = "_SETTINGS";
constexpr auto productVersion = "1.2.5";

// A file is loaded as a preset only when the hex text of its first 4096 bytes holds this: the
// hex of "<Ondrel_", the start of our state element.
constexpr auto presetFileMarker = "3c4f6e6472656c5f";
// A just-written preset counts as saved only when it holds this: the hex of "Vers", the start
// of the version attribute that every save writes.
constexpr auto savedFileMarker = "56657273";
constexpr auto saveErrorText = "The preset was not saved";
constexpr int markerScanBytes = 4096;

constexpr size_t maxPresetFileBytes = stateLimits::maxPresetFileBytes;
constexpr size_t maxStateTextBytes = stateLimits::maxStateTextBytes;

constexpr auto unreadablePresetText = "The preset file could not be read.";
constexpr auto emptyPresetText = "The preset file is empty.";
constexpr auto hugePresetText = "The file is too large to be a preset.";
constexpr auto notAPresetText = "The file is not an Ondrel preset.";
constexpr auto damagedPresetText = "The preset file is damaged.";

juce::String attributeNameOf (juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (50).removeCharacters (" ");
}

juce::String hexTextOfStart (const juce::MemoryBlock& fileStart)
{
    char bytes[markerScanBytes] = {};
    if (! fileStart.isEmpty())
        std::memcpy (bytes, fileStart.getData(), juce::jmin (fileStart.getSize(), sizeof (bytes)));

    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve (markerScanBytes * 8);

    for (auto byte : bytes)
    {
        // A negative byte widens to 32 bits of ones first: 0xE2 is "ffffffe2".
        auto value = static_cast<uint32_t> (static_cast<int32_t> (static_cast<signed char> (byte)));
        char reversed[8];
        int numDigits = 0;
        do
        {
            reversed[numDigits++] = hexDigits[value & 15];
            value >>= 4;
        } while (value != 0);

        while (numDigits > 0)
            text.push_back (reversed[--numDigits]);
    }
    return juce::String (text);
}
} // namespace

juce::String presetHexText (const juce::File& file, bool& readable)
{
    const auto start = platform::readStartOfRegularFile (file, markerScanBytes);
    readable = start.readable && ! start.bytes.isEmpty();
    return readable ? hexTextOfStart (start.bytes) : juce::String();
}

bool containsPresetMarker (const juce::File& file, const juce::String& marker)
{
    bool readable = false;
    const auto hex = presetHexText (file, readable);
    return readable && hex.contains (marker);
}

//==============================================================================
juce::XmlElement OndrelProcessor::createStateXml()
{
    const juce::ScopedLock lock (getCallbackLock());

    juce::XmlElement element (settings.productName + stateTagSuffix);

    for (auto* parameter : getParameters())
        element.setAttribute (attributeNameOf (*parameter), static_cast<double> (parameter->getValue()));

    element.setAttribute ("Version", productVersion);
    element.setAttribute ("Oversample", oversamplingFactor.load());
    element.setAttribute ("EchoLevelPost", isEchoLevelPost() ? 1 : 0);
    return element;
}

void OndrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto element = createStateXml();
    element.setAttribute ("Preset", getPresetName());
    element.setAttribute ("ParameterLock", getLockText());
    // Hosts leave their bypass to the plug-in's state; written only while on, so every other
    // state stays as it always was.
    if (hostBypass->get())
        element.setAttribute ("HostBypass", 1);
    copyXmlToBinary (element, destData);
}

void OndrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A text that is not one whole element without declarations changes nothing at all.
    const auto parsed = outsidexml::parseBinaryState (data, (size_t) juce::jmax (0, sizeInBytes), maxStateTextBytes);
    if (parsed)
        setStateFromElement (*parsed.element);
}

void OndrelProcessor::setStateFromElement (const juce::XmlElement& element)
{
    // Any root but the state element changes nothing: the preset and lock texts and the host's
    // bypass come only with the values they belong to.
    if (! isStateElement (element))
        return;

    const auto lockTextFromState = element.getStringAttribute ("ParameterLock");
    juce::StringArray lockList;
    lockList.addTokens (lockTextFromState, "|", "");

    setPresetName (element.getStringAttribute ("Preset"));
    setLocks (lockList, lockTextFromState);
    loadStateFromXml (&element, false);
    hostBypass->setValueNotifyingHost (element.getBoolAttribute ("HostBypass", false) ? 1.0f : 0.0f);
}

bool OndrelProcessor::isStateElement (const juce::XmlElement& element) const
{
    // Letter case does not make a root foreign; only another name does.
    return element.getTagName().equalsIgnoreCase (settings.productName + stateTagSuffix);
}

void OndrelProcessor::loadStateFromXml (const juce::XmlElement* element, bool presetMode)
{
    if (element == nullptr || ! isStateElement (*element))
        return;

    // No block runs half through the change. A parameter listener may throw (and a host's call
    // guard catch it): the processor resumes all the same.
    const ScopedProcessingSuspension suspension (*this);
    releaseResources();

    for (auto* parameter : getParameters())
    {
        const auto name = parameter->getName (50);
        if (presetMode && (name.removeCharacters (" ") == "Bypass" || isParameterLocked (name)))
            continue;

        const auto defaultValue = parameter->getDefaultValue();
        auto loaded = static_cast<float> (element->getDoubleAttribute (attributeNameOf (*parameter), defaultValue));
        if (! std::isfinite (loaded))
            loaded = defaultValue;
        // Every value lands in its parameter's range, so the host and the next save agree.
        loaded = juce::jlimit (0.0f, 1.0f, loaded);

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (loaded);
        parameter->endChangeGesture();
    }

    setEchoLevelPost (element->getBoolAttribute ("EchoLevelPost", true));
    setOversampling (element->getIntAttribute ("Oversample", 1));

    if (presetMode)
        reset();
}

//==============================================================================
juce::String OndrelProcessor::loadPresetFile (const juce::File& file)
{
    // The file is read once, capped, and only when it is a regular file: the marker test and
    // the parse both look at these bytes.
    const auto start = platform::readStartOfRegularFile (file, maxPresetFileBytes);
    if (! start.readable)
        return unreadablePresetText;
    if (start.bytes.isEmpty())
        return emptyPresetText;
    if (start.hasMore)
        return hugePresetText;
    if (! hexTextOfStart (start.bytes).contains (presetFileMarker))
        return notAPresetText;

    const auto parsed = outsidexml::parse (start.bytes.getData(), start.bytes.getSize(), maxPresetFileBytes);
    if (! parsed)
        return damagedPresetText;
    if (! isStateElement (*parsed.element))
        return notAPresetText;

    // Only a file that is really loaded becomes the preset text, so a saved session never
    // names a preset whose values it does not hold.
    setPresetName (file.getFullPathName());
    loadStateFromXml (parsed.element.get(), true);
    return {};
}

juce::String OndrelProcessor::savePresetFile (juce::File file)
{
    // A folder of that name is never replaced by the preset, which would lose what it holds
    // (Windows refuses that replacement itself; Wine and other layers may not).
    if (file.isDirectory())
        return saveErrorText;

    const auto element = createStateXml();
    file.getParentDirectory().createDirectory();

    // An overwrite that fails must not pass on the old file's markers. The preset takes the
    // name itself, so a link of that name is replaced and never written through.
    juce::MemoryOutputStream text;
    element.writeTo (text);
    const bool written = platform::replaceFileWithData (file, text.getData(), text.getDataSize());

    if (written && containsPresetMarker (file, savedFileMarker))
        return {};
    return saveErrorText;
}

void OndrelProcessor::loadInitPreset()
{
    const auto file = initpreset::file (settings);

    if (file.existsAsFile())
    {
        loadPresetFile (file);

        // The init preset's values become the defaults: for the host's reset, the knobs' reset
        // and any state that lacks a value.
        for (auto* parameter : getParameters())
        {
            if (auto* floatParameter = dynamic_cast<kestrin::KestrinParameterFloat*> (parameter))
                floatParameter->setDefaultToCurrentValue();
            else if (auto* boolParameter = dynamic_cast<kestrin::KestrinParameterBool*> (parameter))
                boolParameter->setDefaultToCurrentValue();
        }
        return;
    }

    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void OndrelProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml().toString());
}

void OndrelProcessor::pasteStateFromClipboard()
{
    const auto parsed = outsidexml::parse (juce::SystemClipboard::getTextFromClipboard(), maxStateTextBytes);
    loadStateFromXml (parsed.element.get(), false);
}
