/*
 * Derives each reel timer's frame period: its base period plus a scaled extra.
 */
#include "editor/ReelSpeed.h"

namespace reelSpeed
{
Periods whileRunning (float echoTimeNormalised, bool echoBypassOn) noexcept
{
    // Extra only when echoBypassOn is true: 0.5 gives 9, so 23 and 25 ms.
    const auto extra = echoTimeNormalised * (echoBypassOn ? 1.0f : 0.0f) * 18.0f;
    return { (int) (extra + (float) leftBaseMs), (int) (extra + (float) rightBaseMs) };
}

Periods whileMoving (float recStopSpeedNormalised, float slowdown) noexcept
{
    const auto extra = recStopSpeedNormalised * 50.0f * slowdown;
    return { (int) (extra + (float) leftBaseMs), (int) (extra + (float) rightBaseMs) };
}
} // namespace reelSpeed
