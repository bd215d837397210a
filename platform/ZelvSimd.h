#pragma once

#include <atomic>

// Which vector instructions the render may use. The shipped build targets plain x86-64 (SSE2);
// kernels that also have a wider form, compiled for AVX2 with __attribute__ ((target ("avx2"))),
// ask here once per block which form to run, and the few whose loops are bound by the vector
// units' throughput have a widest form too, compiled for AVX-512 (sixteen floats a register), that
// they run where useAvx512 allows it. Every form does the same arithmetic in each lane (no fused
// multiply-add), so they give the same samples, bit for bit, on every machine.
//
// Any thread; useAvx2 and useAvx512 are relaxed loads of values worked out once, safe on the
// audio thread. Tests force the plain form with ScopedBaseline, and the AVX2 form as the widest
// with ScopedNoAvx512, to hold the forms against each other.
class ZelvSimd
{
public:
    static bool useAvx2() noexcept
    {
        return supported && baselineForced.load (std::memory_order_relaxed) == 0;
    }

    // Whether the AVX-512 forms may run (never where useAvx2 answers false).
    static bool useAvx512() noexcept
    {
        return supported512 && baselineForced.load (std::memory_order_relaxed) == 0
               && avx512Held.load (std::memory_order_relaxed) == 0;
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

    // While one exists, useAvx512 answers false in the whole process (useAvx2 is left as it is).
    class ScopedNoAvx512
    {
    public:
        ScopedNoAvx512() noexcept;
        ~ScopedNoAvx512();
        ScopedNoAvx512 (const ScopedNoAvx512&) = delete;
        ScopedNoAvx512& operator= (const ScopedNoAvx512&) = delete;
    };

    // Whether this processor and its system run AVX2 at all, and the AVX-512 forms' instructions
    // (foundation, vector-length, doubleword and byte-word sets).
    static bool avx2Supported() noexcept;
    static bool avx512Supported() noexcept;

private:
    // Worked out when the program starts (false until then: the plain form is always safe).
    static const bool supported, supported512;
    static std::atomic<int> baselineForced, avx512Held;
};

// Marks a function compiled for AVX2; call it only when ZelvSimd::useAvx2() says so.
// Marks a function compiled for AVX-512; call it only when ZelvSimd::useAvx512() says so.
#if defined(__x86_64__) || defined(__i386__)
 #define ZELV_AVX2_FUNCTION __attribute__ ((target ("avx2")))
 #define ZELV_HAS_AVX2_FORM 1
 #define ZELV_AVX512_FUNCTION __attribute__ ((target ("avx2,avx512f,avx512vl,avx512dq,avx512bw")))
 #define ZELV_HAS_AVX512_FORM 1
#else
 #define ZELV_AVX2_FUNCTION
 #define ZELV_HAS_AVX2_FORM 0
 #define ZELV_AVX512_FUNCTION
 #define ZELV_HAS_AVX512_FORM 0
#endif
