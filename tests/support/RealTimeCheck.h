#pragma once

#include <functional>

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

// Runs the steps on a thread of their own, marked as the audio thread (as a host's render
// thread is), and counts what they allocate and lock there. Whatever the steps use is made
// beforehand, on the caller's thread.
struct RealTimeCount
{
    int allocations = -1, locks = -1;
};

RealTimeCount countOnAudioThread (const std::function<void()>& steps);
}
