#pragma once

/** The host sample rates the plug-in is built for. The units size their memories and tune their
    filters for the rate; far outside these rates that would ask for more memory than a machine
    has, or give filters and times that mean nothing. Outside them the processor passes its input
    through unchanged, and the CLAP layer refuses to activate. */
namespace sampleRates
{
inline constexpr double lowestSupported = 8000.0;
inline constexpr double highestSupported = 768000.0;

/** False for NaN and the infinities too. */
constexpr bool isSupportedSampleRate (double rate) noexcept
{
    return rate >= lowestSupported && rate <= highestSupported;
}
} // namespace sampleRates
