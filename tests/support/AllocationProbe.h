#pragma once

/** Watches the allocations of the calling thread: counts those made within a scope, or makes
    every allocation from a chosen one on fail, as when the memory has run out (operator new
    throws std::bad_alloc, malloc and its family give a null pointer).

    On Linux with glibc the probe replaces malloc, calloc, realloc and the aligned allocations
    and hands them on to glibc's own, so it sees every allocation: operator new, juce::HeapBlock
    and juce::AudioBuffer alike. The Windows build can replace operator new only, so there it
    sees neither malloc nor what is built on it (whatTheProbeMisses says so). The sanitizers
    bring an allocator of their own; there the probe is off and the tests that need it skip. */
namespace testsupport
{
bool canProbeAllocations() noexcept;

/** True where the probe sees malloc and its family as well as operator new. */
bool probesEveryAllocation() noexcept;

/** What the probe cannot see in this build, for a test to print; empty where it sees it all. */
const char* whatTheProbeMisses() noexcept;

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
