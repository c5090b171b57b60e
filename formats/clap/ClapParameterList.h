#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

#include "formats/clap/ClapHeaders.h"

namespace kestrin::clap
{
/** The processor's parameters as a CLAP host sees them, and its bypass parameter (flagged as
    the host's bypass) after them when it is not one of them.

    Each parameter's id is a hash of its ID text, so automation stays on the right parameter
    when parameters are added or reordered in a later version. The host's plain value is the
    normalised value; a stepped parameter (a switch) counts its steps 0, 1, ... instead. Texts
    come from each parameter's own conversions both ways. */
class ClapParameterList
{
public:
    explicit ClapParameterList (juce::AudioProcessor& processor);

    std::uint32_t count() const noexcept { return static_cast<std::uint32_t> (entries.size()); }

    /** The index of the parameter with this id, or -1. */
    int indexOf (clap_id id) const noexcept;
    clap_id idAt (int index) const noexcept { return entries[(size_t) index].id; }
    juce::AudioProcessorParameter& parameterAt (int index) const noexcept { return *entries[(size_t) index].parameter; }
    void* cookieAt (int index) const noexcept;

    bool getInfo (std::uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* display, std::uint32_t size) const;
    bool textToValue (clap_id id, const char* display, double& value) const;

    /** The host's plain value for a normalised value, and back (clamped to the range). */
    double toPlain (int index, float normalisedValue) const noexcept;
    float toNormalised (int index, double plainValue) const noexcept;

    /** The stable id of a parameter ID: 32-bit FNV-1a of its UTF-8 text, top bit clear so that it
        can never be CLAP_INVALID_ID. */
    static clap_id idFor (const juce::String& parameterId) noexcept;

private:
    struct Entry
    {
        clap_id id = CLAP_INVALID_ID;
        juce::AudioProcessorParameter* parameter = nullptr;
        // The highest plain value of a stepped parameter; 0 for a continuous one.
        int lastStep = 0;
    };

    std::vector<Entry> entries;
    // The parameter a host shows as its bypass button, or -1.
    int hostBypassIndex = -1;
    // Indices into entries, sorted by id, for the lookups of every host event.
    std::vector<int> indicesById;
};
} // namespace kestrin::clap
