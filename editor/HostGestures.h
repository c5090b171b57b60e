#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** Keeps host gestures balanced. A control may report a drag start inside another one (a
    double click while the button is down resets the value inside the press's own drag), but
    the host sees one begin when the first opens and one end when the last closes. Gestures
    still open when the owner goes are ended, so a host never keeps a parameter "touched".
    Message thread only. */
class HostGestures
{
public:
    HostGestures() = default;
    ~HostGestures() { endAll(); }

    void begin (juce::AudioProcessorParameter&);
    void end (juce::AudioProcessorParameter&);
    void endAll();

    bool isOpen (juce::AudioProcessorParameter& parameter) const { return depths.count (&parameter) > 0; }

private:
    std::map<juce::AudioProcessorParameter*, int> depths;

    JUCE_DECLARE_NON_COPYABLE (HostGestures)
};
