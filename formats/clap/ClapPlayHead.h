#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

#include "formats/clap/ClapHeaders.h"

namespace kestrin::clap
{
/** The host's transport as the processor's play head. The layer gives it the transport of each
    process call (and of transport events inside it) and the start of each piece of the block it
    processes; a playing transport is advanced to that piece's first sample. */
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    /** Audio thread: the transport that holds from sampleOffset in the current block on. */
    void setTransport (const clap_event_transport_t& transport, std::uint32_t sampleOffset, double sampleRate) noexcept;

    /** Audio thread: the first sample of the piece about to be processed. */
    void setPieceStart (std::uint32_t sampleOffset) noexcept { pieceStart = sampleOffset; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap_event_transport_t transport {};
    std::uint32_t transportOffset = 0;
    std::uint32_t pieceStart = 0;
    double sampleRate = 44100.0;
};
} // namespace kestrin::clap
