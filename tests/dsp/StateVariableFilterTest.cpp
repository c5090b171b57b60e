#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/StateVariableFilter.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double cutoffHz = 1000.0; // 441 samples hold exactly ten cycles

StateVariableFilter makeFilter (int mode)
{
    StateVariableFilter filter;
    filter.setSampleRate (sampleRate);
    filter.setType (mode);
    filter.setCutoff ((float) cutoffHz);
    filter.reset (true);
    return filter;
}

/** Amplitude of the steady-state response to a unit sine at the cutoff, by projecting the
    last ten cycles onto sine and cosine. */
double amplitudeAtCutoff (StateVariableFilter& filter)
{
    constexpr int settle = 44100;
    constexpr int window = 441;
    double inPhase = 0.0, quadrature = 0.0;

    for (int n = 0; n < settle + window; ++n)
    {
        const auto angle = 2.0 * juce::MathConstants<double>::pi * cutoffHz * n / sampleRate;
        float left = (float) std::sin (angle);
        float right = left;
        filter.processBlock (&left, &right, 1);

        if (n >= settle)
        {
            inPhase += left * std::sin (angle);
            quadrature += left * std::cos (angle);
        }
    }

    return 2.0 * std::hypot (inPhase, quadrature) / window;
}
} // namespace

TEST (StateVariableFilter, ResponseAtTheCutoffWithTheFixedResonance)
{
    struct Case
    {
        int mode;
        double expectedAmplitude;
    };

    // The damping r is 0.99, so the low-, band- and high-pass outputs are 1 / (2r) at the
    // cutoff (-5.93 dB) and the peak output is 1 / r.
    const Case cases[] = {
        { StateVariableFilter::lowPass, 1.0 / 1.98 },
        { StateVariableFilter::highPass, 1.0 / 1.98 },
        { StateVariableFilter::bandPass, 1.0 / 1.98 },
        { StateVariableFilter::unitBandPass, 1.0 },
        { StateVariableFilter::bandBoost, 1.01 }, // the gain ramp starts at 0.01
        { StateVariableFilter::notch, 0.0 },
        { StateVariableFilter::allPass, 1.0 },
        { StateVariableFilter::peak, 1.0 / 0.99 },
    };

    for (const auto& c : cases)
    {
        auto filter = makeFilter (c.mode);
        EXPECT_NEAR (amplitudeAtCutoff (filter), c.expectedAmplitude, 1.0e-3) << "mode " << c.mode;
    }

    auto lowPass = makeFilter (StateVariableFilter::lowPass);
    EXPECT_NEAR (20.0 * std::log10 (amplitudeAtCutoff (lowPass)), -5.93, 0.005);
}

namespace
{
/** The steady response to a unit sine of the frequency (one whose whole cycles fill `window`
    samples), measured after a second of settling: gain and phase, as responseAt gives them. */
std::complex<double> measuredResponse (StateVariableFilter& filter, double hz, double rate, int window)
{
    const auto settle = (int) rate;
    std::complex<double> sum;
    for (int n = 0; n < settle + window; ++n)
    {
        const auto angle = juce::MathConstants<double>::twoPi * hz * n / rate;
        float left = (float) std::sin (angle);
        float right = left;
        filter.processBlock (&left, &right, 1);
        if (n >= settle)
            sum += (double) left * std::complex<double> (std::sin (angle), std::cos (angle));
    }
    return 2.0 * sum / (double) window;
}
} // namespace

TEST (StateVariableFilter, ResponseAtIsWhatASteadyToneMeetsAtAnyRate)
{
    // The owner asks a filter what it does to a tone, here and as prepared at another rate,
    // without running it: every mode, tones from deep in the band to near its top, a cutoff
    // near the top too (where the prewarped tangent matters most).
    struct Rate
    {
        double rate;
        int window; // holds whole cycles of every tone
    };
    for (const auto& [rate, window] : { Rate { 44100.0, 441 }, Rate { 96000.0, 960 } })
        for (int mode = StateVariableFilter::lowPass; mode <= StateVariableFilter::peak; ++mode)
            for (const float cutoff : { 1000.0f, 18000.0f })
            {
                auto original = makeFilter (mode);
                original.setCutoffImmediate (cutoff, true);
                auto filter = original.preparedCopyAt (rate);
                for (const double hz : { 100.0, 1000.0, 5000.0, 15000.0 })
                {
                    const auto expected = measuredResponse (filter, hz, rate, window);
                    const auto response = filter.responseAt (hz);
                    EXPECT_LT (std::abs (response - expected), 2.0e-3)
                        << rate << " Hz, mode " << mode << ", cutoff " << cutoff << ", tone " << hz << ": " << response << " against " << expected;
                }
            }
}

