#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kestrin::clap
{
/** A parameter gesture or value change made by the plug-in itself (its editor, a preset), on
    its way to the host. */
struct ParameterEvent
{
    enum class Kind : std::uint8_t
    {
        gestureBegin,
        value,
        gestureEnd
    };

    Kind kind = Kind::value;
    std::uint32_t parameterIndex = 0;
    float normalisedValue = 0.0f;
};

/** A bounded queue that any number of threads push into and one thread drains, without locks
    or allocation: the editor and the host's threads push, and the audio thread (or the main
    thread while the plug-in is inactive) drains into the host's event list.

    Every cell carries a sequence number that says whose turn it is, so a producer claims a cell
    with one compare-and-swap and publishes it with one store. */
template <std::size_t capacity>
class ParameterEventQueue
{
    static_assert (capacity >= 2 && (capacity & (capacity - 1)) == 0, "capacity must be a power of two");

public:
    ParameterEventQueue() noexcept
    {
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Any thread. False when the queue is full; the event is then not queued. */
    bool push (const ParameterEvent& event) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto turn = static_cast<std::ptrdiff_t> (sequence - position);

            if (turn == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.event = event;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (turn < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** The draining thread: the oldest published event, or null when there is none yet. */
    const ParameterEvent* front() const noexcept
    {
        const auto& cell = cells[dequeuePosition & mask];
        if (cell.sequence.load (std::memory_order_acquire) != dequeuePosition + 1)
            return nullptr;
        return &cell.event;
    }

    /** The draining thread: drops the event that front() returned. */
    void pop() noexcept
    {
        cells[dequeuePosition & mask].sequence.store (dequeuePosition + capacity, std::memory_order_release);
        ++dequeuePosition;
    }

private:
    static constexpr std::size_t mask = capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        ParameterEvent event;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<std::size_t> enqueuePosition { 0 };
    alignas (64) std::size_t dequeuePosition = 0;
};
} // namespace kestrin::clap
