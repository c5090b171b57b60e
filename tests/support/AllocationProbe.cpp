#include "support/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
 #define ONDREL_ALLOCATION_PROBE 1
#else
 #define ONDREL_ALLOCATION_PROBE 0
#endif

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationsUntilFailure = -1; // negative: none fails
thread_local int failuresLeft = -1;            // negative: every one from then on fails
thread_local bool allocationRefused = false;
std::atomic<int> allocationsWhileCounting { 0 };
} // namespace

#if ONDREL_ALLOCATION_PROBE
void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++allocationsWhileCounting;

    if (allocationsUntilFailure == 0 && failuresLeft != 0)
    {
        if (failuresLeft > 0)
            --failuresLeft;
        allocationRefused = true;
        throw std::bad_alloc();
    }
    if (allocationsUntilFailure > 0)
        --allocationsUntilFailure;

    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
#endif

namespace testsupport
{
bool canProbeAllocations() noexcept { return ONDREL_ALLOCATION_PROBE != 0; }

ScopedAllocationCount::ScopedAllocationCount() noexcept { countingAllocations = true; }
ScopedAllocationCount::~ScopedAllocationCount() { countingAllocations = false; }

int takeAllocationCount() noexcept { return allocationsWhileCounting.exchange (0); }

ScopedAllocationFailure::ScopedAllocationFailure (int allocationsBeforeFailure, int failures) noexcept
{
    allocationsUntilFailure = allocationsBeforeFailure;
    failuresLeft = failures;
    allocationRefused = false;
}

ScopedAllocationFailure::~ScopedAllocationFailure()
{
    allocationsUntilFailure = -1;
    failuresLeft = -1;
}

bool ScopedAllocationFailure::hasRefused() const noexcept { return allocationRefused; }
} // namespace testsupport
