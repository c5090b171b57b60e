#pragma once

/** How fast the two reel images turn: the period of the timer that steps each one a frame. */
namespace reelSpeed
{
struct Periods
{
    int leftMs;
    int rightMs;
};

/** While the tape runs, a long echo on the wire slows the reels: up to 18 ms more per frame. */
Periods whileRunning (float echoTimeNormalised, bool echoBypassOn) noexcept;

/** While the tape starts or stops, the reels follow its slowdown (0 at speed, 1 at a
    standstill), scaled by the "RecStop Speed" knob: up to 50 ms more per frame. */
Periods whileMoving (float recStopSpeedNormalised, float slowdown) noexcept;

constexpr int leftBaseMs = 14;
constexpr int rightBaseMs = 16;
} // namespace reelSpeed
