/*
 * Presents the host's latest CLAP transport as a JUCE play head position. setTransport stores the
 * transport with the sample offset it holds from, setPieceStart marks the first sample of the
 * piece being processed, and getPosition advances a playing transport by the samples between the
 * two.
 */
#include "formats/clap/ClapPlayHead.h"

namespace kestrin::clap
{
void ClapPlayHead::setTransport (const clap_event_transport_t& newTransport, std::uint32_t sampleOffset, double rate) noexcept
{
    transport = newTransport;
    transportOffset = sampleOffset;
    // A non-positive rate falls back to 44100, so getPosition never divides by zero.
    sampleRate = rate > 0.0 ? rate : 44100.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    const auto flags = transport.flags;
    const auto has = [flags] (std::uint32_t flag) { return (flags & flag) != 0; };

    const auto playing = has (CLAP_TRANSPORT_IS_PLAYING);
    // A stopped transport stands still within the block.
    const auto elapsedSamples = playing && pieceStart > transportOffset ? pieceStart - transportOffset : 0u;
    // Example: a transport from offset 64 and a piece at 320 give 256 samples, about 0.0053 s at
    // 48000.
    const auto elapsedSeconds = static_cast<double> (elapsedSamples) / sampleRate;

    PositionInfo position;
    position.setIsPlaying (playing);
    position.setIsRecording (has (CLAP_TRANSPORT_IS_RECORDING));
    position.setIsLooping (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE));

    auto bpm = transport.tempo;
    if (has (CLAP_TRANSPORT_HAS_TEMPO))
    {
        // The tempo ramps by tempo_inc per sample: 120 bpm with 0.001 over 256 samples gives
        // 120.256.
        bpm += transport.tempo_inc * static_cast<double> (elapsedSamples);
        position.setBpm (bpm);
    }

    if (has (CLAP_TRANSPORT_HAS_TIME_SIGNATURE))
        position.setTimeSignature (TimeSignature { transport.tsig_num, transport.tsig_denom });

    if (has (CLAP_TRANSPORT_HAS_SECONDS_TIMELINE))
    {
        const auto seconds = static_cast<double> (transport.song_pos_seconds) / static_cast<double> (CLAP_SECTIME_FACTOR) + elapsedSeconds;
        position.setTimeInSeconds (seconds);
        // Samples are derived from the advanced seconds, rounded to nearest.
        position.setTimeInSamples (static_cast<int64_t> (std::llround (seconds * sampleRate)));
    }

    if (has (CLAP_TRANSPORT_HAS_BEATS_TIMELINE))
    {
        // The tempo ramps linearly within the block, so the beats advance at its mean.
        const auto beatsPerSecond = has (CLAP_TRANSPORT_HAS_TEMPO) ? 0.5 * (transport.tempo + bpm) / 60.0 : 0.0;
        const auto factor = static_cast<double> (CLAP_BEATTIME_FACTOR);
        position.setPpqPosition (static_cast<double> (transport.song_pos_beats) / factor + elapsedSeconds * beatsPerSecond);
        // The bar start and bar number are taken as given, not advanced.
        position.setPpqPositionOfLastBarStart (static_cast<double> (transport.bar_start) / factor);
        position.setBarCount (transport.bar_number);

        if (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE))
            position.setLoopPoints (LoopPoints { static_cast<double> (transport.loop_start_beats) / factor,
                                                 static_cast<double> (transport.loop_end_beats) / factor });
    }

    return position;
}
} // namespace kestrin::clap
