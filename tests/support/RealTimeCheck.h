#pragma once

#include <functional>

namespace zelvtest
{
// Counts what the calling thread does that a real-time thread must not: heap allocations (the
// whole malloc family, interposed, and operator new; JUCE's containers allocate through malloc),
// mutex locks (pthread mutexes and read-write locks: std::mutex, std::shared_mutex,
// juce::CriticalSection, tries included) and condition-variable waits (std::condition_variable,
// juce::WaitableEvent). Spin locks are not counted. Counting covers the lifetime of the object,
// on its thread only.
//
// In sanitizer builds, whose allocator comes first, allocations are counted through the
// sanitizer's allocation hooks; locks and waits are counted the same way in every build. With the
// environment variable ZELVANE_REAL_TIME_TRACE set, each counted event prints its stack.
class ScopedRealTimeCheck
{
public:
    ScopedRealTimeCheck();
    ~ScopedRealTimeCheck();

    int getAllocations() const;
    int getLocks() const;
    int getWaits() const;

    static bool isAvailable();

    ScopedRealTimeCheck (const ScopedRealTimeCheck&) = delete;
    ScopedRealTimeCheck& operator= (const ScopedRealTimeCheck&) = delete;

private:
    int allocationsAtStart, locksAtStart, waitsAtStart;
};

// Runs the steps on a thread of their own, marked as the audio thread (as a host's render
// thread is), and counts what they allocate, lock and wait for there. Whatever the steps use is
// made beforehand, on the caller's thread.
struct RealTimeCount
{
    int allocations = -1, locks = -1, waits = -1;
};

RealTimeCount countOnAudioThread (const std::function<void()>& steps);
}
