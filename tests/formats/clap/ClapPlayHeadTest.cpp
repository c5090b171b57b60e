/*
 * Tests ClapPlayHead, which turns a CLAP transport event into a JUCE position. setTransport takes
 * the event, the sample offset in the block where it applies, and the sample rate. setPieceStart
 * gives the sample the reported position is for. getPosition then advances from the event's offset
 * to that sample, reporting only the fields the event's flags mark as present.
 */
#include <gtest/gtest.h>

#include "formats/clap/ClapPlayHead.h"

using kestrin::clap::ClapPlayHead;

namespace
{
// The baseline transport is 120 bpm at beat 8, which is 4 seconds at that tempo. It is in bar 2
// starting at beat 8, in 7/8, looping from beat 4 to 12, with times in CLAP's fixed-point factors.
clap_event_transport_t makeTransport (std::uint32_t flags)
{
    clap_event_transport_t transport {};
    transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = flags;
    transport.tempo = 120.0;
    transport.song_pos_beats = 8 * CLAP_BEATTIME_FACTOR;
    transport.song_pos_seconds = 4 * CLAP_SECTIME_FACTOR;
    transport.bar_start = 8 * CLAP_BEATTIME_FACTOR;
    transport.bar_number = 2;
    transport.tsig_num = 7;
    transport.tsig_denom = 8;
    transport.loop_start_beats = 4 * CLAP_BEATTIME_FACTOR;
    transport.loop_end_beats = 12 * CLAP_BEATTIME_FACTOR;
    return transport;
}

// Sets every flag the playhead reads, so every field is reported.
constexpr std::uint32_t everything = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
                                   | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_RECORDING
                                   | CLAP_TRANSPORT_IS_LOOP_ACTIVE;
} // namespace

TEST (ClapPlayHead, GivesTheHostTransportAtThePieceStart)
{
    ClapPlayHead playHead;
    playHead.setTransport (makeTransport (everything), 0, 48000.0);
    playHead.setPieceStart (24000); // half a second in: one beat at 120 bpm

    const auto position = playHead.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_TRUE (position->getIsRecording());
    EXPECT_TRUE (position->getIsLooping());
    EXPECT_EQ (*position->getBpm(), 120.0);
    EXPECT_EQ (position->getTimeSignature()->numerator, 7);
    EXPECT_EQ (position->getTimeSignature()->denominator, 8);
    // 4 + 24000 / 48000 = 4.5 seconds, and 4.5 × 48000 = 216000 samples.
    EXPECT_DOUBLE_EQ (*position->getTimeInSeconds(), 4.5);
    EXPECT_EQ (*position->getTimeInSamples(), 216000);
    // Half a second at 2 beats per second adds 1 beat to 8.
    EXPECT_DOUBLE_EQ (*position->getPpqPosition(), 9.0);
    EXPECT_DOUBLE_EQ (*position->getPpqPositionOfLastBarStart(), 8.0);
    EXPECT_EQ (*position->getBarCount(), 2);
    EXPECT_DOUBLE_EQ (position->getLoopPoints()->ppqStart, 4.0);
    EXPECT_DOUBLE_EQ (position->getLoopPoints()->ppqEnd, 12.0);
}

TEST (ClapPlayHead, LeavesOutWhatTheHostLeavesOutAndStandsStillWhenStopped)
{
    ClapPlayHead playHead;
    // The piece starts 300 samples after the event, but with the transport stopped the time stays
    // at the event's 4 seconds.
    playHead.setTransport (makeTransport (CLAP_TRANSPORT_HAS_SECONDS_TIMELINE), 100, 44100.0);
    playHead.setPieceStart (400);

    const auto position = playHead.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_FALSE (position->getIsPlaying());
    // Only the seconds flag is set, so tempo, signature and beats are left out.
    EXPECT_FALSE (position->getBpm().hasValue());
    EXPECT_FALSE (position->getTimeSignature().hasValue());
    EXPECT_FALSE (position->getPpqPosition().hasValue());
    EXPECT_DOUBLE_EQ (*position->getTimeInSeconds(), 4.0);
}

TEST (ClapPlayHead, ATransportEventInsideTheBlockCountsFromItsOwnOffset)
{
    ClapPlayHead playHead;
    auto transport = makeTransport (everything);
    transport.tempo_inc = 0.001; // the tempo rises by 1 bpm per 1000 samples
    // The piece starts 3000 − 1000 = 2000 samples after the event, so the tempo is 120 + 2000 ×
    // 0.001 = 122 bpm.
    playHead.setTransport (transport, 1000, 48000.0);
    playHead.setPieceStart (3000);

    const auto position = playHead.getPosition();
    EXPECT_DOUBLE_EQ (*position->getBpm(), 122.0);
    // The seconds still advance at the sample rate, whatever the tempo ramp.
    EXPECT_NEAR (*position->getTimeInSeconds(), 4.0 + 2000.0 / 48000.0, 1.0e-12);
    // The beats advance at the mean tempo of the ramp, 121 bpm.
    EXPECT_NEAR (*position->getPpqPosition(), 8.0 + 2000.0 / 48000.0 * 121.0 / 60.0, 1.0e-9);
}
