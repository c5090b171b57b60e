#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/TapeStartStop.h"

namespace
{
constexpr double tapeTestRate = 44100.0;
constexpr int blockSize = 256;
constexpr double twoPi = 6.283185307179586;

struct Tape
{
    explicit Tape (float durationMs)
    {
        tape.prepare ({ tapeTestRate, (juce::uint32) blockSize, 2 });
        tape.setDurationMs (durationMs);
    }

    /** Runs the next block of a 1 kHz sine (left) and its inverse (right) and returns it. */
    juce::AudioBuffer<float> nextBlock()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const auto value = (float) std::sin (twoPi * 1000.0 * position / tapeTestRate);
            block.setSample (0, i, value);
            block.setSample (1, i, -value);
        }
        tape.processBlock (juce::dsp::AudioBlock<float> (block), blockSize);
        return block;
    }

    /** Left channel of the next n blocks, joined. */
    std::vector<float> nextBlocks (int numBlocks)
    {
        std::vector<float> joined;
        for (int b = 0; b < numBlocks; ++b)
        {
            const auto block = nextBlock();
            joined.insert (joined.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }
        return joined;
    }

    TapeStartStop tape { 10000.0f };
    long position = 0;
};

bool isSilent (const juce::AudioBuffer<float>& block)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (block.getSample (channel, i) != 0.0f)
                return false;
    return true;
}

int zeroCrossings (const std::vector<float>& signal, size_t from, size_t to)
{
    int count = 0;
    for (auto i = from + 1; i < to; ++i)
        if ((signal[i - 1] < 0.0f) != (signal[i] < 0.0f))
            ++count;
    return count;
}
} // namespace

TEST (TapeStartStop, RunningIsBitExact)
{
    Tape tape (500.0f);
    juce::Random random (3);

    for (int b = 0; b < 20; ++b)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, random.nextFloat() - 0.5f);
        juce::AudioBuffer<float> input (block);

        tape.tape.processBlock (juce::dsp::AudioBlock<float> (block), blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (block.getSample (channel, i), input.getSample (channel, i));
    }
    EXPECT_EQ (tape.tape.getState(), TapeStartStop::running);
}

TEST (TapeStartStop, StopAtTheShortestSpeedIsSilentFromTheNextBlock)
{
    Tape tape (1.0f);
    tape.nextBlock();

    tape.tape.requestStop();
    tape.nextBlock(); // 44 samples of movement
    EXPECT_EQ (tape.tape.getState(), TapeStartStop::stopped);
    EXPECT_EQ (tape.tape.getSlowdown(), 1.0f);

    for (int b = 0; b < 10; ++b)
        EXPECT_TRUE (isSilent (tape.nextBlock())) << "block " << b;
}

TEST (TapeStartStop, StopWithoutMovementSilencesAtOnce)
{
    struct Case
    {
        bool stopMovementEnabled;
        bool blockBeforeStop;
    };

    // The option switched off, or a stop that the initial preset asks for before any audio.
    for (const auto c : { Case { false, true }, Case { true, false } })
    {
        Tape tape (1000.0f);
        tape.tape.stopEnabled = c.stopMovementEnabled;
        if (c.blockBeforeStop)
            tape.nextBlock();

        tape.tape.requestStop();
        EXPECT_EQ (tape.tape.getState(), TapeStartStop::stopped);
        EXPECT_TRUE (isSilent (tape.nextBlock()));
    }
}

TEST (TapeStartStop, StopSlowsTheSignalDownToSilence)
{
    Tape tape (1000.0f);
    tape.nextBlock();
    tape.tape.requestStop();

    const auto output = tape.nextBlocks (176); // a little over the second of the movement
    EXPECT_EQ (tape.tape.getState(), TapeStartStop::stopped);

    // Tenths of the movement: the pitch falls, so the zero crossings thin out.
    std::vector<int> crossings;
    for (size_t tenth = 0; tenth < 9; ++tenth)
        crossings.push_back (zeroCrossings (output, tenth * 4410, (tenth + 1) * 4410));

    for (size_t tenth = 1; tenth < crossings.size(); ++tenth)
        EXPECT_LT (crossings[tenth], crossings[tenth - 1]) << "tenth " << tenth;

    EXPECT_GT (crossings.front(), 150); // about 190 at 95 % of the speed
    EXPECT_LT (crossings.back(), 40);   // about 30 at 15 % of it
    EXPECT_TRUE (isSilent (tape.nextBlock()));
}

