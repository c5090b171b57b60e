#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/WireEngine.h"

namespace
{
constexpr juce::int64 fixedSeed = 7;
// The wander's ceiling at Wow Flutter 1: 27.5 ms of wow plus 16.7 ms of flutter.
constexpr double maximumWanderSeconds = 0.0274819875 + 0.01665605;

/** An engine with fixed random seeds, no dips and the hiss muted (its loop is decoded on
    another thread, so it would arrive at an unpredictable sample). */
std::unique_ptr<WireEngine> makeEngine (double rate, float wowFlutter)
{
    auto engine = std::make_unique<WireEngine>();
    engine->setRandomSeed (fixedSeed);
    engine->prepare (rate);
    engine->setWowFlutter (wowFlutter);
    engine->setDipAmount (0.0f);
    engine->dipLfo.level.snap();
    engine->hissPlayer.gain.setTarget (0.0f);
    engine->hissPlayer.gain.snap();
    return engine;
}

struct Frame
{
    float left;
    float right;
};

Frame process (WireEngine& engine, float left, float right)
{
    engine.processSample (left, right);
    return { left, right };
}

std::vector<Frame> processNoise (WireEngine& engine, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<Frame> output;
    for (int i = 0; i < numSamples; ++i)
        output.push_back (process (engine, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f));
    return output;
}

/** Samples from an impulse to the first sound it makes at the output. */
int onsetLag (WireEngine& engine)
{
    for (int lag = 0; lag < 4096; ++lag)
        if (std::abs (process (engine, lag == 0 ? 0.5f : 0.0f, 0.0f).left) > 1.0e-7f)
            return lag;
    return -1;
}

double delayInSamples (const WireEngine& engine)
{
    const auto behind = engine.delayBuffer.getWriteIndex() - engine.readPosition;
    return behind >= 0.0 ? behind : behind + WireEngine::delayBufferLength;
}
} // namespace

TEST (WireEngine, PassesThroughBeforePrepare)
{
    WireEngine engine;
    const auto frame = process (engine, 0.3f, -0.7f);
    EXPECT_EQ (frame.left, 0.3f);
    EXPECT_EQ (frame.right, -0.7f);
}

TEST (WireEngine, WithoutWowFlutterTheWireHasNoLag)
{
    auto engine = makeEngine (44100.0, 0.0f);
    EXPECT_EQ (onsetLag (*engine), 0);

    juce::Random random (4);
    for (int i = 0; i < 5 * 44100; ++i)
    {
        process (*engine, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
        ASSERT_EQ (delayInSamples (*engine), 0.0) << "at " << i;
    }
}

TEST (WireEngine, FullWowFlutterLagsBetweenZeroAndTheWanderCeiling)
{
    constexpr double rate = 48000.0;
    auto engine = makeEngine (rate, 1.0f);
    EXPECT_EQ (onsetLag (*engine), 0) << "the wander starts from no delay";

    double longest = 0.0;
    for (int i = 0; i < 20 * 48000; ++i)
    {
        process (*engine, 0.0f, 0.0f);
        const auto delay = delayInSamples (*engine);
        ASSERT_LE (delay, maximumWanderSeconds * rate) << "at " << i;
        longest = std::max (longest, delay);
    }

    EXPECT_GT (longest, 0.005 * rate) << "the wire must wander";
}

TEST (WireEngine, NonFiniteSampleGivesSilenceThenAFreshStart)
{
    constexpr int before = 3000, after = 6000;
    const auto badValues = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };

    for (const auto bad : badValues)
    {
        auto engine = makeEngine (44100.0, 0.0f);
        processNoise (*engine, before, 1);

        const auto atBadSample = process (*engine, bad, 0.1f);
        EXPECT_EQ (atBadSample.left, 0.0f);
        EXPECT_EQ (atBadSample.right, 0.0f);

        auto fresh = makeEngine (44100.0, 0.0f);
        const auto restarted = processNoise (*engine, after, 2);
        const auto expected = processNoise (*fresh, after, 2);

        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ (restarted[i].left, expected[i].left) << "at " << i;
            ASSERT_EQ (restarted[i].right, expected[i].right) << "at " << i;
        }
    }
}

TEST (WireEngine, NonFiniteSampleWithWanderRecovers)
{
    auto engine = makeEngine (44100.0, 0.7f);
    processNoise (*engine, 44100, 1);

    process (*engine, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    const auto output = processNoise (*engine, 44100, 2);

    double lateEnergy = 0.0;
    for (size_t i = 0; i < output.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (output[i].left) && std::isfinite (output[i].right)) << "at " << i;
        if (i > 22050)
            lateEnergy += output[i].left * output[i].left;
    }
    EXPECT_GT (lateEnergy, 1.0) << "the engine must sound again after the restart";
}

TEST (WireEngine, HugeAndInfiniteInputsStayFiniteWithinTen)
{
    const float inputs[] = { 1.0e6f, -1.0e6f, 3.0e38f, std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    auto engine = makeEngine (44100.0, 1.0f);
    for (const auto input : inputs)
    {
        for (int i = 0; i < 2000; ++i)
        {
            const auto sign = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
            const auto frame = process (*engine, sign * input, input);
            ASSERT_TRUE (std::isfinite (frame.left) && std::isfinite (frame.right)) << input << " at " << i;
            ASSERT_LE (std::abs (frame.left), 10.0f);
            ASSERT_LE (std::abs (frame.right), 10.0f);
        }
    }
}

TEST (WireEngine, ReadPositionStaysInsideTheRingAsWowFlutterReturnsToZero)
{
    // The wander then decays towards zero for tens of seconds; while it is tiny the ring wraps
    // and the position behind the write index must wrap with it.
    constexpr double rate = 48000.0;
    auto engine = makeEngine (rate, 1.0f);
    juce::Random random (3);

    for (int i = 0; i < 36 * 48000; ++i)
    {
        if (i == 48000)
            engine->setWowFlutter (0.0f);

        const auto frame = process (*engine, 0.1f * (random.nextFloat() - 0.5f), 0.0f);
        ASSERT_TRUE (engine->readPosition >= 0.0 && engine->readPosition < WireEngine::delayBufferLength)
            << "read position " << engine->readPosition << " at " << i;
        ASSERT_TRUE (std::isfinite (frame.left) && std::abs (frame.left) <= 10.0f) << "at " << i;
    }
}
