/*
 * Tests the Biquad filter in several ways. Coefficients are checked through the transfer function
 * at z = e^(-i omega), and responseAt against what a steady tone actually meets. Other tests cover
 * the limits on frequency and Q, the glide of frequency after a change, and the block, Steady and
 * in-series paths against processing one filter at a time. makeFilter sets type, Q, gain and
 * frequency before prepare at 44100 Hz, so its filters start settled. Settings changed after
 * prepare glide over a ramp that is 440 samples long at that rate.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/Biquad.h"

namespace
{

/** |H| of channel 0's coefficients at a frequency given as a fraction of the sample rate. */
double magnitudeAt (const Biquad& filter, double normalisedFrequency)
{
    // z1 is z^-1 on the unit circle at omega = 2 pi f / fs; the leading 1 in the denominator means
    // the coefficients are stored divided by a0.
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * normalisedFrequency);
    const auto z2 = z1 * z1;
    const auto numerator = filter.b0[0] + filter.b1[0] * z1 + filter.b2[0] * z2;
    const auto denominator = 1.0 + filter.a1[0] * z1 + filter.a2[0] * z2;
    return std::abs (numerator / denominator);
}

Biquad makeFilter (int type, double hz, double q, double gainDb)
{
    Biquad filter;
    filter.setType (type);
    filter.setQ (q);
    filter.setGain (gainDb);
    filter.setFrequency (hz);
    filter.prepare (44100.0, 0.01f);
    return filter;
}
} // namespace