TEST (TapeStartStop, RecDuringAStopRestartsFromStandstill)
{
    Tape tape (1000.0f);
    tape.nextBlock();
    tape.tape.requestStop();
    tape.nextBlocks (50);

    tape.tape.requestStart();
    tape.nextBlock();
    EXPECT_EQ (tape.tape.getState(), TapeStartStop::stopped) << "the block after the request ends the stop";

    const auto start = tape.nextBlocks (173);
    EXPECT_EQ (tape.tape.getState(), TapeStartStop::running);

    EXPECT_LT (std::abs (start[0]), 1.0e-3f) << "the start rises from near silence";
    for (size_t i = 0; i < 16; ++i)
        EXPECT_LT (std::abs (start[i]), 0.01f) << "at " << i;

    // The speed rises from standstill: few crossings early, a full 1 kHz near the end.
    EXPECT_LT (zeroCrossings (start, 0, 4410), 30);
    EXPECT_GT (zeroCrossings (start, 35280, 39690), 150);

    // Back at speed the signal is the undelayed input again.
    const auto position = tape.position;
    const auto block = tape.nextBlock();
    for (int i = 0; i < blockSize; ++i)
        ASSERT_FLOAT_EQ (block.getSample (0, i), (float) std::sin (twoPi * 1000.0 * (position + i) / tapeTestRate));
}

TEST (TapeStartStop, TheLongestStopSlowsFullyAtEveryRateWithMemoryForThatRate)
{
    // A ramp on the left and a constant on the right: their ratio after the movement is the
    // ramp's value lag samples ago, so it shows the lag. The lag of a stop grows to half the
    // movement, at rates above 192 kHz as well, and the memory is sized for the rate in use.
    for (const double rate : { 48000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        constexpr int block = 4096;
        TapeStartStop tape (10000.0f);
        tape.prepare ({ rate, (juce::uint32) block, 2 });
        tape.setDurationMs (10000.0f);

        const auto movement = static_cast<int> (std::floor (10.0 * rate));
        EXPECT_GE (tape.getDelayMemoryFrames(), movement / 2 + 4);
        EXPECT_LE (tape.getDelayMemoryFrames(), movement * 0.55 + 8);

        juce::AudioBuffer<float> audio (2, block);
        long position = 0;
        auto runBlock = [&]
        {
            for (int i = 0; i < block; ++i, ++position)
            {
                audio.setSample (0, i, static_cast<float> (position));
                audio.setSample (1, i, 1.0f);
            }
            tape.processBlock (juce::dsp::AudioBlock<float> (audio), block);
        };

        runBlock();
        tape.requestStop();
        const auto stopStart = position;
        double lastLag = 0.0;
        while (tape.getState() != TapeStartStop::stopped)
        {
            runBlock();
            // The last sample of the block still moving, read back through the fade.
            const auto lastMoving = std::min (block - 1, static_cast<int> (stopStart + movement - 1 - (position - block)));
            if (lastMoving >= 0 && audio.getSample (1, lastMoving) > 0.0f)
                lastLag = static_cast<double> (position - block + lastMoving)
                        - static_cast<double> (audio.getSample (0, lastMoving)) / audio.getSample (1, lastMoving);
        }

        // The lag sums in single precision, which falls a few per cent short over millions of
        // samples; memory for 192 kHz would hold it at about a quarter of the movement here.
        EXPECT_NEAR (lastLag, movement / 2.0, movement * 0.015);
    }
}

TEST (TapeStartStop, TheMemoryHasAKnownBoundWhateverTheRate)
{
    // Up to the highest rate the plug-in is built for (768 kHz) the longest movement fits; above
    // it the memory stops growing instead of asking for gigabytes (or overflowing its count).
    EXPECT_GE (TapeStartStop::maximumDelayFor (10000.0f, 768000.0), 10000 * 768 / 2);
    EXPECT_LE (TapeStartStop::maximumDelayFor (10000.0f, 768000.0), TapeStartStop::largestDelayFrames);
    for (const double rate : { 1.0e9, 1.0e300, std::numeric_limits<double>::infinity() })
        EXPECT_EQ (TapeStartStop::maximumDelayFor (10000.0f, rate), TapeStartStop::largestDelayFrames) << rate;

    TapeStartStop tape (10000.0f);
    tape.prepare ({ 1.0e9, 64, 2 });
    EXPECT_LE (tape.getDelayMemoryFrames(), TapeStartStop::largestDelayFrames + 1);
}
