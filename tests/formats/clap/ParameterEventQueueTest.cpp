/*
 * Tests ParameterEventQueue as a bounded queue: push refuses once the fixed capacity is reached,
 * front gives the oldest event or null when the queue is empty, and pop frees a slot. The second
 * test runs several producer threads against one consumer, to check that no event is lost and that
 * each producer's events arrive in the order they were pushed.
 */
#include <gtest/gtest.h>

#include "formats/clap/ParameterEventQueue.h"

#include <thread>
#include <vector>

using kestrin::clap::ParameterEvent;
using kestrin::clap::ParameterEventQueue;

TEST (ParameterEventQueue, RefusesWhenFullAndTakesAgainOnceDrained)
{
    // Capacity 4: the loop's four pushes fill it, so the fifth push, with index 9, is refused and
    // never stored.
    ParameterEventQueue<4> queue;
    for (std::uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE (queue.push ({ ParameterEvent::Kind::value, i, 0.0f }));
    EXPECT_FALSE (queue.push ({ ParameterEvent::Kind::value, 9, 0.0f }));

    ASSERT_NE (queue.front(), nullptr);
    EXPECT_EQ (queue.front()->parameterIndex, 0u);
    queue.pop();
    // Popping index 0 frees one slot, so this push of index 4 succeeds and lands behind 1, 2 and
    // 3.
    EXPECT_TRUE (queue.push ({ ParameterEvent::Kind::value, 4, 0.0f }));

    for (std::uint32_t expected = 1; expected <= 4; ++expected)
    {
        ASSERT_NE (queue.front(), nullptr);
        EXPECT_EQ (queue.front()->parameterIndex, expected);
        queue.pop();
    }
    EXPECT_EQ (queue.front(), nullptr);
}

TEST (ParameterEventQueue, ManyProducersLoseNothingAndKeepTheirOrder)
{
    // Each producer numbers its events; the one consumer must see every number of every
    // producer, each producer's in increasing order.
    constexpr int numProducers = 4;
    constexpr std::uint32_t perProducer = 20000;
    ParameterEventQueue<64> queue;

    std::vector<std::thread> producers;
    for (int producer = 0; producer < numProducers; ++producer)
    {
        producers.emplace_back ([&queue, producer]
        {
            // A refused push means the queue is full. The producer yields and retries the same n,
            // so no number is skipped or sent twice.
            for (std::uint32_t n = 0; n < perProducer; ++n)
                while (! queue.push ({ ParameterEvent::Kind::value, static_cast<std::uint32_t> (producer), static_cast<float> (n) }))
                    std::this_thread::yield();
        });
    }

    std::vector<std::uint32_t> next (numProducers, 0);
    for (std::uint32_t received = 0; received < numProducers * perProducer;)
    {
        if (const auto* event = queue.front())
        {
            // parameterIndex carries the producer number and the value carries the sequence
            // number. Each producer's expected number starts at 0 and must rise by one per event
            // received.
            auto& expected = next[event->parameterIndex];
            ASSERT_EQ (static_cast<std::uint32_t> (event->normalisedValue), expected);
            ++expected;
            queue.pop();
            ++received;
        }
        else
        {
            std::this_thread::yield();
        }
    }

    for (auto& thread : producers)
        thread.join();
    EXPECT_EQ (queue.front(), nullptr);
}
