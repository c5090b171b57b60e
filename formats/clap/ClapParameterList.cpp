/*
 * Builds the host's table of parameters once, in the constructor, from the processor's list plus
 * an appended bypass, and answers every later host query from it. Each entry carries a hashed id,
 * the parameter and its last step; a second array of indices sorted by id lets each host lookup
 * binary-search from id to entry. The plain values the host works with are converted to and from
 * JUCE's normalised 0..1 by toPlain and toNormalised, using the last step, and texts and defaults
 * go through the same conversions.
 */
#include "formats/clap/ClapParameterList.h"

#include "formats/clap/ClapText.h"

#include <algorithm>
#include <cmath>

namespace kestrin::clap
{
namespace
{
    // A parameter without a string ID falls back to its index as text, for example "3", so its
    // hashed id follows its position.
    juce::String parameterIdOf (juce::AudioProcessorParameter& parameter)
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
            return withId->paramID;
        return juce::String (parameter.getParameterIndex());
    }

    /** Switches and other parameters with a few states are stepped for the host. */
    int lastStepOf (juce::AudioProcessorParameter& parameter)
    {
        // A continuous parameter is never stepped, whatever step count it reports.
        if (! parameter.isDiscrete() && ! parameter.isBoolean())
            return 0;

        const auto steps = parameter.getNumSteps();
        // A boolean with 2 steps gets lastStep 1 (plain values 0 and 1), and 5 steps give 0..4;
        // counts below 2 or above 65536 are treated as continuous.
        return steps >= 2 && steps <= 65536 ? steps - 1 : 0;
    }
} // namespace

ClapParameterList::ClapParameterList (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    entries.reserve ((size_t) parameters.size());

    // Entries are pushed in processor order, so entry i is the processor's parameter i and getInfo
    // indices agree with it.
    for (auto* parameter : parameters)
        entries.push_back ({ idFor (parameterIdOf (*parameter)), parameter, lastStepOf (*parameter) });

    // The host's own bypass comes last, after the processor's parameters, whose indices stay.
    hostBypassIndex = parameters.indexOf (processor.getBypassParameter());
    if (auto* bypass = processor.getBypassParameter(); bypass != nullptr && hostBypassIndex < 0)
    {
        // The appended bypass takes the next index, one past the processor's last parameter.
        hostBypassIndex = static_cast<int> (entries.size());
        // A bypass is a switch to the host: off at 0, on at 1.
        entries.push_back ({ idFor (parameterIdOf (*bypass)), bypass, 1 });
    }

    indicesById.resize (entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        indicesById[i] = static_cast<int> (i);

    // Sorting positions rather than entries keeps entries in processor order while giving indexOf
    // a sorted array to search.
    std::sort (indicesById.begin(), indicesById.end(),
               [this] (int a, int b) { return entries[(size_t) a].id < entries[(size_t) b].id; });

    // Two IDs with one hash would make automation reach the wrong parameter.
    jassert (std::adjacent_find (indicesById.begin(), indicesById.end(),
                                 [this] (int a, int b) { return entries[(size_t) a].id == entries[(size_t) b].id; })
             == indicesById.end());
}

clap_id ClapParameterList::idFor (const juce::String& parameterId) noexcept
{
    std::uint32_t hash = 2166136261u;
    // Bytes are XORed in before each multiply; the loop stops at the UTF-8 terminator.
    for (auto* byte = parameterId.toRawUTF8(); *byte != 0; ++byte)
    {
        hash ^= static_cast<unsigned char> (*byte);
        hash *= 16777619u;
    }
    return hash & 0x7fffffffu;
}

int ClapParameterList::indexOf (clap_id id) const noexcept
{
    // lower_bound needs indicesById sorted by id, which the constructor guarantees.
    const auto found = std::lower_bound (indicesById.begin(), indicesById.end(), id,
                                         [this] (int index, clap_id wanted) { return entries[(size_t) index].id < wanted; });

    // lower_bound gives the first id not below the one wanted; a different id there means the id
    // is absent.
    if (found == indicesById.end() || entries[(size_t) *found].id != id)
        return -1;
    return *found;
}

// Entries is filled only in the constructor, so the pointer stays valid for the list's lifetime.
void* ClapParameterList::cookieAt (int index) const noexcept
{
    // Hosts hand the cookie back with every event; lookups go by id, so it is only a hint.
    return const_cast<Entry*> (&entries[(size_t) index]);
}

double ClapParameterList::toPlain (int index, float normalisedValue) const noexcept
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, normalisedValue);
    const auto lastStep = entries[(size_t) index].lastStep;

    if (lastStep == 0)
        return static_cast<double> (clamped);
    // With lastStep 2, a normalised 0.6 gives 1.2, which rounds to plain 1.
    return std::round (static_cast<double> (clamped) * lastStep);
}

float ClapParameterList::toNormalised (int index, double plainValue) const noexcept
{
    const auto lastStep = entries[(size_t) index].lastStep;

    if (lastStep == 0)
        return static_cast<float> (juce::jlimit (0.0, 1.0, plainValue));

    // A stepped value is an integer to the host: it truncates.
    const auto step = juce::jlimit (0.0, static_cast<double> (lastStep), std::trunc (plainValue));
    return static_cast<float> (step / lastStep);
}

// Here index is a position in entries, not a host id.
bool ClapParameterList::getInfo (std::uint32_t index, clap_param_info_t& info) const
{
    if (index >= count())
        return false;

    const auto i = static_cast<int> (index);
    const auto& entry = entries[index];
    auto& parameter = *entry.parameter;

    // Zeroing first leaves every field not set below, such as the module text, empty.
    info = {};
    info.id = entry.id;
    info.flags = 0;
    if (parameter.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    if (entry.lastStep != 0)
        info.flags |= CLAP_PARAM_IS_STEPPED;
    if (i == hostBypassIndex)
        info.flags |= CLAP_PARAM_IS_BYPASS;
    info.cookie = cookieAt (i);
    // The name is asked for at most CLAP_NAME_SIZE - 1 characters, which leaves room for the
    // terminator.
    copyText (parameter.getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    info.module[0] = '\0';
    info.min_value = 0.0;
    info.max_value = entry.lastStep == 0 ? 1.0 : static_cast<double> (entry.lastStep);
    // A switch whose normalised default is 1 reports its lastStep as the default.
    info.default_value = toPlain (i, parameter.getDefaultValue());
    return true;
}

bool ClapParameterList::getValue (clap_id id, double& value) const
{
    const auto index = indexOf (id);
    if (index < 0)
        return false;

    value = toPlain (index, parameterAt (index).getValue());
    return true;
}

bool ClapParameterList::valueToText (clap_id id, double value, char* display, std::uint32_t size) const
{
    const auto index = indexOf (id);
    if (index < 0 || display == nullptr || size == 0 || ! std::isfinite (value))
        return false;

    // One character of the buffer is kept back for the terminator.
    const auto text = parameterAt (index).getText (toNormalised (index, value), static_cast<int> (size) - 1);
    copyText (text, display, size);
    return true;
}

bool ClapParameterList::textToValue (clap_id id, const char* display, double& value) const
{
    const auto index = indexOf (id);
    if (index < 0 || display == nullptr)
        return false;

    const auto normalised = parameterAt (index).getValueForText (juce::String::fromUTF8 (display));
    if (! std::isfinite (normalised))
        return false;

    // toPlain clamps and rounds, so text beyond the range lands on its nearest end.
    value = toPlain (index, normalised);
    return true;
}
} // namespace kestrin::clap
