#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <stdexcept>

#include "dsp/HalfBandOversampler.h"

namespace
{
/** Fills the block with noise, a loud stretch and now and then a run of silence, so the filters
    meet every kind of history. */
void fillInput (juce::AudioBuffer<float>& block, int length, juce::Random& random)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            block.setSample (channel, i, random.nextInt (7) == 0 ? 0.0f : (random.nextFloat() - 0.5f) * (channel == 0 ? 2.0f : 0.3f));
}

/** The processing between the ways up and down, the same on both sides: a little gain and a
    sign flip, so the way down meets a signal that is not just the way up's. */
void touchUpsampled (juce::dsp::AudioBlock<float> block)
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            block.setSample ((int) channel, (int) i, -1.5f * block.getSample ((int) channel, (int) i));
}
} // namespace

TEST (HalfBandOversampler, GivesJucesEquirippleOversamplingBitForBit)
{
    // JUCE's own oversampler with the same filters is the oracle: every sample up, every sample
    // back down and the latency must be the same, for every factor and for blocks of any
    // length up to the prepared one, including single samples.
    const juce::ScopedNoDenormals flushToZero; // as in the chain
    constexpr int maximumBlock = 512;
    const int blockLengths[] = { 512, 1, 7, 300, 512, 64, 3, 511 };

    for (int stages = 1; stages <= 4; ++stages)
    {
        SCOPED_TRACE (testing::Message() << (1 << stages) << "x");
        juce::dsp::Oversampling<float> oracle (2, (size_t) stages, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
        HalfBandOversampler oversampler (stages);
        oracle.initProcessing (maximumBlock);
        oversampler.initProcessing (maximumBlock);

        EXPECT_EQ (oversampler.getLatencyInSamples(), oracle.getLatencyInSamples());
        EXPECT_EQ (oversampler.getOversamplingFactor(), (int) oracle.getOversamplingFactor());

        juce::Random random (stages);
        juce::AudioBuffer<float> expected (2, maximumBlock), actual (2, maximumBlock);

        for (int pass = 0; pass < 3; ++pass)
            for (const auto length : blockLengths)
            {
                fillInput (expected, length, random);
                actual.makeCopyOf (expected);
                juce::dsp::AudioBlock<float> expectedBlock (expected.getArrayOfWritePointers(), 2, (size_t) length);
                juce::dsp::AudioBlock<float> actualBlock (actual.getArrayOfWritePointers(), 2, (size_t) length);

                auto expectedUp = oracle.processSamplesUp (expectedBlock);
                auto actualUp = oversampler.processSamplesUp (actualBlock);
                ASSERT_EQ (actualUp.getNumSamples(), expectedUp.getNumSamples());
                for (int channel = 0; channel < 2; ++channel)
                    for (size_t i = 0; i < actualUp.getNumSamples(); ++i)
                        ASSERT_EQ (actualUp.getSample (channel, (int) i), expectedUp.getSample (channel, (int) i))
                            << "up, channel " << channel << ", sample " << i << ", block of " << length;

                touchUpsampled (expectedUp);
                touchUpsampled (actualUp);
                oracle.processSamplesDown (expectedBlock);
                oversampler.processSamplesDown (actualBlock);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                            << "down, channel " << channel << ", sample " << i << ", block of " << length;
            }

        // After a reset both start again from silence.
        oracle.reset();
        oversampler.reset();
        fillInput (expected, maximumBlock, random);
        actual.makeCopyOf (expected);
        juce::dsp::AudioBlock<float> expectedBlock (expected);
        juce::dsp::AudioBlock<float> actualBlock (actual);
        oracle.processSamplesUp (expectedBlock);
        oversampler.processSamplesUp (actualBlock);
        oracle.processSamplesDown (expectedBlock);
        oversampler.processSamplesDown (actualBlock);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < maximumBlock; ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "after reset, sample " << i;
    }
}

TEST (HalfBandOversampler, RefusesABlockTooLongForItsBuffers)
{
    // At 16x a block of 2^27 samples is 2^31 at the last stage, more than its buffers count:
    // it is refused before any memory is asked for, and the oversampler goes on as it was
    // prepared, sample for sample like one that never saw the request.
    constexpr int block = 64;
    HalfBandOversampler refusing (4), untouched (4);
    refusing.initProcessing (block);
    untouched.initProcessing (block);
    EXPECT_THROW (refusing.initProcessing ((size_t) 1 << 27), std::length_error);

    juce::Random random (9);
    juce::AudioBuffer<float> expected (2, block), actual (2, block);
    for (int pass = 0; pass < 4; ++pass)
    {
        fillInput (expected, block, random);
        actual.makeCopyOf (expected);
        juce::dsp::AudioBlock<float> expectedBlock (expected), actualBlock (actual);
        touchUpsampled (untouched.processSamplesUp (expectedBlock));
        touchUpsampled (refusing.processSamplesUp (actualBlock));
        untouched.processSamplesDown (expectedBlock);
        refusing.processSamplesDown (actualBlock);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << pass << ", " << channel << ", " << i;
    }
}
