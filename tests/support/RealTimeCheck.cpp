#include "RealTimeCheck.h"

#include "platform/ZelvAudioThread.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
 #define ZELV_REAL_TIME_CHECK 0
#else
 #define ZELV_REAL_TIME_CHECK 1
 #include <dlfcn.h>
 #include <pthread.h>
#endif

namespace
{
thread_local int checking = 0;
thread_local int allocations = 0;
thread_local int locks = 0;
}

#if ZELV_REAL_TIME_CHECK
void* operator new (std::size_t size)
{
    if (checking > 0)
        ++allocations;

    for (;;)
    {
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static std::atomic<Lock> real { nullptr };

    auto lock = real.load (std::memory_order_acquire);
    if (lock == nullptr)
    {
        lock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        real.store (lock, std::memory_order_release);
    }

    if (checking > 0)
        ++locks;

    return lock (mutex);
}
#endif

namespace zelvtest
{
ScopedRealTimeCheck::ScopedRealTimeCheck() : allocationsAtStart (allocations), locksAtStart (locks)
{
    ++checking;
}

ScopedRealTimeCheck::~ScopedRealTimeCheck() { --checking; }

int ScopedRealTimeCheck::getAllocations() const { return allocations - allocationsAtStart; }
int ScopedRealTimeCheck::getLocks() const { return locks - locksAtStart; }

bool ScopedRealTimeCheck::isAvailable() { return ZELV_REAL_TIME_CHECK != 0; }

RealTimeCount countOnAudioThread (const std::function<void()>& steps)
{
    RealTimeCount count;

    std::thread audio ([&]
    {
        const ZelvAudioThread::Scope audioThread;
        const ScopedRealTimeCheck check;
        steps();
        count.allocations = check.getAllocations();
        count.locks = check.getLocks();
    });
    audio.join();

    return count;
}
}
