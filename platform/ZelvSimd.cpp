/*
 * Works out at start-up what the processor supports and keeps two process-wide counters that hold
 * the wider forms back. The scoped objects raise a counter when built and lower it when destroyed,
 * and a non-zero counter blocks the forms it governs.
 */
#include "platform/ZelvSimd.h"

// A count rather than a flag: two ScopedBaseline objects make it 2, and ending one leaves 1, so
// the plain form stays forced.
std::atomic<int> ZelvSimd::baselineForced { 0 };
std::atomic<int> ZelvSimd::avx512Held { 0 };
const bool ZelvSimd::supported = ZelvSimd::avx2Supported();
const bool ZelvSimd::supported512 = ZelvSimd::avx512Supported();

bool ZelvSimd::avx2Supported() noexcept
{
#if ZELV_HAS_AVX2_FORM
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;  // also checks the system saves the wide registers
    }();
    return supported;
#else
    return false;
#endif
}

bool ZelvSimd::avx512Supported() noexcept
{
#if ZELV_HAS_AVX512_FORM
    // avx2Supported is part of the test, so AVX-512 is refused wherever AVX2 is.
    static const bool supported = []
    {
        __builtin_cpu_init();
        // (Each also checks that the system saves the registers it uses.)
        return avx2Supported() && __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0
               && __builtin_cpu_supports ("avx512dq") != 0 && __builtin_cpu_supports ("avx512bw") != 0;
    }();
    return supported;
#else
    return false;
#endif
}

ZelvSimd::ScopedBaseline::ScopedBaseline() noexcept
{
    baselineForced.fetch_add (1, std::memory_order_relaxed);
}

ZelvSimd::ScopedBaseline::~ScopedBaseline()
{
    baselineForced.fetch_sub (1, std::memory_order_relaxed);
}

ZelvSimd::ScopedNoAvx512::ScopedNoAvx512() noexcept
{
    avx512Held.fetch_add (1, std::memory_order_relaxed);
}

ZelvSimd::ScopedNoAvx512::~ScopedNoAvx512()
{
    avx512Held.fetch_sub (1, std::memory_order_relaxed);
}