TEST (Biquad, MagnitudeAtTheCornerAndAtDcMatchesEachType)
{
    struct Case
    {
        int type;
        double gainDb;
        double probeHz;
        double expectedMagnitude;
    };

    // v is the linear gain of 6 dB, about 1.995.
    const auto v = std::pow (10.0, 6.0 / 20.0);
    // These second-order shelves pass sqrt((V^2 + 1) / 2) at their corner (a cut the inverse).
    const auto shelfAtCorner = std::sqrt ((v * v + 1.0) / 2.0);
    const Case cases[] = {
        { Biquad::lowPass, 0.0, 1000.0, 0.707 }, // the bilinear low- and high-pass have |H| = Q at the corner
        { Biquad::lowPass, 0.0, 0.0, 1.0 },
        { Biquad::highPass, 0.0, 1000.0, 0.707 },
        { Biquad::highPass, 0.0, 0.0, 0.0 },
        { Biquad::bandPass, 0.0, 1000.0, 1.0 },
        { Biquad::notch, 0.0, 1000.0, 0.0 },
        { Biquad::peak, 6.0, 1000.0, v },
        { Biquad::peak, -6.0, 1000.0, 1.0 / v },
        { Biquad::lowShelf, 6.0, 1000.0, shelfAtCorner },
        { Biquad::lowShelf, -6.0, 1000.0, 1.0 / shelfAtCorner },
        { Biquad::lowShelf, 6.0, 0.0, v },
        { Biquad::highShelf, 6.0, 1000.0, shelfAtCorner },
        { Biquad::highShelf, -6.0, 1000.0, 1.0 / shelfAtCorner },
        { Biquad::highShelf, 6.0, 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        // Every case uses a corner of 1000 Hz and Q 0.707; a probe at 0 Hz is DC, where z = 1.
        const auto filter = makeFilter (c.type, 1000.0, 0.707, c.gainDb);
        EXPECT_NEAR (magnitudeAt (filter, c.probeHz / 44100.0), c.expectedMagnitude, 1.0e-9)
            << "type " << c.type << ", gain " << c.gainDb << ", at " << c.probeHz << " Hz";
    }
}

TEST (Biquad, ResponseAtIsWhatASteadyToneMeets)
{
    // A peak and a high-pass, tones below, at and above their corners: gain and phase as a
    // tone meets them after a second of settling.
    for (const auto& filter : { makeFilter (Biquad::peak, 2000.0, 0.707, 5.0), makeFilter (Biquad::highPass, 120.0, 0.707, 0.0) })
        for (const double hz : { 100.0, 2000.0, 5000.0 })
        {
            // A copy, so each tone starts from fresh state and filter itself stays untouched for
            // responseAt.
            auto running = filter;
            constexpr int settle = 44100, window = 441; // whole cycles of every tone
            std::complex<double> sum;
            for (int n = 0; n < settle + window; ++n)
            {
                const auto angle = juce::MathConstants<double>::twoPi * hz * n / 44100.0;
                const auto output = running.processSample ((float) std::sin (angle), 0);
                if (n >= settle)
                    sum += (double) output * std::complex<double> (std::sin (angle), std::cos (angle));
            }
            const auto expected = 2.0 * sum / (double) window;
            EXPECT_LT (std::abs (filter.responseAt (hz) - expected), 1.0e-4) << "type " << filter.type << ", tone " << hz;
        }
}

TEST (Biquad, PeakWithZeroGainIsUnity)
{
    const auto filter = makeFilter (Biquad::peak, 1000.0, 2.0, 0.0);
    // With 0 dB the numerator equals the denominator, so H = 1 at every frequency.
    EXPECT_DOUBLE_EQ (filter.b0[0], 1.0);
    EXPECT_DOUBLE_EQ (filter.b1[0], filter.a1[0]);
    EXPECT_DOUBLE_EQ (filter.b2[0], filter.a2[0]);
}

TEST (Biquad, CutUndoesTheBoostOfTheSameSize)
{
    auto boost = makeFilter (Biquad::peak, 800.0, 1.3, 6.0);
    auto cut = makeFilter (Biquad::peak, 800.0, 1.3, -6.0);

    std::mt19937 generator (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    std::vector<float> input (4096), left (4096), right (4096);
    for (auto& x : input)
        x = noise (generator);
    // Both channels get the same signal, so they must come out bit for bit equal.
    left = right = input;

    boost.processBlock (left.data(), right.data(), (int) left.size());
    cut.processBlock (left.data(), right.data(), (int) left.size());

    // Only the single-precision rounding between the two stages remains.
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR (left[i], input[i], 1.0e-5f) << "sample " << i;
        ASSERT_EQ (left[i], right[i]) << "sample " << i;
    }
}

TEST (Biquad, FrequencyAndQAreHeldInRange)
{
    Biquad filter;
    filter.prepare (44100.0, 0.01f);

    filter.setFrequency (30000.0);
    // Frequency is held within [1, maxFrequency], and a NaN lands on 1.
    EXPECT_DOUBLE_EQ (filter.frequency, 22000.0);
    filter.setFrequency (0.5);
    EXPECT_DOUBLE_EQ (filter.frequency, 1.0);
    filter.setFrequency (std::nan (""));
    EXPECT_DOUBLE_EQ (filter.frequency, 1.0);

    filter.prepare (32000.0, 0.01f);
    // At 32000 Hz the upper limit is 15998, 2 Hz under half the rate.
    EXPECT_DOUBLE_EQ (filter.maxFrequency, 15998.0);

    Biquad zeroHertz;
    // Setting the field directly bypasses setFrequency; prepare still leaves a small non-zero
    // normalised frequency rather than zero.
    zeroHertz.frequency = 0.0;
    zeroHertz.prepare (44100.0, 0.01f);
    EXPECT_DOUBLE_EQ (zeroHertz.normFrequency, 4.0e-8);

    Biquad narrow;
    narrow.qTarget = 0.05;
    narrow.prepare (44100.0, 0.01f);
    // A Q below the range becomes 0.1 at prepare; setQ(20) glides and settles at the upper limit
    // of 10 after 440 one-sample blocks.
    EXPECT_DOUBLE_EQ (narrow.q, 0.1);
    narrow.setQ (20.0);
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < 440; ++i)
        narrow.processBlock (&left, &right, 1);
    EXPECT_DOUBLE_EQ (narrow.q, 10.0);
}

