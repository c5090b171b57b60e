#pragma once

#include <juce_core/juce_core.h>

/** A processor whose state can be set from an element already read from the host's bytes (by
    the one outside reader, within the state's cap), so that a format layer that must look at
    the element before it loads it reads each state once. */
class StateFromElement
{
public:
    virtual ~StateFromElement() = default;

    /** What setStateInformation does once it has read the element from the bytes. */
    virtual void setStateFromElement (const juce::XmlElement& element) = 0;
};
