#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <juce_core/juce_core.h>

#include "dsp/Convolver.h"
#include "dsp/DoubleConvolver.h"

namespace
{
std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    std::vector<float> result (length);
    for (auto& v : result)
        v = sample (random);
    return result;
}

// A decaying noise burst whose last sample stays well above the trimming threshold.
std::vector<float> response (int length, unsigned seed)
{
    auto ir = noise ((size_t) length, seed);
    for (int i = 0; i < length; ++i)
        ir[(size_t) i] *= float (0.1 + 0.9 * std::exp (-4.0 * i / length));
    ir.back() = 0.25f;
    return ir;
}

std::vector<double> directConvolution (const std::vector<float>& input, const std::vector<float>& ir)
{
    std::vector<double> output (input.size(), 0.0);
    for (size_t n = 0; n < input.size(); ++n)
    {
        double sum = 0.0;
        const size_t taps = std::min (ir.size(), n + 1);
        for (size_t k = 0; k < taps; ++k)
            sum += double (ir[k]) * double (input[n - k]);
        output[n] = sum;
    }
    return output;
}

enum class Calls
{
    headSized,
    hundred,
    randomUpToThreeHeads
};

std::vector<float> convolveInCalls (kestrin::DoubleConvolver& convolver, const std::vector<float>& input,
                                    int head, Calls calls, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> randomSize (1, 3 * head);
    std::vector<float> output (input.size(), 0.0f);

    for (size_t done = 0; done < input.size();)
    {
        int size = calls == Calls::headSized ? head : calls == Calls::hundred ? 100 : randomSize (random);
        size = std::min (size, int (input.size() - done));
        convolver.process (input.data() + done, output.data() + done, size);
        done += (size_t) size;
    }
    return output;
}
} // namespace

TEST (Convolver, MatchesDirectConvolutionForEveryPartitioningAndCallPattern)
{
    struct Partitioning
    {
        int head, tail;
    };
    const Partitioning partitionings[] = { { 512, 8192 }, { 64, 128 }, { 1, 8192 } };
    const int lengths[] = { 1, 3050, 1977, 8193, 16385, 20000 };
    const Calls callPatterns[] = { Calls::headSized, Calls::hundred, Calls::randomUpToThreeHeads };

    for (const int length : lengths)
    {
        const auto ir = response (length, 100u + (unsigned) length);

        // Long enough for the output to run past the response's end and into the long tail
        // part (from twice the tail partition on) where the response reaches it.
        const auto input = noise ((size_t) std::min (24576, length + 4096), 7u);
        const auto expected = directConvolution (input, ir);

        double energy = 0.0;
        for (const float v : ir)
            energy += double (v) * v;

        for (const auto& partitioning : partitionings)
        {
            // The spectra are summed in float over the partitions of the longest stage, so the
            // rounding error grows with the square root of their number; the single-precision
            // transforms add a rounding per pass, log2 of the longest transform in all.
            const int headPartitions = std::min (length, partitioning.tail) / partitioning.head;
            const int tailPartitions = std::max (0, length - 2 * partitioning.tail) / partitioning.tail;
            const int longestTransform = 2 * (length > 2 * partitioning.tail ? partitioning.tail : partitioning.head);
            const double tolerance = 2.0e-7 * std::sqrt (energy)
                                     * (std::sqrt (1.0 + std::max (headPartitions, tailPartitions)) + std::log2 (longestTransform));

            for (const auto calls : callPatterns)
            {
                // With a head of one sample every call pattern splits into the same one-sample
                // blocks, and the head costs as much as direct convolution: one pattern, which
                // stops a little after the long tail part has come in.
                auto samples = input;
                if (partitioning.head == 1)
                {
                    if (calls != Calls::hundred)
                        continue;
                    samples.resize (std::min (samples.size(), size_t (2 * partitioning.tail + 300)));
                }

                kestrin::Convolver convolver;
                convolver.init (partitioning.head, partitioning.tail, ir.data(), length);
                ASSERT_TRUE (convolver.isInitialised());

                const auto output = convolveInCalls (convolver, samples, partitioning.head, calls, 3u);

                double worst = 0.0;
                size_t worstIndex = 0;
                for (size_t n = 0; n < samples.size(); ++n)
                {
                    const double error = std::abs (output[n] - expected[n]);
                    if (error > worst)
                    {
                        worst = error;
                        worstIndex = n;
                    }
                }

                EXPECT_LE (worst, tolerance) << "length " << length << ", head " << partitioning.head
                                             << ", tail " << partitioning.tail << ", calls " << int (calls)
                                             << ", at sample " << worstIndex;
            }
        }
    }
}

