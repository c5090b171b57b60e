// The audio thread must not allocate once prepared: this counts every allocation made on the
// thread that runs processBlock, operator new and malloc alike (on Linux; the Windows build
// sees operator new only, and says so).

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "support/AllocationProbe.h"
#include "support/ProcessorFixture.h"

using testsupport::ScopedAllocationCount;
using testsupport::takeAllocationCount;

TEST (RealTimeSafety, ProcessingAllocatesNothingAfterPrepare)
{
    using testsupport::setParameter;

    if (! testsupport::canProbeAllocations())
        GTEST_SKIP() << testsupport::whatTheProbeMisses();
    if (! testsupport::probesEveryAllocation())
        std::cout << "RealTimeSafety: " << testsupport::whatTheProbeMisses() << std::endl;

    OndrelProcessor processor;
    processor.setRandomSeed (testsupport::fixedSeed);
    const std::pair<juce::AudioProcessorParameter*, float> busy[] = {
        { processor.params.wowFlutter, 0.9f }, { processor.params.echoBypass, 1.0f }, { processor.params.routing, 1.0f },
        { processor.params.mic, 1.0f },        { processor.params.speaker, 1.0f },    { processor.params.funk, 1.0f },
        { processor.params.noiseEnv, 1.0f },   { processor.params.softClip, 1.0f },
    };
    for (const auto& [parameter, value] : busy)
        setParameter (parameter, value);
    processor.setOversampling (4);
    processor.prepareToPlay (48000.0, 256);

    auto audio = testsupport::makeNoise (2, 256);
    juce::MidiBuffer midi;

    {
        // The count must see an allocation, or the test would pass for the wrong reason.
        const ScopedAllocationCount counting;
        ::operator delete (::operator new (sizeof (int))); // an explicit call is never elided
    }
    ASSERT_EQ (takeAllocationCount(), 1);
    if (testsupport::probesEveryAllocation())
    {
        {
            // The audio buffers are JUCE's, which take their memory from malloc.
            const ScopedAllocationCount counting;
            void* volatile memory = std::malloc (16); // volatile: the pair is not elided
            std::free (memory);
            const juce::AudioBuffer<float> buffer (2, 16);
        }
        ASSERT_EQ (takeAllocationCount(), 2);
    }

    // Let the loop players finish decoding on their own threads, so their hand-over is covered.
    for (int block = 0; block < 400; ++block)
    {
        {
            const ScopedAllocationCount counting;
            processor.processBlock (audio, midi);
        }
        if (block % 50 == 0)
        {
            setParameter (processor.params.recStop, (block / 50) % 2 == 0 ? 1.0f : 0.0f);
            setParameter (processor.params.echoTime, block / 400.0f);
            juce::Thread::sleep (5);
        }
    }

    EXPECT_EQ (takeAllocationCount(), 0);

    // Blocks longer than the prepared maximum, and the shortest ones, make no new objects either.
    for (const auto length : { 5000, 1, 257 })
    {
        auto odd = testsupport::makeNoise (2, length);
        {
            const ScopedAllocationCount counting;
            processor.processBlock (odd, midi);
        }
        EXPECT_EQ (takeAllocationCount(), 0) << length << " samples";
    }
}
