/*
 * Multiplies a block by a gain and either adds it to the destination or overwrites it. While a
 * ramp runs the gain moves with each sample, and the rest of the block uses the held gain. The
 * ramp's state advances with each block, so a block must go through a ramp once; the held-pair
 * functions take plain gains and touch no state.
 */
#include "engine/ZelvGainRamp.h"

#include "platform/ZelvSimd.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
// Two held gains on one source: the loop the vectoriser widens, in whichever form calls it.
template <bool add>
__attribute__ ((always_inline)) inline void heldPair (float* __restrict first, float* __restrict second,
                                                      const float* __restrict source, float firstGain,
                                                      float secondGain, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Read once for both outputs. The restrict qualifiers require that the three buffers do
        // not overlap.
        const float x = source[i];
        first[i] = add ? first[i] + x * firstGain : x * firstGain;
        second[i] = add ? second[i] + x * secondGain : x * secondGain;
    }
}
}

template <bool add>
void ZelvGainRamp::apply (float* destination, const float* source, int n) noexcept
{
    int done = 0;

    if (remaining > 0)
    {
        const int k = juce::jmin (n, remaining);
        const float start = current, slope = step;

        for (int i = 0; i < k; ++i)
        {
            // Computed from the index, not summed up, so rounding errors do not accumulate. From 0
            // with a step of 0.25, four samples get 0, 0.25, 0.5 and 0.75.
            const float g = start + slope * (float) i;
            destination[i] = add ? destination[i] + source[i] * g : source[i] * g;
        }

        done = k;
        // Advances the ramp before the held part below reads the current gain.
        skip (k);
    }

    if (done < n)
    {
        if constexpr (add)
            juce::FloatVectorOperations::addWithMultiply (destination + done, source + done, current, n - done);
        else
            juce::FloatVectorOperations::copyWithMultiply (destination + done, source + done, current, n - done);
    }
}

void ZelvGainRamp::addTo (float* destination, const float* source, int n) noexcept
{
    apply<true> (destination, source, n);
}

void ZelvGainRamp::copyTo (float* destination, const float* source, int n) noexcept
{
    apply<false> (destination, source, n);
}

// The two ramps must be different objects, or one would advance twice. The second pass reads the
// source again, so the first output must not overlap it.
void ZelvGainRamp::rampPair (ZelvGainRamp& first, ZelvGainRamp& second, float* firstOut, float* secondOut,
                             const float* source, int n, bool add) noexcept
{
    if (add)
    {
        first.addTo (firstOut, source, n);
        second.addTo (secondOut, source, n);
    }
    else
    {
        first.copyTo (firstOut, source, n);
        second.copyTo (secondOut, source, n);
    }
}

void ZelvGainRamp::heldPairPlain (float* first, float* second, const float* source, float firstGain, float secondGain,
                                  int n, bool add) noexcept
{
    if (add)
        heldPair<true> (first, second, source, firstGain, secondGain, n);
    else
        heldPair<false> (first, second, source, firstGain, secondGain, n);
}

#if ZELV_HAS_AVX2_FORM
// The shared loop is inlined here and so built with this function's instruction set; the caller
// must know that the processor has AVX2.
ZELV_AVX2_FUNCTION void ZelvGainRamp::heldPairWide (float* first, float* second, const float* source, float firstGain,
                                                    float secondGain, int n, bool add) noexcept
{
    if (add)
        heldPair<true> (first, second, source, firstGain, secondGain, n);
    else
        heldPair<false> (first, second, source, firstGain, secondGain, n);
}
#endif