TEST (StateVariableFilter, UnknownModeIsSilentWhileTheStateKeepsIntegrating)
{
    auto unknown = makeFilter (9);
    auto lowPass = makeFilter (StateVariableFilter::lowPass);

    for (int n = 0; n < 200; ++n)
    {
        const auto x = (float) std::sin (0.05 * n);
        EXPECT_EQ (unknown.processSample (x, 0), 0.0f);
        lowPass.processSample (x, 0);
    }

    unknown.setType (StateVariableFilter::lowPass);
    EXPECT_EQ (unknown.processSample (0.3f, 0), lowPass.processSample (0.3f, 0));
}

TEST (StateVariableFilter, CutoffLimits)
{
    StateVariableFilter filter;
    filter.setSampleRate (44100.0);
    EXPECT_EQ (filter.cutoffRamp.length, 441) << "an unchanged rate leaves the construction ramps alone";

    filter.setCutoff (30000.0f);
    EXPECT_EQ (filter.cutoffRamp.target, 22000.0f);
    filter.setCutoff (0.5f);
    EXPECT_EQ (filter.cutoffRamp.target, 1.0f);
    filter.setCutoff (std::nanf (""));
    EXPECT_EQ (filter.cutoffRamp.target, 1.0f);

    filter.setCutoff (20000.0f);
    filter.setSampleRate (32000.0);
    EXPECT_EQ (filter.maxCutoff, 15999.0f);
    EXPECT_EQ (filter.cutoff, 15999.0f);
    EXPECT_EQ (filter.cutoffRamp.length, 319) << "the ramp time is 0.01 in single precision";
}

TEST (StateVariableFilter, ResetLandsTheFilterOnItsRequestedCutoff)
{
    // A reset in the middle of a ramp must leave the filter running at the ramp's target,
    // not at the value it had reached before.
    StateVariableFilter filter;
    filter.setType (StateVariableFilter::highPass);
    filter.setSmoothingTime (0.2f);
    filter.setCutoff (50.0f);
    for (int n = 0; n < 10; ++n)
        filter.processSample (0.0f, 0);

    filter.reset (true);

    EXPECT_EQ (filter.cutoff, 50.0f);
    EXPECT_NEAR (filter.g, std::tan (juce::MathConstants<double>::pi * 50.0 / 44100.0), 1.0e-6);
    EXPECT_FALSE (filter.cutoffRamp.isSmoothing());
}

#if ONDREL_STEREO_VECTORS
namespace
{
template <int mode>
void expectSteadyRunAsFrameByFrame()
{
    SCOPED_TRACE (mode);
    auto single = makeFilter (mode);
    single.gainUsed = 0.7f; // the boost mode's gain; the others ignore it
    auto run = single;
    std::mt19937 random (mode + 1);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    StateVariableFilter::Steady<mode> steady (run);
    for (int n = 0; n < 2000; ++n)
    {
        const auto input = makeStereoFloat (sample (random), sample (random));
        const auto expected = single.processFrameFixed (input);
        const auto output = steady.process (input);
        ASSERT_EQ (std::memcmp (&output, &expected, 2 * sizeof (float)), 0) << "frame " << n;
    }

    steady.finish (run);
    EXPECT_EQ (std::memcmp (run.s1, single.s1, sizeof (run.s1)), 0);
    EXPECT_EQ (std::memcmp (run.s2, single.s2, sizeof (run.s2)), 0);
}
} // namespace

