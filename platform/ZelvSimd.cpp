#include "platform/ZelvSimd.h"

std::atomic<int> ZelvSimd::baselineForced { 0 };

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

bool ZelvSimd::useAvx2() noexcept
{
    return baselineForced.load (std::memory_order_relaxed) == 0 && avx2Supported();
}

ZelvSimd::ScopedBaseline::ScopedBaseline() noexcept
{
    baselineForced.fetch_add (1, std::memory_order_relaxed);
}

ZelvSimd::ScopedBaseline::~ScopedBaseline()
{
    baselineForced.fetch_sub (1, std::memory_order_relaxed);
}
