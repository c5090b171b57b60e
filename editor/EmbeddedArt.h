#pragma once

#include <cstddef>

/** The editor's embedded artwork, found by resource name (a file `leftReel.png` is the
    resource "leftReel_png"). Looking resources up by name keeps every name in one table. */
namespace embeddedArt
{
struct Data
{
    const void* data = nullptr;
    size_t size = 0;
};

/** Empty data when no resource has that name. */
Data find (const char* resourceName);

constexpr auto regularFont = "OpenSansRegular_ttf";
constexpr auto boldFont = "OpenSansBold_ttf";
constexpr auto cornerIcon = "cornerIcon_svg";
constexpr auto logo = "logo_svg";
} // namespace embeddedArt
