#pragma once

/** Watches operator new on the calling thread: counts the allocations made within a scope, or
    makes every allocation from a chosen one on fail, as when the memory has run out. The
    sanitizers bring an allocator of their own; there the probe is off and the tests that need
    it skip. */
namespace testsupport
{
bool canProbeAllocations() noexcept;

/** Counts this thread's allocations while it lives. */
struct ScopedAllocationCount
{
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();
};

/** The allocations counted since the last call. */
int takeAllocationCount() noexcept;

/** While it lives, this thread's allocations succeed `allocationsBeforeFailure` times and then
    throw std::bad_alloc: all of them, or only the next `failures` (as when one large request
    fails while small ones still find memory), after which they succeed again. */
struct ScopedAllocationFailure
{
    static constexpr int allFail = -1;

    explicit ScopedAllocationFailure (int allocationsBeforeFailure, int failures = allFail) noexcept;
    ~ScopedAllocationFailure();

    /** Whether an allocation has been refused in the scope. */
    bool hasRefused() const noexcept;
};
} // namespace testsupport
