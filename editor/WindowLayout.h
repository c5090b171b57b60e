#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's layout in its 950 x 669 design space. The editor scales the whole window, so
    every position here is a design position. Tests read these tables. */
namespace windowLayout
{
constexpr int designWidth = 950;
constexpr int designHeight = 669;

/** Editor scale limits and the corner resizer's size limits, which keep the design aspect. */
constexpr double minimumScale = 0.5;
constexpr double maximumScale = 2.0;
constexpr int minimumWidth = 475, minimumHeight = 334;
constexpr int maximumWidth = 1900, maximumHeight = 1338;

/** Clicks inside these areas (edges included) switch the music loop on and off. */
const juce::Rectangle<int> leftReelHotSpot { 283, 140, 401 - 283 + 1, 245 - 140 + 1 };
const juce::Rectangle<int> rightReelHotSpot { 551, 140, 663 - 551 + 1, 245 - 140 + 1 };

/** The meter shows its last frame for every level of 1 / meterGain or more. */
constexpr float meterGain = 2.1f;
} // namespace windowLayout
