/*
 * Counts nested begin calls per parameter, so the host sees one gesture that begins on the first
 * begin and ends on the matching last end.
 */
#include "editor/HostGestures.h"

void HostGestures::begin (juce::AudioProcessorParameter& parameter)
{
    if (++depths[&parameter] == 1)
        parameter.beginChangeGesture();
}

void HostGestures::end (juce::AudioProcessorParameter& parameter)
{
    const auto open = depths.find (&parameter);
    if (open == depths.end())
        return;

    if (--open->second <= 0)
    {
        depths.erase (open);
        parameter.endChangeGesture();
    }
}

void HostGestures::endAll()
{
    // Iterating a moved-out map keeps the member free while ending the gestures, and clear resets
    // it to a known state after the move.
    auto open = std::move (depths);
    depths.clear();
    for (auto& [parameter, depth] : open)
        parameter->endChangeGesture();
}
