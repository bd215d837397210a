#pragma once

namespace zelvtest
{
// Counts what the calling thread does that a real-time thread must not: heap allocations
// through operator new, and mutex locks (pthread mutexes: std::mutex, juce::CriticalSection).
// Spin locks are not counted. Counting covers the lifetime of the object, on its thread only.
//
// Not available in sanitizer builds, whose own allocator and interceptors come first.
class ScopedRealTimeCheck
{
public:
    ScopedRealTimeCheck();
    ~ScopedRealTimeCheck();

    int getAllocations() const;
    int getLocks() const;

    static bool isAvailable();

    ScopedRealTimeCheck (const ScopedRealTimeCheck&) = delete;
    ScopedRealTimeCheck& operator= (const ScopedRealTimeCheck&) = delete;

private:
    int allocationsAtStart, locksAtStart;
};
}
