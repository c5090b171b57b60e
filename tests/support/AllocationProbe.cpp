#include "support/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define ONDREL_SANITIZED_ALLOCATOR 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ONDREL_SANITIZED_ALLOCATOR 1
#endif

#if defined(ONDREL_SANITIZED_ALLOCATOR)
 #define ONDREL_ALLOCATION_PROBE 0
 #define ONDREL_PROBES_MALLOC 0
#elif defined(__linux__) && defined(__GLIBC__)
 // glibc lets a program replace malloc and its family and exports its own under __libc_ names,
 // so the probe sits in front of every allocation: operator new (libstdc++'s calls malloc),
 // juce::HeapBlock and juce::AudioBuffer (malloc, calloc, realloc) and C libraries alike.
 #define ONDREL_ALLOCATION_PROBE 1
 #define ONDREL_PROBES_MALLOC 1
#else
 // Elsewhere (the Windows build) only operator new can be replaced.
 #define ONDREL_ALLOCATION_PROBE 1
 #define ONDREL_PROBES_MALLOC 0
#endif

#if ONDREL_PROBES_MALLOC
 #include <cerrno>
 #include <cstring>
 #include <malloc.h>
#endif

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationsUntilFailure = -1; // negative: none fails
thread_local int failuresLeft = -1;            // negative: every one from then on fails
thread_local bool allocationRefused = false;
std::atomic<int> allocationsWhileCounting { 0 };

/** Counts an allocation on this thread and tells whether it is to fail. */
[[maybe_unused]] bool allocationMayGoAhead() noexcept
{
    if (countingAllocations)
        allocationsWhileCounting.fetch_add (1, std::memory_order_relaxed);

    if (allocationsUntilFailure == 0 && failuresLeft != 0)
    {
        if (failuresLeft > 0)
            --failuresLeft;
        allocationRefused = true;
        return false;
    }
    if (allocationsUntilFailure > 0)
        --allocationsUntilFailure;
    return true;
}
} // namespace

#if ONDREL_PROBES_MALLOC
extern "C"
{
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void __libc_free (void*) noexcept;

// Every replacement hands the work to glibc's own allocator, so memory from any of them (or
// from a function of the family not replaced here) may be freed by any other.
void* malloc (std::size_t size) noexcept
{
    if (! allocationMayGoAhead())
    {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    if (! allocationMayGoAhead())
    {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size) noexcept
{
    if (! allocationMayGoAhead())
    {
        errno = ENOMEM;
        return nullptr; // the old block stays as it was, as when the memory has run out
    }
    return __libc_realloc (memory, size);
}

void free (void* memory) noexcept { __libc_free (memory); }

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    if (! allocationMayGoAhead())
    {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign (alignment, size);
}

// Aligned operator new (libstdc++'s) and std::aligned_alloc come here.
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { return memalign (alignment, size); }

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    if (! allocationMayGoAhead())
        return ENOMEM;
    void* memory = __libc_memalign (alignment, size);
    if (memory == nullptr)
        return ENOMEM;
    *result = memory;
    return 0;
}
}
#elif ONDREL_ALLOCATION_PROBE
void* operator new (std::size_t size)
{
    if (! allocationMayGoAhead())
        throw std::bad_alloc();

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

bool probesEveryAllocation() noexcept { return ONDREL_PROBES_MALLOC != 0; }

const char* whatTheProbeMisses() noexcept
{
#if ONDREL_PROBES_MALLOC
    return "";
#elif ONDREL_ALLOCATION_PROBE
    return "only operator new is probed here: malloc, calloc and realloc (juce::HeapBlock, juce::AudioBuffer) are not";
#else
    return "the sanitizer's allocator is neither counted nor made to fail";
#endif
}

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
