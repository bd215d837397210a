/*
 * Puts this program's own versions of the allocation, lock and wait functions in front of the C
 * library's; each one counts the call and passes it on. The counters are kept per thread and move
 * only while a ScopedRealTimeCheck is alive on that thread, which reports how far they have moved
 * since it was made. countOnAudioThread() wraps this up by running steps on a new thread and
 * bringing the counts back. Under a sanitizer the allocator is left alone and its hooks do the
 * counting of allocations.
 */
#include "RealTimeCheck.h"

#include "platform/ZelvAudioThread.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>
#include <pthread.h>
#include <time.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
 #define ZELV_SANITIZER_ALLOCATOR 1
// The sanitizers' allocation hooks (declared here: the compiler's sanitizer headers are not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, std::size_t),
                                                          void (*onRelease) (const volatile void*));
#else
 #define ZELV_SANITIZER_ALLOCATOR 0
#endif

namespace
{
// A depth rather than a flag, so that checks can nest: when an inner one ends, 2 becomes 1 and the
// outer one goes on counting.
thread_local int checking = 0;
// This counter and the two below are never set back to 0. Each check subtracts the values it found
// at its start.
thread_local int allocations = 0;
thread_local int locks = 0;
thread_local int waits = 0;

// With ZELVANE_REAL_TIME_TRACE set, every counted event prints the stack that led to it.
void trace() noexcept
{
    // The environment is read once, at the first counted event, so setting the variable later has
    // no effect.
    static const bool wanted = std::getenv ("ZELVANE_REAL_TIME_TRACE") != nullptr;
    thread_local bool tracing = false;

    if (! wanted || tracing)
        return;

    // backtrace() may allocate, which leads through the counting functions back into this one;
    // without the flag that would recurse. Such allocations still raise the counter, because it
    // moves before trace() is called, so counts can be higher while tracing.
    tracing = true;  // the trace's own allocations are not traced
    void* frames[64];
    // Writes straight to descriptor 2, standard error, without the malloc that backtrace_symbols()
    // needs. At most 64 frames are shown.
    backtrace_symbols_fd (frames, backtrace (frames, 64), 2);
    static const char end[] = "----\n";
    [[maybe_unused]] const auto written = write (2, end, sizeof (end) - 1);
    tracing = false;
}

inline void countAllocation() noexcept
{
    if (checking > 0)
    {
        ++allocations;
        trace();
    }
}

inline void countLock() noexcept
{
    if (checking > 0)
    {
        ++locks;
        trace();
    }
}

inline void countWait() noexcept
{
    if (checking > 0)
    {
        ++waits;
        trace();
    }
}

// The next definition of a function after this program's own: the C library's, or the
// sanitizer's interceptor in front of it.
template <typename Function>
Function next (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// Being static, the pointer is looked up only on the first call of each function. The name serves
// both as the symbol to find and, through decltype, as the type to cast it to.
#define ZELV_NEXT(name) \
    static const auto real = next<decltype (&::name)> (#name)
}

//==============================================================================
// Allocations.
#if ZELV_SANITIZER_ALLOCATOR
namespace
{
void countSanitizerAllocation (const volatile void*, std::size_t) { countAllocation(); }
void ignoreRelease (const volatile void*) {}

// Installed during static initialisation. The result is 0 on failure, which isAvailable() reports.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countSanitizerAllocation, ignoreRelease);
}
#else
extern "C"
{
// The C library's direct entry points are used here rather than dlsym(), which may itself allocate
// and so come back into malloc.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    countAllocation();

    // The alignment must be a power of two and at least the size of a pointer. 24 is refused since
    // 24 & 23 is 16, while 64 passes since 64 & 63 is 0.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22;  // EINVAL

    *out = __libc_memalign (alignment, size);
    // A null pointer for a size of 0 is an allowed answer, not a failure.
    return *out != nullptr || size == 0 ? 0 : 12;  // ENOMEM
}

// Releases are not counted. The function is still replaced, so that memory from the __libc
// functions above goes back to the same allocator.
void free (void* p)
{
    __libc_free (p);
}
}

// Calls __libc_malloc directly, so one new counts once and not again in malloc. The standard array
// form forwards here and is counted too. When memory runs out, the new-handler may free some and
// the loop tries again; without a handler it throws.
void* operator new (std::size_t size)
{
    countAllocation();

    for (;;)
    {
        // new must return a valid pointer even for size 0, whereas malloc may return null, so at
        // least 1 byte is asked for.
        if (void* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
#endif

//==============================================================================
// Locks and waits.
extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    ZELV_NEXT (pthread_mutex_lock);
    countLock();
    return real (mutex);
}

// Counted whether or not the lock is obtained.
int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    ZELV_NEXT (pthread_mutex_trylock);
    countLock();
    return real (mutex);
}

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
{
    ZELV_NEXT (pthread_mutex_timedlock);
    countLock();
    return real (mutex, until);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    ZELV_NEXT (pthread_rwlock_rdlock);
    countLock();
    return real (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    ZELV_NEXT (pthread_rwlock_wrlock);
    countLock();
    return real (lock);
}

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    ZELV_NEXT (pthread_cond_wait);
    countWait();
    return real (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
{
    ZELV_NEXT (pthread_cond_timedwait);
    countWait();
    return real (condition, mutex, until);
}

// The standard library can use this variant for waits on a steady clock, such as wait_for(), so
// covering only pthread_cond_timedwait could miss them.
int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                            const struct timespec* until)
{
    ZELV_NEXT (pthread_cond_clockwait);
    countWait();
    return real (condition, mutex, clock, until);
}
}

//==============================================================================
namespace zelvtest
{
ScopedRealTimeCheck::ScopedRealTimeCheck() : allocationsAtStart (allocations), locksAtStart (locks), waitsAtStart (waits)
{
    ++checking;
}

ScopedRealTimeCheck::~ScopedRealTimeCheck() { --checking; }

// With 3 allocations before an inner check begins and 2 after, the inner one reports 2 and the
// outer one 5. Ask on the thread that made the check, as the counters belong to it.
int ScopedRealTimeCheck::getAllocations() const { return allocations - allocationsAtStart; }
int ScopedRealTimeCheck::getLocks() const { return locks - locksAtStart; }
int ScopedRealTimeCheck::getWaits() const { return waits - waitsAtStart; }

bool ScopedRealTimeCheck::isAvailable()
{
   #if ZELV_SANITIZER_ALLOCATOR
    return hooksInstalled != 0;
   #else
    return true;
   #endif
}

RealTimeCount countOnAudioThread (const std::function<void()>& steps)
{
    RealTimeCount count;

    std::thread audio ([&]
    {
        // The thread is marked before the check begins, so the marking itself is not counted.
        const ZelvAudioThread::Scope audioThread;
        const ScopedRealTimeCheck check;
        steps();
        count.allocations = check.getAllocations();
        count.locks = check.getLocks();
        count.waits = check.getWaits();
    });
    // The thread writes to the local count, so it must have ended before that is returned. An
    // exception leaving the steps would end the program, as it cannot cross the thread.
    audio.join();

    return count;
}
}
