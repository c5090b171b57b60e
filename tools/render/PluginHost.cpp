#include "PluginHost.h"

#include "RenderOptions.h"

#include "core/platform/Platform.h"

#include <cmath>

namespace render
{
namespace
{
struct NumberAndUnit
{
    double number = 0.0;
    int decimals = 0;
    juce::String unit;
};

/** Splits "6.0 dB" into 6.0 (one decimal) and "db"; spaces and case do not count. */
std::optional<NumberAndUnit> splitLeadingNumber (const juce::String& text)
{
    const auto squashed = text.removeCharacters (" \t").toLowerCase();
    auto chars = squashed.toRawUTF8();
    int end = 0;

    if (chars[end] == '+' || chars[end] == '-')
        ++end;

    int digits = 0, decimals = 0;
    bool afterPoint = false;

    for (;; ++end)
    {
        const auto c = chars[end];
        if (c >= '0' && c <= '9')
        {
            ++digits;
            if (afterPoint)
                ++decimals;
        }
        else if (c == '.' && ! afterPoint)
        {
            afterPoint = true;
        }
        else
        {
            break;
        }
    }

    if (digits == 0)
        return std::nullopt;

    return NumberAndUnit { squashed.substring (0, end).getDoubleValue(), decimals, squashed.substring (end) };
}
/** The file to hand to JUCE's VST3 hosting. On Linux it loads a bundle folder itself; JUCE
    7.0.5 on Windows loads the path it is given as the DLL, so there a bundle folder is resolved
    to the module that the bundle layout places inside it. */
juce::File moduleInside (const juce::File& bundle)
{
#if JUCE_WINDOWS
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#endif
    return bundle;
}
} // namespace

bool textsMatch (const juce::String& typed, const juce::String& shown)
{
    auto squash = [] (const juce::String& s) { return s.removeCharacters (" \t").toLowerCase(); };
    if (squash (typed) == squash (shown))
        return true;

    const auto typedParts = splitLeadingNumber (typed);
    const auto shownParts = splitLeadingNumber (shown);
    if (! typedParts || ! shownParts || typedParts->unit != shownParts->unit)
        return false;

    // "6 dB" and "6.04 dB" both name what the parameter shows as "6.0 dB".
    const auto tolerance = 0.5 * std::pow (10.0, -shownParts->decimals) + 1.0e-9;
    return std::abs (typedParts->number - shownParts->number) <= tolerance;
}

std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    if (const auto number = parseWholeNumber (text))
        if (*number >= 0.0 && *number <= 1.0)
            return (float) *number;

    const auto value = parameter.getValueForText (text.trim());
    if (! std::isfinite (value))
        return std::nullopt;

    const auto clamped = juce::jlimit (0.0f, 1.0f, value);
    if (! textsMatch (text, parameter.getText (clamped, 1024)))
        return std::nullopt;

    return clamped;
}

PluginHost::PluginHost()
{
    formatManager.addFormat (new juce::VST3PluginFormat());
}

PluginHost::~PluginHost()
{
    plugin.reset();
}

juce::String PluginHost::load (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        return "plug-in not found: " + bundle.getFullPathName();

    auto* format = formatManager.getFormat (0);
    juce::OwnedArray<juce::PluginDescription> types;
    const auto module = moduleInside (bundle).getFullPathName();

    if (format->fileMightContainThisPluginType (module))
        format->findAllTypesForFile (types, module);

    if (types.isEmpty())
        return "cannot load a VST3 plug-in from " + bundle.getFullPathName();

    juce::String error;
    plugin = formatManager.createPluginInstance (*types.getFirst(), sampleRate, blockSize, error);

    if (plugin == nullptr)
        return "cannot create the plug-in from " + bundle.getFullPathName()
             + (error.isNotEmpty() ? ": " + error : juce::String());

    return {};
}

