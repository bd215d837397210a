#pragma once

#include "platform/ZelvSimd.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <type_traits>

#if ZELV_HAS_AVX2_FORM
 #include <immintrin.h>
#endif

// Eight biquads side by side, each with its own coefficients and state, stepped together one
// frame at a time in SIMD registers. Each lane is JUCE's transposed direct form II filter, its
// states those of a juce::IIRFilter with the same coefficients, with the output substituted into
// the states' updates:
//     y = b0 x + s1,   s1' = (b1 - a1 b0) x + s2 - a1 s1,   s2' = (b2 - a2 b0) x - a2 s1.
// A frame's recursion is then one product and one difference long instead of four steps, which is
// what bounds these filters' speed. It gives a juce::IIRFilter's output to within its own rounding
// (a residual below -90 dB on the bands the equaliser and the spreader use).
//
// Three forms run the lanes: process, in two SSE registers (juce::dsp::SIMDRegister),
// processWideTogether, in one AVX2 register, for callers that ZelvSimd::useAvx2 allows it, and
// processWidestPair, two sets in one AVX-512 register, where ZelvSimd::useAvx512 allows it. All do
// the same arithmetic in each lane, so they give the same samples bit for bit. Each runs several
// sets of lanes together too (processTogether, processWideTogether): a frame's recursion is a chain
// of dependent steps, and the processor overlaps the chains of independent sets.
//
// Audio thread only: the kernel that owns the lanes sets their coefficients on the thread that
// filters, so no lock and no hand-over is needed.
class ZelvBiquadLanes
{
public:
    using Register = juce::dsp::SIMDRegister<float>;
    static constexpr size_t numLanes = 8;
    static constexpr size_t lanesPerRegister = Register::SIMDNumElements;
    static constexpr size_t numRegisters = numLanes / lanesPerRegister;
    static_assert (numRegisters * lanesPerRegister == numLanes);

    // Every lane gives silence until it is set.
    ZelvBiquadLanes() = default;

    // A high shelf (JUCE's formula) on one lane; sign -1 gives the same filter negated, exactly.
    // A frequency above half the sample rate is taken as 0.99 of it.
    void setHighShelf (int lane, double sampleRate, double frequency, double q, float gainFactor, float sign = 1.0f) noexcept;
    // Gives lane `to` the coefficients of lane `from`.
    void copyLane (int from, int to) noexcept;
    static double usableFrequency (double frequency, double sampleRate);

    // Clears every lane's state.
    void reset() noexcept;

    // Runs numFrames frames: fill (i, x) sets the lanes' inputs of frame i in the registers
    // x[0 .. numRegisters - 1], take (i, y) reads their outputs. States below 1e-8 in size are
    // stored as 0 after the run, so that a decaying filter ends in exact silence.
    template <typename Fill, typename Take>
    void process (int numFrames, Fill&& fill, Take&& take) noexcept
    {
        ZelvBiquadLanes* const sets[] { this };
        processTogether (sets, numFrames, fill, take);
    }

    // As process, for several sets at once: set s's registers are x[s * numRegisters ..] and
    // y[s * numRegisters ..].
    template <size_t numSets, typename Fill, typename Take>
    static void processTogether (ZelvBiquadLanes* const (&sets)[numSets], int numFrames, Fill&& fill, Take&& take) noexcept
    {
        constexpr size_t count = numSets * numRegisters;
        Register c0[count], c1[count], c2[count], c3[count], c4[count], s1[count], s2[count];
        for (size_t k = 0; k < count; ++k)
        {
            const auto& set = *sets[k / numRegisters];
            const auto at = (k % numRegisters) * lanesPerRegister;
            c0[k] = Register::fromRawArray (set.b0 + at);
            c1[k] = Register::fromRawArray (set.m1 + at);
            c2[k] = Register::fromRawArray (set.m2 + at);
            c3[k] = Register::fromRawArray (set.a1 + at);
            c4[k] = Register::fromRawArray (set.a2 + at);
            s1[k] = Register::fromRawArray (set.state1 + at);
            s2[k] = Register::fromRawArray (set.state2 + at);
        }

        for (int i = 0; i < numFrames; ++i)
        {
            Register x[count], y[count];
            fill (i, x);
            for (size_t k = 0; k < count; ++k)
            {
                y[k] = c0[k] * x[k] + s1[k];
                const auto next = (c1[k] * x[k] + s2[k]) - c3[k] * s1[k];
                s2[k] = c2[k] * x[k] - c4[k] * s1[k];
                s1[k] = next;
            }
            take (i, y);
        }

        for (size_t k = 0; k < count; ++k)
        {
            auto& set = *sets[k / numRegisters];
            const auto at = (k % numRegisters) * lanesPerRegister;
            flushTiny (s1[k]).copyToRawArray (set.state1 + at);
            flushTiny (s2[k]).copyToRawArray (set.state2 + at);
        }
    }

#if ZELV_HAS_AVX2_FORM
    // Calls frame (j) for j = 0 to 3 in turn, j a std::integral_constant (so that a shuffle may take it
    // as its immediate): for the four frames of processWideTogether's fourFrames.
    template <typename Frame>
    ZELV_AVX2_FUNCTION static void forEachOfFour (Frame&& frame) noexcept
    {
        frame (std::integral_constant<int, 0> {});
        frame (std::integral_constant<int, 1> {});
        frame (std::integral_constant<int, 2> {});
        frame (std::integral_constant<int, 3> {});
    }

