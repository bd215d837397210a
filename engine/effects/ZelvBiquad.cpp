/*
 * Runs one biquad over a block under the filter's lock, carrying its two states in locals and
 * storing them back flushed once at the end.
 */
#include "engine/effects/ZelvBiquad.h"

namespace
{
// States this small are stored as 0, so that a decaying filter never runs on denormals.
inline float flushTiny (float v) noexcept
{
    // A NaN fails both comparisons, so it is stored as 0 too.
    return (v < -1.0e-8f || v > 1.0e-8f) ? v : 0.0f;
}
}

void ZelvBiquad::process (const float* in, float* out, int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType lock (processLock);

    if (! active)
    {
        if (in != out && numSamples > 0)
            std::memmove (out, in, (size_t) numSamples * sizeof (float));
        return;
    }

    const auto c0 = coefficients.coefficients[0];
    const auto c1 = coefficients.coefficients[1];
    const auto c2 = coefficients.coefficients[2];
    const auto c3 = coefficients.coefficients[3];
    const auto c4 = coefficients.coefficients[4];
    auto s1 = v1, s2 = v2;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = in[i];
        const auto y = c0 * x + s1;
        out[i] = y;
        // Takes the old s2, so it has to come before s2 is updated. x was read before out[i] was
        // written, which lets in and out be one array.
        s1 = c1 * x - c3 * y + s2;
        s2 = c2 * x - c4 * y;
    }

    v1 = flushTiny (s1);
    v2 = flushTiny (s2);
}
