#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/LoopLibrary.h"
#include "dsp/WireEngine.h"
#include "support/SameBits.h"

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
    return behind >= 0.0 ? behind : behind + engine.delayBuffer.getPositionCycle();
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

TEST (WireEngine, TheLongestWanderAtTheHighestRateStaysWithinTheMemory)
{
    // Wow and flutter held at the top of their range keep the delay at its ceiling; at 384 kHz
    // and 16x an impulse must come out that far behind, not early from a memory too short to
    // hold it. The engine runs in blocks, so its staged runs are checked too.
    constexpr double rate = 384000.0 * 16;
    auto engine = makeEngine (rate, 1.0f);
    for (auto* lfo : { &engine->wowLfo, &engine->flutterLfo })
    {
        std::fill (std::begin (lfo->randomTable), std::end (lfo->randomTable), 1.0f);
        lfo->smoothed = 1.0;
        lfo->phase = 0.0f;
    }
    engine->modulationSmoother.y = WireEngine::longestDelaySeconds();
    ASSERT_DOUBLE_EQ (WireEngine::longestDelaySeconds(), maximumWanderSeconds);

    // The first frame reads where it writes, so the impulse comes one frame later.
    const auto expectedLag = rate * maximumWanderSeconds;
    const auto length = static_cast<int> (expectedLag) + 4096;
    std::vector<float> left (static_cast<size_t> (length)), right (left.size());
    left[1] = 0.5f;
    for (int start = 0; start < length; start += 512)
        engine->processBlock (left.data() + start, right.data() + start, std::min (512, length - start));

    const auto onset = std::find_if (left.begin(), left.end(), [] (float x) { return x != 0.0f; }) - left.begin();
    EXPECT_NEAR (static_cast<double> (onset - 1), expectedLag, 2.0);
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
        ASSERT_TRUE (engine->readPosition >= 0.0 && engine->readPosition < engine->delayBuffer.getPositionCycle())
            << "read position " << engine->readPosition << " at " << i;
        ASSERT_TRUE (std::isfinite (frame.left) && std::abs (frame.left) <= 10.0f) << "at " << i;
    }
}

namespace
{
struct WireBlockCase
{
    const char* name;
    double rate;
    float wowFlutter;
    float drops;
    bool noiseEnvelope;
    int blockSize;
    int length;
};

/** Noise with what the engine must survive along the way: a NaN, a run of infinities, a
    huge finite stretch and the largest float. */
std::vector<float> wireTestSignal (int length, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t) length);
    for (int i = 0; i < length; ++i)
        signal[(size_t) i] = random.nextFloat() - 0.5f;

    const auto at = [&] (double fraction) -> float& { return signal[(size_t) (fraction * length)]; };
    at (0.2) = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 70; ++i)
        signal[(size_t) (0.4 * length) + (size_t) i] = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 300; ++i)
        signal[(size_t) (0.6 * length) + (size_t) i] = 1.0e9f;
    at (0.8) = -3.0e38f;
    return signal;
}

} // namespace

TEST (WireEngine, BlocksSoundExactlyAsFrameByFrame)
{
    // Blocks run in stages over runs of frames; every output must be the very same float as
    // processSample gives, through wander below one sample, restarts and the ring's wrap.
    const WireBlockCase cases[] = {
        { "still", 48000.0, 0.0f, 0.0f, false, 512, 20000 },
        { "wander below one sample", 48000.0, 1.0e-5f, 0.0f, false, 480, 20000 },
        { "busy, odd blocks", 44100.0, 0.8f, 0.7f, false, 37, 30000 },
        { "noise envelope at 16x", 768000.0, 1.0f, 1.0f, true, 8192, 60000 },
        { "past the ring's wrap", 768000.0, 0.5f, 0.5f, true, 4096, 500000 },
        { "runs of one frame", 48000.0, 0.8f, 0.7f, true, 1, 3000 },
        { "runs of two frames", 48000.0, 0.8f, 0.7f, false, 2, 3000 },
        { "runs of three frames", 96000.0, 0.8f, 0.7f, false, 3, 3000 },
        { "runs of four frames", 96000.0, 0.8f, 0.7f, false, 4, 3000 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        std::unique_ptr<WireEngine> engines[2] { std::make_unique<WireEngine>(), std::make_unique<WireEngine>() };
        // The hiss loop is decoded before either engine starts, so both hear it from the start.
        ASSERT_TRUE (kestrin::LoopLibrary::getInstance()->waitUntilDecoded (20000));

        for (auto& engine : engines)
        {
            engine->setRandomSeed (fixedSeed);
            engine->prepare (testCase.rate);
            engine->setWowFlutter (testCase.wowFlutter);
            engine->setDipAmount (testCase.drops);
            engine->setNoiseEnvelope (testCase.noiseEnvelope);
            engine->noiseEnvelope.prepare ((int) testCase.rate, 30.0, 300.0, 1.0);
        }

        auto left = wireTestSignal (testCase.length, 1);
        auto right = wireTestSignal (testCase.length, 2);
        auto expectedLeft = left, expectedRight = right;

        for (size_t i = 0; i < expectedLeft.size(); ++i)
            engines[0]->processSample (expectedLeft[i], expectedRight[i]);

        for (int start = 0; start < testCase.length; start += testCase.blockSize)
            engines[1]->processBlock (left.data() + start, right.data() + start, std::min (testCase.blockSize, testCase.length - start));

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (testsupport::sameBits (left[i], expectedLeft[i]) && testsupport::sameBits (right[i], expectedRight[i]))
                << "frame " << i << ": " << left[i] << " " << right[i] << " instead of " << expectedLeft[i] << " " << expectedRight[i];
    }
}
