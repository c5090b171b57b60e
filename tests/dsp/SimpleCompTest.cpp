#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/SimpleComp.h"

namespace
{
chunkware_simple::SimpleComp makeProductCompressor()
{
    chunkware_simple::SimpleComp compressor;
    compressor.setSampleRate (44100.0);
    compressor.setThreshold (-22.5);
    compressor.setRatio (0.46);
    compressor.setAttack (100.0);
    compressor.setRelease (10.0);
    return compressor;
}

/** Runs a constant level through the compressor and returns the gain of the last sample in dB. */
double gainDbAfter (chunkware_simple::SimpleComp& compressor, float level, int numSamples)
{
    std::vector<float> left ((size_t) numSamples, level), right ((size_t) numSamples, -level);
    compressor.process (left.data(), right.data(), numSamples);
    return 20.0 * std::log10 (left.back() / level);
}
} // namespace

TEST (SimpleComp, SettlesAtTheRatioTimesTheExcess)
{
    auto compressor = makeProductCompressor();
    const auto tenDbOver = (float) std::pow (10.0, (-22.5 + 10.0) / 20.0);

    // 10 dB over the threshold at a slope of 0.46 leaves 10 * (0.46 - 1) = -5.4 dB.
    EXPECT_NEAR (gainDbAfter (compressor, tenDbOver, 2 * 44100), -5.4, 1.0e-4);

    // Below the threshold the 10 ms release brings the gain back to unity.
    EXPECT_NEAR (gainDbAfter (compressor, 0.01f, 44100), 0.0, 1.0e-6);
    EXPECT_NEAR (gainDbAfter (compressor, 1.0e-30f, 100), 0.0, 1.0e-6) << "near silence is never reduced";
}

TEST (SimpleComp, ANonFiniteSampleDoesNotSilenceTheRest)
{
    auto compressor = makeProductCompressor();
    const auto tenDbOver = (float) std::pow (10.0, (-22.5 + 10.0) / 20.0);

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        float left = bad, right = 0.1f;
        compressor.process (&left, &right, 1);
        EXPECT_TRUE (std::isfinite (compressor.getEnvelopeDb()));
        EXPECT_FLOAT_EQ (right, 0.1f) << "the envelope starts again from silence";

        EXPECT_NEAR (gainDbAfter (compressor, tenDbOver, 2 * 44100), -5.4, 1.0e-4);
    }
}

TEST (SimpleComp, SettersKeepTimesAndRatioPositive)
{
    chunkware_simple::SimpleComp compressor;
    EXPECT_DOUBLE_EQ (compressor.getAttack(), 0.05);
    EXPECT_DOUBLE_EQ (compressor.getRelease(), 500.0);
    EXPECT_DOUBLE_EQ (compressor.getSampleRate(), 44100.0);

    compressor.setAttack (0.0);
    EXPECT_DOUBLE_EQ (compressor.getAttack(), 0.00001);
    compressor.setRelease (-3.0);
    EXPECT_DOUBLE_EQ (compressor.getRelease(), 0.00001);
    compressor.setRatio (0.0);
    EXPECT_DOUBLE_EQ (compressor.getRatio(), 0.000001);

    // With an instant attack the first loud sample is already fully reduced.
    compressor.setThreshold (-20.0);
    compressor.setRatio (0.5);
    float left = 1.0f, right = 0.0f;
    compressor.process (&left, &right, 1);
    EXPECT_NEAR (20.0 * std::log10 (left), -10.0, 1.0e-5);
}
