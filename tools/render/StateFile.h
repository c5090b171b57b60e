#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace render
{
/** A state file as the plug-in will be handed it: the bytes of its component's state (and of its
    edit controller's, when a host saved one), exactly as the file holds them. */
struct StateForPlugin
{
    juce::MemoryBlock componentState;
    std::optional<juce::MemoryBlock> controllerState;
};

/** The state file, or the reason the plug-in would refuse it. */
struct StateFileReading
{
    std::optional<StateForPlugin> state;
    juce::String refusal;
};

/** Reads a state file the way the plug-in reads what a host hands it, with the plug-in's own
    reader and caps, before any plug-in is loaded. It may hold:
    - a state a host saved (JUCE's VST3 hosting: the component's state in base 64 in a
      `VST3PluginState` element, wrapped as copyXmlToBinary wraps it);
    - the plug-in's own state blob, as its processor writes it;
    - a preset file or any state text, which goes to the plug-in as it is written, wrapped as
      the processor's blob is.
    Whatever the plug-in would refuse is refused here, with the reason. */
StateFileReading readStateFile (const juce::File& file);

/** A host's state (as JUCE's VST3 hosting takes it back) holding these component and controller
    states. */
juce::MemoryBlock hostStateHolding (const StateForPlugin& state);

} // namespace render