TEST (StateVariableFilter, SteadyRunIsFrameByFrameInEveryMode)
{
    expectSteadyRunAsFrameByFrame<StateVariableFilter::lowPass>();
    expectSteadyRunAsFrameByFrame<StateVariableFilter::bandPass>();
    expectSteadyRunAsFrameByFrame<StateVariableFilter::highPass>();
    expectSteadyRunAsFrameByFrame<StateVariableFilter::unitBandPass>();
    expectSteadyRunAsFrameByFrame<StateVariableFilter::bandBoost>();
    expectSteadyRunAsFrameByFrame<StateVariableFilter::notch>();
    expectSteadyRunAsFrameByFrame<StateVariableFilter::allPass>();
    expectSteadyRunAsFrameByFrame<StateVariableFilter::peak>();
}
#endif

#if ONDREL_STEREO_VECTORS
TEST (StateVariableFilter, PairRunsAsTwoFiltersAndAMaskedFilterStandsStill)
{
    // Two filters of different modes and cutoffs side by side, each lane as its own filter,
    // with every other step leaving the second filter idle.
    auto first = makeFilter (StateVariableFilter::highPass);
    auto second = makeFilter (StateVariableFilter::notch);
    second.setCutoff (3000.0f);
    second.reset (true);
    auto pairedFirst = first, pairedSecond = second;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    StateVariableFilter::SteadyPair<StateVariableFilter::highPass, StateVariableFilter::notch> pair (pairedFirst, pairedSecond);
    for (int n = 0; n < 2000; ++n)
    {
        const auto x = makeStereoFloat (sample (random), sample (random));
        const auto y = makeStereoFloat (sample (random), sample (random));
        const auto secondActive = n % 2 == 0;
        const auto output = pair.process (joinFrames (x, y), activeFrames (true, secondActive));

        const auto expectedFirst = first.processFrameFixed (x);
        ASSERT_EQ (std::memcmp (&output, &expectedFirst, 2 * sizeof (float)), 0) << "frame " << n;

        if (secondActive)
        {
            const auto expectedSecond = second.processFrameFixed (y);
            const auto outputSecond = secondFrame (output);
            ASSERT_EQ (std::memcmp (&outputSecond, &expectedSecond, 2 * sizeof (float)), 0) << "frame " << n;
        }
    }

    pair.finish (pairedFirst, pairedSecond);
    for (const auto* filters : { &first, &second })
    {
        const auto& paired = filters == &first ? pairedFirst : pairedSecond;
        EXPECT_EQ (std::memcmp (paired.s1, filters->s1, sizeof (paired.s1)), 0);
        EXPECT_EQ (std::memcmp (paired.s2, filters->s2, sizeof (paired.s2)), 0);
    }
}
#endif

TEST (StateVariableFilter, BlocksAreFrameByFrameSettledOrGliding)
{
    // A settled low- or high-pass takes the block path with its state in registers; a gliding
    // cutoff and the other modes go frame by frame. Every block must give what frames give.
    for (const auto mode : { (int) StateVariableFilter::lowPass, (int) StateVariableFilter::highPass, (int) StateVariableFilter::notch })
    {
        SCOPED_TRACE (mode);
        auto blocks = makeFilter (mode);
        auto frames = blocks;
        std::mt19937 random (9);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (const auto length : { 300, 1, 64, 700, 200 })
        {
            if (length == 1)
            {
                blocks.setCutoff (3000.0f);
                frames.setCutoff (3000.0f);
            }

            std::vector<float> left ((size_t) length), right ((size_t) length);
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = noise (random);
                right[i] = noise (random);
            }
            auto expectedLeft = left, expectedRight = right;

            blocks.processBlock (left.data(), right.data(), length);
            for (size_t i = 0; i < left.size(); ++i)
                frames.processFrame (expectedLeft[i], expectedRight[i]);

            ASSERT_EQ (std::memcmp (left.data(), expectedLeft.data(), left.size() * sizeof (float)), 0) << "block of " << length;
            ASSERT_EQ (std::memcmp (right.data(), expectedRight.data(), right.size() * sizeof (float)), 0) << "block of " << length;
        }

        EXPECT_TRUE (blocks.isSettled());
    }
}
