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