juce::String PluginHost::chooseLayoutFor (int fileChannels)
{
    using Set = juce::AudioChannelSet;
    struct Request
    {
        Set input, output;
    };

    const std::vector<Request> requests = fileChannels == 1
                                        ? std::vector<Request> { { Set::mono(), Set::stereo() }, { Set::mono(), Set::mono() } }
                                        : std::vector<Request> { { Set::stereo(), Set::stereo() } };

    auto layout = plugin->getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return "the plug-in has no audio input or output bus";

    for (const auto& request : requests)
    {
        layout.inputBuses.getReference (0) = request.input;
        layout.outputBuses.getReference (0) = request.output;

        // The answer of setBusesLayout is not trusted: JUCE's VST3 hosting can report a
        // layout that the instance did not take, so the layout is read back instead.
        plugin->setBusesLayout (layout);
        const auto actual = plugin->getBusesLayout();

        if (actual.getMainInputChannelSet() == request.input && actual.getMainOutputChannelSet() == request.output)
            return {};
    }

    const auto actual = plugin->getBusesLayout();
    const auto inputs = actual.getMainInputChannels();
    const auto outputs = actual.getMainOutputChannels();

    if (inputs < 1 || inputs > 2 || outputs < 1 || outputs > 2)
        return "the plug-in took no mono or stereo layout (it has " + juce::String (inputs) + " in, "
             + juce::String (outputs) + " out)";

    return {};
}

juce::String PluginHost::applyState (const StateForPlugin& state)
{
    const auto hostState = hostStateHolding (state);
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

    if (! stateSetsEveryParameter (hostState))
        return "the plug-in took the state but did not apply it";
    return {};
}

/** A state the plug-in applies gives every parameter its value whatever it was before (a value
    the state leaves out goes to its default), and one it ignores changes none. So every
    parameter is moved away from where the state put it and the state handed over once more:
    applied, every parameter comes back to the same value. All a host sees are the parameters. */
bool PluginHost::stateSetsEveryParameter (const juce::MemoryBlock& hostState)
{
    const auto& parameters = plugin->getParameters();
    std::vector<float> afterState;
    for (auto* parameter : parameters)
        afterState.push_back (parameter->getValue());

    for (size_t i = 0; i < afterState.size(); ++i)
        parameters[(int) i]->setValueNotifyingHost (afterState[i] < 0.5f ? 1.0f : 0.0f);

    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

    for (size_t i = 0; i < afterState.size(); ++i)
        if (std::abs (parameters[(int) i]->getValue() - afterState[i]) > 1.0e-6f)
            return false;
    return true;
}

juce::String PluginHost::saveStateFile (const juce::File& file)
{
    juce::MemoryBlock blob;
    plugin->getStateInformation (blob);

    if (! platform::replaceFileWithData (file, blob.getData(), blob.getSize()))
        return "cannot write state file: " + file.getFullPathName();

    return {};
}

juce::AudioProcessorParameter* PluginHost::findParameter (const juce::String& name) const
{
    const auto& parameters = plugin->getParameters();

    for (auto* parameter : parameters)
        if (parameter->getName (1024) == name)
            return parameter;

    for (auto* parameter : parameters)
        if (parameter->getName (1024).equalsIgnoreCase (name))
            return parameter;

    return nullptr;
}

juce::String PluginHost::setParameter (const juce::String& name, const juce::String& valueText)
{
    auto* parameter = findParameter (name);
    if (parameter == nullptr)
        return "unknown parameter \"" + name + "\" (--list shows the names)";

    const auto value = normalisedValueFor (*parameter, valueText);
    if (! value)
        return "\"" + valueText + "\" is not a value of \"" + parameter->getName (1024)
             + "\": give a number from 0 to 1 or a text such as \"" + parameter->getCurrentValueAsText() + "\"";

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (*value);
    parameter->endChangeGesture();
    return {};
}

juce::String PluginHost::describeParameters() const
{
    juce::String lines;
    const auto& parameters = plugin->getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters[index];
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);
        const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String (parameter->getParameterIndex());

        lines << index << '\t' << parameter->getName (1024) << '\t' << id << '\t'
              << juce::String (parameter->getValue(), 6) << '\t' << parameter->getCurrentValueAsText() << '\n';
    }

    return lines;
}
} // namespace render