TEST (Convolver, TrailingNearSilenceIsTrimmedAndAllSilenceProducesNothing)
{
    auto ir = response (3000, 9u);
    auto trimmed = ir;
    for (int i = 0; i < 50; ++i)
        ir.push_back (i % 2 == 0 ? 9.0e-7f : -9.0e-7f);

    const auto input = noise (4000, 1u);

    kestrin::Convolver withTail, withoutTail;
    withTail.init (256, 8192, ir.data(), (int) ir.size());
    withoutTail.init (256, 8192, trimmed.data(), (int) trimmed.size());
    EXPECT_EQ (withTail.getIrLength(), 3000);

    const auto a = convolveInCalls (withTail, input, 256, Calls::hundred, 1u);
    const auto b = convolveInCalls (withoutTail, input, 256, Calls::hundred, 1u);
    EXPECT_EQ (a, b);

    std::vector<float> silent (5000, 5.0e-7f);
    kestrin::Convolver silence;
    silence.init (256, 8192, silent.data(), (int) silent.size());
    EXPECT_FALSE (silence.isInitialised());

    std::vector<float> output (512, 7.0f);
    silence.process (input.data(), output.data(), 512);
    EXPECT_EQ (output, std::vector<float> (512, 7.0f));
}

TEST (Convolver, WorkerThreadGivesBitIdenticalOutputToTheSameThreadVersion)
{
    // A 128-sample tail partition puts almost the whole response on the worker.
    const auto ir = response (20000, 4u);
    const auto input = noise (30000, 8u);

    kestrin::Convolver threaded;
    kestrin::DoubleConvolver inline_;
    threaded.init (64, 128, ir.data(), (int) ir.size());
    inline_.init (64, 128, ir.data(), (int) ir.size());

    const auto a = convolveInCalls (threaded, input, 64, Calls::randomUpToThreeHeads, 21u);
    const auto b = convolveInCalls (inline_, input, 64, Calls::randomUpToThreeHeads, 21u);
    EXPECT_EQ (a, b);
}

TEST (Convolver, NaNInputWashesOutAfterTheResponse)
{
    const auto ir = response (1000, 2u);
    kestrin::Convolver convolver;
    convolver.init (64, 128, ir.data(), (int) ir.size());

    std::vector<float> input (4000, 0.0f);
    input[10] = std::numeric_limits<float>::quiet_NaN();
    const auto output = convolveInCalls (convolver, input, 64, Calls::hundred, 1u);

    EXPECT_TRUE (std::isnan (output[10]));
    for (size_t n = 2000; n < output.size(); ++n)
        ASSERT_EQ (output[n], 0.0f) << "sample " << n;
}

TEST (Convolver, IdleWorkerEndsWithItsConvolver)
{
    const auto ir = response (20000, 6u);
    auto convolver = std::make_unique<kestrin::Convolver>();
    convolver->init (64, 128, ir.data(), (int) ir.size());

    const auto input = noise (1000, 2u);
    convolveInCalls (*convolver, input, 64, Calls::headSized, 1u);

    ASSERT_NE (convolver->getWorker(), nullptr);
    EXPECT_TRUE (convolver->getWorker()->isThreadRunning());

    // The destructor wakes the idle worker and waits for it to leave. One that was not woken
    // would hold the destructor, or be ended by force, which ends the test program: so the
    // destruction itself is the check, with no clock to race.
    convolver.reset();
}

TEST (Convolver, OnlyAResponseWithALongTailPartStartsAWorker)
{
    struct Case
    {
        int length;
        bool needsWorker;
    };

    // Tail partitions of 128: the long part begins after 256 samples.
    const Case cases[] = { { 100, false }, { 256, false }, { 257, true }, { 20000, true } };

    for (const auto& c : cases)
    {
        const auto ir = response (c.length, 3u);
        kestrin::Convolver convolver;
        EXPECT_EQ (convolver.getWorker(), nullptr) << "nothing runs before a response is known";

        // The worker the convolver owns, not the process's threads: a runtime (Wine's, for one)
        // starts and ends threads of its own at any time.
        convolver.init (64, 128, ir.data(), c.length);
        EXPECT_EQ (convolver.getWorker() != nullptr, c.needsWorker) << c.length << " samples";
        if (convolver.getWorker() != nullptr)
        {
            EXPECT_TRUE (convolver.getWorker()->isThreadRunning()) << c.length << " samples";
        }
    }
}
