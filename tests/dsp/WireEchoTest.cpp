#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/LoopLibrary.h"
#include "dsp/WireEcho.h"
#include "support/SwitchSmoother.h"

namespace
{
constexpr double sampleRate = 44100.0;

struct Settings
{
    float loopTimeSeconds = 0.5f;
    float feedback = 0.0f;
    bool dirty = false;
    double rate = sampleRate;
};

/** An echo at level 1 with the dry signal kept, fixed random seeds, the feedback wire path
    quiet unless a test asks for it, and its hiss muted (decoded on another thread, it would
    arrive at an unpredictable sample). */
std::unique_ptr<WireEcho> makeEcho (const Settings& settings)
{
    auto echo = std::make_unique<WireEcho>();
    echo->setRandomSeed (11);
    echo->filter.setCutoff (13000.0f);
    echo->prepare (settings.rate);

    echo->loopTimeSeconds = settings.loopTimeSeconds;
    echo->routingDirty = settings.dirty;
    echo->setEnabled (true);
    echo->level.setTarget (1.0f);
    echo->dryGain.setTarget (1.0f);
    echo->feedback.setTarget (settings.feedback);
    for (auto* smoother : { &echo->level, &echo->enable, &echo->dryGain, &echo->feedback })
        smoother->snap();

    auto& engine = echo->engine;
    engine.setWowFlutter (0.0f);
    engine.setDipAmount (0.0f);
    engine.dipLfo.level.snap();
    engine.hissPlayer.gain.setTarget (0.0f);
    engine.hissPlayer.gain.snap();
    echo->drops.setAmount (0.0f);
    echo->clicks.setAmount (0.0f);
    echo->clicks.applyPendingSnap();
    return echo;
}

/** Left channel of the echo's answer to an impulse at sample 100 (right channel silent). */
std::vector<float> impulseResponse (WireEcho& echo, int numSamples)
{
    std::vector<float> output ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        float left = i == 100 ? 1.0f : 0.0f, right = 0.0f;
        echo.processSample (left, right);
        output[(size_t) i] = left;
    }
    return output;
}

int loudestIn (const std::vector<float>& signal, int from, int to)
{
    const auto begin = signal.begin() + from;
    return from + (int) std::distance (begin, std::max_element (begin, signal.begin() + to,
                                                                  [] (float a, float b) { return std::abs (a) < std::abs (b); }));
}

struct EchoSwitch : testsupport::SwitchSmoother
{
    explicit EchoSwitch (bool on) : SwitchSmoother (on, sampleRate) {}
};
} // namespace

TEST (WireEcho, OneRepeatAtExactlyTheLoopTimeAfterPrepare)
{
    auto echo = makeEcho ({});
    const auto output = impulseResponse (*echo, 30000);
    constexpr int repeatAt = 100 + 22050; // 0.5 s at 44.1 kHz

    EXPECT_EQ (output[100], 1.0f) << "the dry impulse";
    EXPECT_GT (output[repeatAt], 0.8f);
    EXPECT_LT (output[repeatAt], 1.01f) << "the repeat is saturated on its way into the memory";

    for (int i = 0; i < (int) output.size(); ++i)
    {
        if (i != 100 && i != repeatAt)
        {
            ASSERT_EQ (output[(size_t) i], 0.0f) << "at " << i;
        }
    }
}

TEST (WireEcho, DopplerDecidesWhetherSwitchingOnGrowsOrJumpsTheDelay)
{
    for (const auto doppler : { false, true })
    {
        auto echo = makeEcho ({ 0.1f });
        echo->doppler = doppler;
        echo->setEnabled (false);
        for (int i = 0; i < 10 * 44100; ++i) // long enough for a gliding delay to reach zero
        {
            float left = 0.0f, right = 0.0f;
            echo->processSample (left, right);
        }

        echo->setEnabled (true);
        std::vector<float> output;
        for (int i = 0; i < 5000; ++i)
        {
            float left = i == 1 ? 1.0f : 0.0f, right = 0.0f;
            echo->processSample (left, right);
            output.push_back (left);
        }

        if (doppler)
        {
            // The delay starts from zero, so the echo is heard at once and then pulls away.
            EXPECT_GT (output[1], 1.2f);
            EXPECT_LT (std::abs (output[1 + 4410]), 0.01f);
        }
        else
        {
            EXPECT_EQ (output[1], 1.0f);
            EXPECT_GT (output[1 + 4410], 0.8f) << "the first repeat comes at the full loop time";
        }
    }
}

