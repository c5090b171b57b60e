#pragma once

/** Keys of the global settings file that more than one part of the plug-in reads or writes:
    the processor reads them at construction, the window and its options menu write them. */
namespace settingsKeys
{
inline constexpr auto swapMouseButtons = "TV-SwapBtn";
inline constexpr auto accelerateGui = "TV-AccelerateGUI";
} // namespace settingsKeys
