#pragma once

#include "dsp/ValueSmoother.h"

namespace kestrin
{
/** Runs processFrame (float& left, float& right) over a block under an on/off switch's 10 ms
    smoother. While the switch ramps, each frame blends the processed pair with the dry pair so
    switching never clicks; settled on, frames are processed plainly; settled off, nothing runs
    and the unit's state waits where it is. */
template <typename FrameProcessor>
void processWithSwitchBlend (float* left, float* right, int numSamples,
                             ValueSmoother& switchSmoother, FrameProcessor&& processFrame)
{
    if (switchSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto wetAmount = switchSmoother.next();
            const auto dryLeft = left[i];
            const auto dryRight = right[i];
            processFrame (left[i], right[i]);
            left[i] = left[i] * wetAmount + dryLeft * (1.0f - wetAmount);
            right[i] = right[i] * wetAmount + dryRight * (1.0f - wetAmount);
        }
        return;
    }

    if (switchSmoother.current > 0.0f)
        for (int i = 0; i < numSamples; ++i)
            processFrame (left[i], right[i]);
}
} // namespace kestrin