TEST (WireEcho, FeedbackRepeatsAtMultiplesOfTheLoopTime)
{
    struct Case
    {
        bool dirty;
        int latestPerTrip;
    };

    // Each trip through the feedback path adds a sample and the low-pass a little smear; the
    // dirty path's band filters move the peak by several more.
    for (const auto c : { Case { false, 2 }, Case { true, 12 } })
    {
        auto echo = makeEcho ({ 0.1f, 0.6f, c.dirty });
        constexpr int loop = 4410;
        const auto output = impulseResponse (*echo, 100 + 5 * loop);

        float previousPeak = 2.0f;
        for (int repeat = 1; repeat <= 4; ++repeat)
        {
            const auto expectedAt = 100 + repeat * loop;
            const auto peakAt = loudestIn (output, expectedAt - 50, expectedAt + 50);
            EXPECT_GE (peakAt, expectedAt) << "repeat " << repeat << (c.dirty ? " dirty" : " clean");
            EXPECT_LE (peakAt, expectedAt + c.latestPerTrip * repeat + 2) << "repeat " << repeat << (c.dirty ? " dirty" : " clean");

            const auto peak = std::abs (output[(size_t) peakAt]);
            EXPECT_GT (peak, 0.01f) << "repeat " << repeat;
            EXPECT_LT (peak, previousPeak) << "repeat " << repeat;
            previousPeak = peak;
        }
    }
}

TEST (WireEcho, MaximumFeedbackThroughTheDirtyWireStaysBoundedForAMinute)
{
    Settings settings;
    settings.loopTimeSeconds = 0.25f;
    settings.feedback = 1.0311f; // the feedback knob at its top
    settings.dirty = true;
    settings.rate = 32000.0;
    auto echo = makeEcho (settings);
    echo->engine.setWowFlutter (1.0f);
    echo->engine.setDipAmount (0.5f);
    echo->drops.setAmount (1.1f);
    echo->drops.setSpeed (0.7f);
    echo->clicks.setAmount (0.25f);
    echo->clicks.setThreshold (1.9958912f);

    juce::Random random (8);
    float loudest = 0.0f;
    for (int i = 0; i < 60 * 32000; ++i)
    {
        const auto input = i < 32000 ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f;
        float left = input, right = -input;
        echo->processSample (left, right);
        ASSERT_TRUE (std::isfinite (left) && std::isfinite (right)) << "at " << i;
        loudest = std::max ({ loudest, std::abs (left), std::abs (right) });
    }

    // The memory holds saturated samples (within about 1.01) and the level is 1, so the output
    // cannot exceed the input plus that, far from the +-10 guard.
    EXPECT_LE (loudest, 0.25f + 1.02f);
}

TEST (WireEcho, SettledOffIsBitExactAndWaits)
{
    auto echo = makeEcho ({});
    EchoSwitch echoSwitch (false);
    const auto writeIndexBefore = echo->delayBuffer.getWriteIndex();

    juce::Random random (2);
    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() - 0.5f;
        right[i] = random.nextFloat() - 0.5f;
    }
    const auto inputLeft = left, inputRight = right;

    echo->processBlock (left.data(), right.data(), (int) left.size(), echoSwitch.value);

    EXPECT_EQ (left, inputLeft);
    EXPECT_EQ (right, inputRight);
    EXPECT_EQ (echo->delayBuffer.getWriteIndex(), writeIndexBefore);
}

TEST (WireEcho, HugeInputIsClampedToTen)
{
    auto echo = makeEcho ({ 0.01f });
    for (const auto input : { 1.0e6f, -1.0e6f, 3.0e38f })
    {
        float left = input, right = -input;
        echo->processSample (left, right);
        EXPECT_EQ (left, input > 0.0f ? 10.0f : -10.0f);
        EXPECT_EQ (right, input > 0.0f ? -10.0f : 10.0f);
    }
}

