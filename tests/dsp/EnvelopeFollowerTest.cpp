/*
 * Checks EnvelopeFollower through its public state: after prepare, processSample and processBlock
 * update the per-channel envelope array, and getLevel reduces that array to one clamped level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/EnvelopeFollower.h"

TEST (EnvelopeFollower, AttackOfFiveMillisecondsReachesNinetyNinePercentAtSample221)
{
    EnvelopeFollower follower;
    follower.prepare (44100, 5.0, 100.0, 1.0);

    // 5 ms is 220.5 samples: 0.99 is crossed on the 221st.
    for (int n = 1; n <= 220; ++n)
        ASSERT_LT (follower.processSample (1.0f), 0.99f) << "sample " << n;
    EXPECT_GE (follower.processSample (1.0f), 0.99f);
    // The sample loop only ever feeds channel 0, so the second channel's envelope must stay
    // untouched at zero.
    EXPECT_EQ (follower.envelope[1], 0.0) << "processSample follows channel 0 only";
}

TEST (EnvelopeFollower, BlocksVisitOnlySamplesWithAnEvenRemainingCount)
{
    struct Case
    {
        int numSamples;
        int spikeAt;
        bool seen;
    };

    // Only the sample whose remaining count is even is read: with 4 samples, indices 0 and 2
    // (remaining 4 and 2); with 3, index 1 (remaining 2); a single sample (remaining 1) is never
    // seen.
    const Case cases[] = {
        { 4, 0, true }, { 4, 1, false }, { 4, 2, true }, { 4, 3, false },
        { 3, 0, false }, { 3, 1, true }, { 3, 2, false },
        { 1, 0, false },
    };

    for (const auto& c : cases)
    {
        EnvelopeFollower follower;
        // An instant attack and a long release hold whatever the follower saw.
        follower.prepare (44100, 0.0, 10000.0, 1.0);

        std::vector<float> left ((size_t) c.numSamples, 0.0f), right ((size_t) c.numSamples, 0.0f);
        left[(size_t) c.spikeAt] = 1.0f;
        // The negative spike must still lift envelope[1] above 0.45, so the follower is expected
        // to track magnitude.
        right[(size_t) c.spikeAt] = -0.5f;
        const float* channels[] = { left.data(), right.data() };
        follower.processBlock (c.numSamples, channels);

        SCOPED_TRACE (testing::Message() << c.numSamples << " samples, spike at " << c.spikeAt);
        EXPECT_EQ (follower.envelope[0] > 0.9, c.seen);
        EXPECT_EQ (follower.envelope[1] > 0.45, c.seen);
    }
}

TEST (EnvelopeFollower, LevelIsTheChannelAverageAndNeverAboveOne)
{
    EnvelopeFollower follower;
    follower.prepare (44100, 5.0, 100.0, 1.0);
    follower.envelope[0] = 0.6;
    follower.envelope[1] = 0.2;
    EXPECT_FLOAT_EQ (follower.getLevel(), 0.4f);

    // An average of 3.0 is clamped to 1.
    follower.envelope[0] = follower.envelope[1] = 3.0;
    EXPECT_EQ (follower.getLevel(), 1.0f);
}

TEST (EnvelopeFollower, ZeroReleaseDropsAtOnceAndANonFiniteInputDoesNotStay)
{
    EnvelopeFollower follower;
    follower.prepare (44100, 5.0, 0.0, 1.0);
    follower.envelope[0] = 0.8;
    // One sample at 44100 Hz lasts about 0.0227 ms, more than twice 0.01 ms, so 0.8 falls below
    // 1e-4 in one step.
    EXPECT_LT (follower.processSample (0.0f), 1.0e-4f) << "0 ms counts as 0.01 ms";

    follower.processSample (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isfinite (follower.envelope[0]));
    follower.processSample (std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isfinite (follower.envelope[0]));
    // After NaN and infinity, an ordinary input still raises the envelope.
    EXPECT_GT (follower.processSample (0.5f), 0.0f);
}
