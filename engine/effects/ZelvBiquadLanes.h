#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// Eight biquads side by side, each with its own coefficients and state, stepped together one
// frame at a time in SIMD registers (juce::dsp::SIMDRegister). Each lane is JUCE's transposed
// direct form II filter with JUCE's order of operations: it gives exactly what a juce::IIRFilter
// with the same coefficients gives.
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
    static double usableFrequency (double frequency, double sampleRate);

    // Clears every lane's state.
    void reset() noexcept;

    // Runs numFrames frames: fill (i, x) sets the lanes' inputs of frame i in the registers
    // x[0 .. numRegisters - 1], take (i, y) reads their outputs. States below 1e-8 in size are
    // stored as 0 after the run, so that a decaying filter ends in exact silence.
    template <typename Fill, typename Take>
    void process (int numFrames, Fill&& fill, Take&& take) noexcept
    {
        Register c0[numRegisters], c1[numRegisters], c2[numRegisters], c3[numRegisters], c4[numRegisters],
            s1[numRegisters], s2[numRegisters];
        for (size_t r = 0; r < numRegisters; ++r)
        {
            const auto at = r * lanesPerRegister;
            c0[r] = Register::fromRawArray (b0 + at);
            c1[r] = Register::fromRawArray (b1 + at);
            c2[r] = Register::fromRawArray (b2 + at);
            c3[r] = Register::fromRawArray (a1 + at);
            c4[r] = Register::fromRawArray (a2 + at);
            s1[r] = Register::fromRawArray (state1 + at);
            s2[r] = Register::fromRawArray (state2 + at);
        }

        for (int i = 0; i < numFrames; ++i)
        {
            Register x[numRegisters], y[numRegisters];
            fill (i, x);
            for (size_t r = 0; r < numRegisters; ++r)
            {
                y[r] = c0[r] * x[r] + s1[r];
                s1[r] = c1[r] * x[r] - c3[r] * y[r] + s2[r];
                s2[r] = c2[r] * x[r] - c4[r] * y[r];
            }
            take (i, y);
        }

        for (size_t r = 0; r < numRegisters; ++r)
        {
            s1[r].copyToRawArray (state1 + r * lanesPerRegister);
            s2[r].copyToRawArray (state2 + r * lanesPerRegister);
        }
        for (size_t l = 0; l < numLanes; ++l)
        {
            state1[l] = flushTiny (state1[l]);
            state2[l] = flushTiny (state2[l]);
        }
    }

private:
    static float flushTiny (float v) noexcept { return (v < -1.0e-8f || v > 1.0e-8f) ? v : 0.0f; }

    // Coefficients divided by a0, as JUCE keeps them: b0, b1, b2, a1, a2.
    alignas (Register::SIMDRegisterSize) float b0[numLanes] {}, b1[numLanes] {}, b2[numLanes] {}, a1[numLanes] {},
        a2[numLanes] {};
    alignas (Register::SIMDRegisterSize) float state1[numLanes] {}, state2[numLanes] {};
};
