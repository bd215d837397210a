#include "platform/ZelvSimd.h"

std::atomic<int> ZelvSimd::baselineForced { 0 };
const bool ZelvSimd::supported = ZelvSimd::avx2Supported();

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


ZelvSimd::ScopedBaseline::ScopedBaseline() noexcept
{
    baselineForced.fetch_add (1, std::memory_order_relaxed);
}

ZelvSimd::ScopedBaseline::~ScopedBaseline()
{
    baselineForced.fetch_sub (1, std::memory_order_relaxed);
}