TEST (WireEcho, NonFiniteSampleGivesSilenceAndEmptiesTheMemory)
{
    auto echo = makeEcho ({ 0.01f, 0.5f });
    juce::Random random (6);
    for (int i = 0; i < 2000; ++i)
    {
        float left = random.nextFloat() - 0.5f, right = random.nextFloat() - 0.5f;
        echo->processSample (left, right);
    }

    float left = std::numeric_limits<float>::quiet_NaN(), right = 0.2f;
    echo->processSample (left, right);
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);

    // The repeats of what came before are gone.
    for (int i = 0; i < 4000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        echo->processSample (l, r);
        ASSERT_EQ (l, 0.0f) << "at " << i;
        ASSERT_EQ (r, 0.0f) << "at " << i;
    }
}

TEST (WireEcho, ReadPositionStaysInsideTheRingAsTheDelayGlidesToZero)
{
    // With doppler, switching the echo off lets the delay glide towards zero for tens of
    // seconds; while it is tiny the ring wraps and the read position must wrap with it.
    Settings settings;
    settings.rate = 48000.0;
    auto echo = makeEcho (settings);
    juce::Random random (9);

    for (int i = 0; i < 32 * 48000; ++i)
    {
        if (i == 48000)
            echo->setEnabled (false);

        float left = 0.1f * (random.nextFloat() - 0.5f), right = 0.0f;
        echo->processSample (left, right);
        ASSERT_TRUE (echo->readPosition >= 0.0 && echo->readPosition < echo->delayBuffer.getLength())
            << "read position " << echo->readPosition << " at " << i;
        ASSERT_TRUE (std::isfinite (left)) << "at " << i;
    }
}

TEST (WireEcho, RepeatsKeepTheirTimeInSecondsAcrossRateChangesAndOddBlocks)
{
    // A new rate empties the memory and counts the loop time in the new rate's samples, whatever
    // the blocks. Each trip through the dirty wire comes back up to half a millisecond later,
    // spread by the feedback's low-pass, and with less energy.
    auto echo = makeEcho ({ 0.3f, 0.5f, true });
    EchoSwitch echoSwitch (true);
    constexpr int blockSizes[] = { 1, 7, 4093 };
    constexpr int impulseAt = 100;

    for (const auto rate : { 8000.0, 705600.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        echo->prepare (rate);
        const auto loop = (int) std::lround (0.3 * rate);
        std::vector<float> left ((size_t) (impulseAt + 2 * loop + loop / 2)), right (left.size());
        left[impulseAt] = 1.0f;
        for (int start = 0, block = 0; start < (int) left.size(); ++block)
        {
            const auto length = std::min (blockSizes[block % 3], (int) left.size() - start);
            echo->processBlock (left.data() + start, right.data() + start, length, echoSwitch.value);
            start += length;
        }

        const auto energy = [&] (int from, int to)
        {
            double sum = 0.0;
            for (auto i = (size_t) from; i < (size_t) to; ++i)
                sum += juce::square ((double) left[i]);
            return sum;
        };
        EXPECT_EQ (left[impulseAt], 1.0f) << "the dry impulse";
        EXPECT_EQ (energy (0, impulseAt) + energy (impulseAt + 1, impulseAt + loop - 1), 0.0) << "nothing of the last rate comes back";

        const auto first = loudestIn (left, impulseAt + loop - 1, impulseAt + loop + 2);
        EXPECT_NEAR (first, impulseAt + loop, 1);
        EXPECT_GT (left[(size_t) first], 0.8f);

        const auto latest = impulseAt + 2 * loop + (int) std::ceil (0.0005 * rate);
        const auto second = loudestIn (left, impulseAt + 2 * loop - 1, latest + 1);
        EXPECT_GE (second, impulseAt + 2 * loop);
        EXPECT_LE (second, latest);
        const auto firstEnergy = energy (impulseAt + loop - 1, impulseAt + loop + 2);
        const auto secondEnergy = energy (impulseAt + 2 * loop - 1, (int) left.size());
        EXPECT_LT (secondEnergy, 0.8 * firstEnergy);
        EXPECT_GT (secondEnergy, 0.0005 * firstEnergy);
    }
}

namespace
{
struct BlockCase
{
    const char* name;
    double rate;
    float loopTimeSeconds;
    float feedback;
    bool dirty;
    bool levelPost;
    bool doppler;
    int blockSize;
    int length;
};

/** Noise with a NaN, a run of infinities and a huge stretch along the way. */
std::vector<float> testSignal (int length, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t) length);
    for (auto& sample : signal)
        sample = random.nextFloat() - 0.5f;

    signal[(size_t) (0.3 * length)] = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < 70; ++i)
        signal[(size_t) (0.5 * length) + i] = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < 300; ++i)
        signal[(size_t) (0.7 * length) + i] = 1.0e9f;
    return signal;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

