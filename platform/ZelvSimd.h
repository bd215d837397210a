#pragma once

#include <atomic>

// Which vector instructions the render may use. The shipped build targets plain x86-64 (SSE2);
// kernels that also have a wider form, compiled for AVX2 with __attribute__ ((target ("avx2"))),
// ask here once per block which form to run. Both forms do the same arithmetic in each lane (no
// fused multiply-add), so they give the same samples, bit for bit, on every machine.
//
// Any thread; useAvx2 is a relaxed load of a value worked out once, safe on the audio thread.
// Tests force the plain form with ScopedBaseline to hold both forms against each other.
class ZelvSimd
{
public:
    static bool useAvx2() noexcept
    {
        return supported && baselineForced.load (std::memory_order_relaxed) == 0;
    }

    // While one exists, useAvx2 answers false in the whole process.
    class ScopedBaseline
    {
    public:
        ScopedBaseline() noexcept;
        ~ScopedBaseline();
        ScopedBaseline (const ScopedBaseline&) = delete;
        ScopedBaseline& operator= (const ScopedBaseline&) = delete;
    };

    // Whether this processor and its system run AVX2 at all.
    static bool avx2Supported() noexcept;

private:
    // Worked out when the program starts (false until then: the plain form is always safe).
    static const bool supported;
    static std::atomic<int> baselineForced;
};

// Marks a function compiled for AVX2; call it only when ZelvSimd::useAvx2() says so.
#if defined(__x86_64__) || defined(__i386__)
 #define ZELV_AVX2_FUNCTION __attribute__ ((target ("avx2")))
 #define ZELV_HAS_AVX2_FORM 1
#else
 #define ZELV_AVX2_FUNCTION
 #define ZELV_HAS_AVX2_FORM 0
#endif
