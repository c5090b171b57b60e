#pragma once

#include "StateFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace render
{
/** One hosted instance of a VST3 bundle, driven only through juce::AudioPluginInstance as any
    host drives it. Every member except processing runs on the message thread. */
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    /** Loads the bundle's first plug-in. Returns an error text, empty on success. */
    juce::String load (const juce::File& bundle, double sampleRate, int blockSize);

    /** Asks for a layout that suits a file with this many channels (stereo for stereo;
        mono in with stereo out, else mono for mono) and returns an error text, empty when
        the instance took one. What counts is the layout read back from the instance. */
    juce::String chooseLayoutFor (int fileChannels);

    /** Hands the instance a state file's state, as a host hands it back, and makes sure the
        instance applied it. Returns an error text, empty on success. */
    juce::String applyState (const StateForPlugin& state);

    /** Writes the instance's state blob to the file (through a temporary sibling).
        Returns an error text, empty on success. */
    juce::String saveStateFile (const juce::File& file);

    /** Sets a parameter by its name to a normalised number or to one of its own texts.
        Returns an error text, empty on success. */
    juce::String setParameter (const juce::String& name, const juce::String& valueText);

    /** One line per parameter: index, name, ID, normalised value and text, tab-separated. */
    juce::String describeParameters() const;

    juce::AudioPluginInstance& instance() { return *plugin; }

private:
    bool stateSetsEveryParameter (const juce::MemoryBlock& hostState);
    juce::AudioProcessorParameter* findParameter (const juce::String& name) const;

    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

/** What a text means to a parameter: a whole number in 0..1 is a normalised value; any other
    text must be one the parameter shows for the value it parses to. Empty when refused. */
std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& text);

/** True when a parameter would show `shown` for the text `typed`: the same ignoring case
    and spaces, or the same number (to the precision shown) with the same unit. */
bool textsMatch (const juce::String& typed, const juce::String& shown);
} // namespace render