    // As processTogether, in AVX2 registers, the caller arranging the frames: fourFrames (i, step)
    // runs frames i to i + 3 (calling step (x, y) on each in turn, set s's lanes in x[s] and y[s])
    // and oneFrame (i, step) runs frame i alone, for the frames past the last multiple of four. Call
    // only when ZelvSimd::useAvx2() allows it; fourFrames and oneFrame must be ZELV_AVX2_FUNCTION too.
    //
    // Why it is laid out so: a frame's inputs and outputs are a few lanes of a register (the
    // equaliser's channels, the spreader's signed sum), and gathering or storing them one frame at
    // a time takes more instructions than the filtering; four frames at a time they are moved with
    // full 128-bit loads, shuffles and stores. Only the states stay in registers over the run: the
    // coefficients are read from memory by each product (as its memory operand, at no cost in
    // instructions), so that two sets' states and four frames' outputs fit in the 16 registers
    // without spilling the states, on which each frame's recursion waits.
    template <size_t numSets, typename Four, typename One>
    ZELV_AVX2_FUNCTION static void processWideTogether (ZelvBiquadLanes* const (&setsToRun)[numSets], int numFrames,
                                                        Four fourFrames, One oneFrame) noexcept
    {
        // The sets' pointers, and the callers' functions by value: local copies stay in registers, where the
        // callers' stores (which may alias anything) would have them read again for every group.
        ZelvBiquadLanes* sets[numSets];
        __m256 s1[numSets], s2[numSets];
        for (size_t s = 0; s < numSets; ++s)
        {
            sets[s] = setsToRun[s];
            s1[s] = _mm256_load_ps (sets[s]->state1);
            s2[s] = _mm256_load_ps (sets[s]->state2);
        }

        const auto step = [&] (const __m256 (&x)[numSets], __m256 (&y)[numSets]) ZELV_AVX2_FUNCTION
        {
            for (size_t s = 0; s < numSets; ++s)
            {
                const auto& set = *unknownToTheCompiler (sets[s]);
                const auto times = [&x, s] (const float* c) ZELV_AVX2_FUNCTION { return _mm256_mul_ps (_mm256_load_ps (c), x[s]); };
                y[s] = _mm256_add_ps (times (set.b0), s1[s]);
                const __m256 next = _mm256_sub_ps (_mm256_add_ps (times (set.m1), s2[s]), _mm256_mul_ps (_mm256_load_ps (set.a1), s1[s]));
                s2[s] = _mm256_sub_ps (times (set.m2), _mm256_mul_ps (_mm256_load_ps (set.a2), s1[s]));
                s1[s] = next;
            }
        };

        int i = 0;
        for (; i + 4 <= numFrames; i += 4)
            fourFrames (i, step);
        for (; i < numFrames; ++i)
            oneFrame (i, step);

        for (size_t s = 0; s < numSets; ++s)
        {
            _mm256_store_ps (sets[s]->state1, flushTinyWide (s1[s]));
            _mm256_store_ps (sets[s]->state2, flushTinyWide (s2[s]));
        }
    }
#endif

#if ZELV_HAS_AVX512_FORM
    // As processWideTogether for two sets, in one AVX-512 register of sixteen lanes: the first set's
    // lanes in its low 256 bits and the second's in its high 256 bits, each half as one AVX2 register
    // of processWideTogether, with the same arithmetic in each lane. step (x) runs one frame of
    // both sets, x the inputs, and returns the outputs. Call only when ZelvSimd::useAvx512() allows it; fourFrames and
    // oneFrame must be ZELV_AVX512_FUNCTION too.
    //
    // Why it has this form: two sets in two AVX2 registers keep the vector units busy (ten products
    // and eight sums a frame) for longer than a frame's recursion takes; in one register they take
    // half the products and sums. And with 32 registers, the coefficients stay in registers over the run.
    template <typename Four, typename One>
    ZELV_AVX512_FUNCTION static void processWidestPair (ZelvBiquadLanes* const (&sets)[2], int numFrames, Four fourFrames,
                                                        One oneFrame) noexcept
    {
        const auto& one = *sets[0];
        const auto& two = *sets[1];
        const __m512 b0s = ofBoth (one.b0, two.b0), m1s = ofBoth (one.m1, two.m1), m2s = ofBoth (one.m2, two.m2);
        const __m512 a1s = ofBoth (one.a1, two.a1), a2s = ofBoth (one.a2, two.a2);
        __m512 s1 = ofBoth (one.state1, two.state1), s2 = ofBoth (one.state2, two.state2);

        const auto step = [&] (__m512 x) ZELV_AVX512_FUNCTION
        {
            const __m512 y = _mm512_add_ps (_mm512_mul_ps (b0s, x), s1);
            const __m512 next = _mm512_sub_ps (_mm512_add_ps (_mm512_mul_ps (m1s, x), s2), _mm512_mul_ps (a1s, s1));
            s2 = _mm512_sub_ps (_mm512_mul_ps (m2s, x), _mm512_mul_ps (a2s, s1));
            s1 = next;
            return y;
        };

        int i = 0;
        for (; i + 4 <= numFrames; i += 4)
            fourFrames (i, step);
        for (; i < numFrames; ++i)
            oneFrame (i, step);

        storeBoth (s1, sets[0]->state1, sets[1]->state1);
        storeBoth (s2, sets[0]->state2, sets[1]->state2);
    }
#endif

private:
#if ZELV_HAS_AVX2_FORM
    // The same pointer, the compiler no longer knowing that it is: what it points to is read again
    // wherever it is used through it, rather than held in a register from an earlier read (the
    // compiler would hold a set's coefficients over four frames, and the registers would not hold
    // them: it would store them to the stack and read them from there, at an extra instruction each).
    // Only the speed depends on it: the values read are the same either way.
    static ZelvBiquadLanes* unknownToTheCompiler (ZelvBiquadLanes* set) noexcept
    {
        asm ("" : "+r"(set));
        return set;
    }
#endif