void setUpBusy (WireEcho& echo, const BlockCase& testCase)
{
    echo.setRandomSeed (11);
    echo.filter.setCutoff (13000.0f);
    echo.doppler = testCase.doppler;
    echo.levelPost = testCase.levelPost;
    echo.prepare (testCase.rate);
    echo.loopTimeSeconds = testCase.loopTimeSeconds;
    echo.routingDirty = testCase.dirty;
    echo.setEnabled (true);
    echo.level.setTarget (0.8f);
    echo.dryGain.setTarget (1.0f);
    echo.feedback.setTarget (testCase.feedback);
    echo.engine.setWowFlutter (0.8f);
    echo.engine.setDipAmount (0.5f);
    echo.drops.setAmount (1.5f);
    echo.clicks.setAmount (0.5f);
    echo.clicks.setThreshold (1.99f);
}
} // namespace

TEST (WireEcho, BlocksSoundExactlyAsFrameByFrame)
{
    // Settled on, blocks run in stages; every output must be the very same float as
    // processSample gives: through a delay growing from zero, echo times shorter and longer
    // than a stage, a glide to a new time, switching off, non-finite input, and the memory's end.
    const BlockCase cases[] = {
        { "clean", 48000.0, 0.05f, 0.7f, false, true, false, 512, 24000 },
        { "dirty, level before the tap", 44100.0, 0.3f, 0.9f, true, false, false, 37, 30000 },
        { "growing from zero", 48000.0, 0.2f, 0.5f, true, true, true, 480, 30000 },
        { "shortest time", 48000.0, 0.001f, 0.9f, true, true, false, 256, 20000 },
        { "dirty at 16x", 768000.0, 0.01f, 1.0f, true, true, false, 8192, 60000 },
        // At 4 kHz the memory holds 40001 frames, so the writes wrap past its end.
        { "past the end of the memory", 4000.0, 0.3f, 0.8f, true, true, false, 509, 90000 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        std::unique_ptr<WireEcho> echoes[2] { std::make_unique<WireEcho>(), std::make_unique<WireEcho>() };
        // The hiss loop is decoded before either echo starts, so both hear it from the start.
        ASSERT_TRUE (kestrin::LoopLibrary::getInstance()->waitUntilDecoded (20000));
        for (auto& echo : echoes)
            setUpBusy (*echo, testCase);
        EchoSwitch echoSwitch (true);

        auto left = testSignal (testCase.length, 1);
        auto right = testSignal (testCase.length, 2);
        auto expectedLeft = left, expectedRight = right;

        const auto changeAt = testCase.length / 4;
        const auto offAt = testCase.length * 9 / 10;
        const auto changeSettings = [&] (WireEcho& echo, int frame)
        {
            if (frame == changeAt)
                echo.loopTimeSeconds *= 1.5f;
            if (frame == offAt)
                echo.setEnabled (false);
        };

        for (int i = 0; i < testCase.length; ++i)
        {
            changeSettings (*echoes[0], i);
            echoes[0]->processSample (expectedLeft[(size_t) i], expectedRight[(size_t) i]);
        }

        for (int start = 0; start < testCase.length;)
        {
            // Settings change between blocks, so a block ends where a change is due.
            auto end = std::min (start + testCase.blockSize, testCase.length);
            for (const auto frame : { changeAt, offAt })
                if (frame > start && frame < end)
                    end = frame;

            changeSettings (*echoes[1], start);
            echoes[1]->processBlock (left.data() + start, right.data() + start, end - start, echoSwitch.value);
            start = end;
        }

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (sameBits (left[i], expectedLeft[i]) && sameBits (right[i], expectedRight[i]))
                << "frame " << i << ": " << left[i] << " " << right[i] << " instead of " << expectedLeft[i] << " " << expectedRight[i];
    }
}