TEST (Biquad, FrequencyGlidesOverTheRampAndChannelOneFollowsChannelZero)
{
    Biquad filter;
    filter.setType (Biquad::lowPass);
    filter.prepare (44100.0, 0.01f);
    ASSERT_EQ (filter.frequencyRamp.length, 440);

    filter.setFrequency (1000.0);
    filter.processSample (0.0f, 0);
    // After one step normFrequency is still above the target, so the change travels over the ramp
    // rather than jumping.
    EXPECT_GT (filter.normFrequency, 1000.0 / 44100.0);

    const auto rightCoefficientBefore = filter.b0[1];
    filter.processSample (0.0f, 1);
    // A sample on channel 1 leaves channel 1's coefficient as it was, so the glide is advanced by
    // channel 0 alone.
    EXPECT_EQ (filter.b0[1], rightCoefficientBefore);

    // Together with the first step, 440 channel-0 samples complete the ramp.
    for (int i = 1; i < 440; ++i)
        filter.processSample (0.0f, 0);
    EXPECT_DOUBLE_EQ (filter.normFrequency, 1000.0 / 44100.0);
    EXPECT_FALSE (filter.frequencyRamp.isSmoothing());
}

#if ONDREL_STEREO_VECTORS
TEST (Biquad, SteadyRunIsFrameByFrame)
{
    for (const auto type : { (int) Biquad::peak, (int) Biquad::highShelf, (int) Biquad::highPass })
    {
        SCOPED_TRACE (type);
        auto single = makeFilter (type, 1000.0, 0.707, 4.0);
        auto run = single;
        std::mt19937 random (7);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

        // Steady takes over the filter's state for a run without glides, and finish writes it
        // back; each frame must equal processFrameFixed bit for bit.
        Biquad::Steady steady (run);
        for (int n = 0; n < 2000; ++n)
        {
            const auto input = makeStereoFloat (sample (random), sample (random));
            const auto expected = single.processFrameFixed (input);
            const auto output = steady.process (input);
            ASSERT_EQ (std::memcmp (&output, &expected, 2 * sizeof (float)), 0) << "frame " << n;
        }

        steady.finish (run);
        EXPECT_EQ (std::memcmp (run.z1, single.z1, sizeof (run.z1)), 0);
        EXPECT_EQ (std::memcmp (run.z2, single.z2, sizeof (run.z2)), 0);
    }
}
#endif

TEST (Biquad, InSeriesSoundsExactlyAsOneFilterAfterAnother)
{
    // Three filters, one gliding in gain and one in frequency through the first block; in the
    // second all of them have settled.
    std::array<Biquad, 3> together { makeFilter (Biquad::peak, 200.0, 0.7, 4.0), makeFilter (Biquad::peak, 3000.0, 1.2, -6.0),
                                     makeFilter (Biquad::highShelf, 9000.0, 0.707, 2.0) };
    // These changes come after prepare, so they glide; a 440-sample ramp ends inside the first
    // 1000-sample block.
    together[0].setGain (-9.0);
    together[1].setFrequency (5000.0);
    // Copied before any processing, so both paths start from identical state and targets.
    auto oneAfterAnother = together;

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> left (2000), right (2000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = noise (random);
    }
    auto expectedLeft = left, expectedRight = right;

    for (const int start : { 0, 1000 })
    {
        for (auto& filter : oneAfterAnother)
            filter.processBlock (expectedLeft.data() + start, expectedRight.data() + start, 1000);
        Biquad::processInSeries (together, left.data() + start, right.data() + start, 1000);
    }
    EXPECT_FALSE (together[0].isRamping() || together[1].isRamping());

    // Exact equality: processInSeries must round just as running each filter over the block in
    // turn does.
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
}
