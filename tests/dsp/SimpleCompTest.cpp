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

TEST (SimpleComp, MatchesTheFullFormulaBitForBitAroundTheThresholdAndUnity)
{
    // The compressor skips the logarithm for levels surely under the threshold and the
    // exponential for gains that round to 1; an independent run of the full per-frame formula
    // must give the very same samples, also for levels a hair either side of the threshold
    // and for the long release tail that creeps towards unity.
    struct Case
    {
        const char* name;
        double thresholdDb;
    };
    const Case cases[] = { { "product threshold", -22.5 }, { "0 dB", 0.0 }, { "deep", -90.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        chunkware_simple::SimpleComp compressor;
        compressor.setSampleRate (48000.0);
        compressor.setThreshold (c.thresholdDb);
        compressor.setRatio (0.46);
        compressor.setAttack (1.0);
        compressor.setRelease (10.0);

        const auto thresholdLevel = std::pow (10.0, c.thresholdDb / 20.0);
        std::vector<float> left, right;
        for (int i = 0; i < 96000; ++i)
        {
            // Bursts 6 dB over, then steps a few float ulps around the threshold, then silence.
            const auto phase = i % 24000;
            const auto level = phase < 2000   ? 2.0 * thresholdLevel
                             : phase < 12000 ? std::nextafter ((float) thresholdLevel, (phase % 3 == 0) ? 0.0f : 1.0f)
                                             : 0.0;
            left.push_back ((float) (level * ((i % 2) != 0 ? 1.0 : -1.0)));
            right.push_back ((float) (0.5 * level));
        }

        auto expectedLeft = left, expectedRight = right;
        double envelopeDb = 1.0e-25;
        const auto attack = std::exp (-1000.0 / (1.0 * 48000.0));
        const auto release = std::exp (-1000.0 / (10.0 * 48000.0));
        for (size_t i = 0; i < left.size(); ++i)
        {
            const auto peak = std::max (std::abs ((double) left[i]), std::abs ((double) right[i]));
            auto overDb = std::log (peak + 1.0e-25) * 8.685889638065037 - c.thresholdDb;
            overDb = (overDb < 0.0 ? 0.0 : overDb) + 1.0e-25;
            envelopeDb = overDb + (overDb > envelopeDb ? attack : release) * (envelopeDb - overDb);
            const auto gain = (float) std::exp ((0.46 - 1.0) * (envelopeDb - 1.0e-25) * 0.11512925464970228);
            expectedLeft[i] *= gain;
            expectedRight[i] *= gain;
        }

        compressor.process (left.data(), right.data(), (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (left[i], expectedLeft[i]) << "sample " << i;
            ASSERT_EQ (right[i], expectedRight[i]) << "sample " << i;
        }
    }
}
