/*
 * Replaces the global allocation functions with malloc-based ones that add to a per-thread tally
 * while a counter is alive on that thread. A counter turns counting on and remembers the tally it
 * started from; its result is the difference. Both variables are thread_local, so other threads'
 * allocations do not show up and no locking is needed.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    // malloc (0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;

    const auto align = (std::size_t) alignment;
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes at alignment 64
    // become (100 + 63) / 64 * 64 = 128.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (void* memory = std::aligned_alloc (align, rounded))
        return memory;

    throw std::bad_alloc();
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

namespace zelvtest
{
AllocationCounter::AllocationCounter() : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    // Restoring the earlier state lets counters nest: when an inner one ends, the outer one goes
    // on counting.
    counting = wasCounting;
}

std::size_t AllocationCounter::count() const
{
    return allocations - startCount;
}
}
