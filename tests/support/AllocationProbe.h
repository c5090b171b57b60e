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
    all throw std::bad_alloc. */
struct ScopedAllocationFailure
{
    explicit ScopedAllocationFailure (int allocationsBeforeFailure) noexcept;
    ~ScopedAllocationFailure();

    /** Whether an allocation has been refused in the scope. */
    bool hasRefused() const noexcept;
};
} // namespace testsupport