    // States below tinyState in size become 0, lane by lane.
    static constexpr float tinyState = 1.0e-8f;
    static Register flushTiny (Register v) noexcept
    {
        const auto large = Register::greaterThan (v, Register::expand (tinyState))
                           | Register::lessThan (v, Register::expand (-tinyState));
        return v & large;
    }
#if ZELV_HAS_AVX2_FORM
    ZELV_AVX2_FUNCTION static __m256 flushTinyWide (__m256 v) noexcept
    {
        const __m256 large = _mm256_or_ps (_mm256_cmp_ps (v, _mm256_set1_ps (tinyState), _CMP_GT_OQ),
                                           _mm256_cmp_ps (v, _mm256_set1_ps (-tinyState), _CMP_LT_OQ));
        return _mm256_and_ps (v, large);
    }
#endif
#if ZELV_HAS_AVX512_FORM
    // Two sets' rows of lanes in the halves of one register, and back (the states flushed as above).
    ZELV_AVX512_FUNCTION static __m512 ofBoth (const float* first, const float* second) noexcept
    {
        return _mm512_insertf32x8 (_mm512_castps256_ps512 (_mm256_load_ps (first)), _mm256_load_ps (second), 1);
    }
    ZELV_AVX512_FUNCTION static void storeBoth (__m512 states, float* first, float* second) noexcept
    {
        _mm256_store_ps (first, flushTinyWide (_mm512_extractf32x8_ps (states, 0)));
        _mm256_store_ps (second, flushTinyWide (_mm512_extractf32x8_ps (states, 1)));
    }
#endif

    // Coefficients divided by a0, as JUCE keeps them: b0, a1, a2; and m1 = b1 - a1 b0,
    // m2 = b2 - a2 b0, worked out in double from JUCE's. Aligned for either form.
    static constexpr size_t alignment = 32;
    alignas (alignment) float b0[numLanes] {}, m1[numLanes] {}, m2[numLanes] {}, a1[numLanes] {}, a2[numLanes] {};
    alignas (alignment) float state1[numLanes] {}, state2[numLanes] {};
};
