#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/StereoRing.h"

TEST (StereoRing, StagedReadsSeeLaterFramesOfTheStageAsTheyWere)
{
    // A read at the write index interpolates towards the next slot with a fraction of 0; a
    // frame-by-frame unit finds the old value there, so a staged one must too, even when the
    // stage has since written a NaN into it.
    StereoRing ring (8);
    ring.atWriteIndex (0) = 1.0f;
    ring.atWriteIndex (1) = 2.0f;
    ring.advance();

    float* left = nullptr;
    float* right = nullptr;
    ring.beginStagedWrite (3, left, right);
    const float written[] = { 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f };
    for (int i = 0; i < 3; ++i)
        left[i] = right[i] = written[i];

    float l = 0.0f, r = 0.0f;
    ring.readFrameInStage (0, 1.0, l, r);
    EXPECT_EQ (l, 0.5f);
    EXPECT_EQ (r, 0.5f);

    // Halfway back to the frame before the stage, and one frame on, where the NaN is current.
    ring.readFrameInStage (0, 0.5, l, r);
    EXPECT_EQ (l, 0.75f);
    ring.readFrameInStage (1, 2.0, l, r);
    EXPECT_TRUE (std::isnan (l));

    // A delay close to the whole length reaches slots ahead of the frame: still as they were.
    ring.readFrameInStage (0, 3.0, l, r);
    EXPECT_EQ (l, 0.0f);
}

TEST (StereoRing, AShortMemoryOnALongCycleReadsAsAFullRing)
{
    // Positions count on a cycle of 300 frames over a memory of 200: every read within the
    // memory's reach gives what a ring of 300 gives, across the wraps of both.
    StereoRing full (300);
    StereoRing shortRing (4);
    shortRing.setLength (200, 300);
    ASSERT_EQ (shortRing.getPositionCycle(), 300);

    for (int n = 0; n < 1000; ++n)
    {
        for (auto* ring : { &full, &shortRing })
        {
            ring->atWriteIndex (0) = static_cast<float> (n);
            ring->atWriteIndex (1) = -static_cast<float> (n);
        }

        for (const double delay : { 0.0, 0.25, 1.0, 3.5, 150.75, 198.0 })
        {
            const auto position = full.positionBehindWriteIndex (delay);
            ASSERT_EQ (shortRing.positionBehindWriteIndex (delay), position);

            float expectedLeft = 0.0f, expectedRight = 0.0f, left = 1.0f, right = 1.0f;
            full.readFrame (position, expectedLeft, expectedRight);
            shortRing.readFrame (position, left, right);
            ASSERT_EQ (left, expectedLeft) << "frame " << n << ", delay " << delay;
            ASSERT_EQ (right, expectedRight) << "frame " << n << ", delay " << delay;
        }

        full.advance();
        shortRing.advance();
    }
}
