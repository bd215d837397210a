#pragma once

#include "platform/ZelvSimd.h"

// A gain that moves to a new value in a straight line over a number of samples instead of
// stepping (the gain of sample k of the ramp is start + k × (target − start) / length). A gain
// held still is applied as a plain product, so that its result is exactly that of a constant.
// A ramp that has never been given a value, or has been reset, takes its first one at once.
// Audio thread only.
class ZelvGainRamp
{
public:
    // Forgets the present value: the next one is taken at once.
    void reset() noexcept { remaining = unprimed; }
    void jumpTo (float gain) noexcept
    {
        current = target = gain;
        step = 0.0f;
        remaining = 0;
    }
    // Heads for the gain from where the ramp stands now, over the given number of samples; a gain
    // it is already heading for changes nothing.
    void rampTo (float gain, int samples) noexcept
    {
        if (remaining == unprimed || samples <= 0)
            jumpTo (gain);
        else if (gain != target)
        {
            target = gain;
            remaining = samples;
            step = (target - current) / (float) samples;
        }
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return remaining > 0; }
    // Standing still at the gain: heading for it would change nothing, nor would passing over samples.
    bool isHeldAt (float gain) const noexcept { return remaining == 0 && target == gain; }
    // Nothing to add: the gain is 0 and stays there.
    bool isSilent() const noexcept { return current == 0.0f && remaining <= 0; }

    // destination[i] += source[i] × gain for n samples; the ramp moves on by n.
    void addTo (float* destination, const float* source, int n) noexcept;
    // The same into a destination that holds nothing yet: destination[i] = source[i] × gain.
    void copyTo (float* destination, const float* source, int n) noexcept;
    // The ramp moves on by n samples without sound.
    void skip (int n) noexcept
    {
        if (remaining <= 0)
            return;

        const int k = n < remaining ? n : remaining;
        remaining -= k;
        current = remaining > 0 ? current + step * (float) k : target;
    }

    // One source on two destinations at once, each at its own ramp's gain: firstOut[i] and
    // secondOut[i] get source[i] × their gain (added to what they hold, or into destinations that
    // hold nothing yet); both ramps move on by n. The same samples as addTo (copyTo) on each; wide
    // runs the AVX2 form (only where ZelvSimd::useAvx2 says so).
    static void mixPair (ZelvGainRamp& first, ZelvGainRamp& second, float* firstOut, float* secondOut,
                         const float* source, int n, bool add, bool wide) noexcept
    {
        if (first.isRamping() || second.isRamping())
            rampPair (first, second, firstOut, secondOut, source, n, add);
       #if ZELV_HAS_AVX2_FORM
        else if (wide)
            heldPairWide (firstOut, secondOut, source, first.current, second.current, n, add);
       #endif
        else
            heldPairPlain (firstOut, secondOut, source, first.current, second.current, n, add);
    }

private:
    static void rampPair (ZelvGainRamp& first, ZelvGainRamp& second, float* firstOut, float* secondOut,
                          const float* source, int n, bool add) noexcept;
    // Both gains held: the plain form and the AVX2 one (the same samples).
    static void heldPairPlain (float* firstOut, float* secondOut, const float* source, float firstGain,
                               float secondGain, int n, bool add) noexcept;
   #if ZELV_HAS_AVX2_FORM
    ZELV_AVX2_FUNCTION static void heldPairWide (float* firstOut, float* secondOut, const float* source,
                                                 float firstGain, float secondGain, int n, bool add) noexcept;
   #endif

    template <bool add>
    void apply (float* destination, const float* source, int n) noexcept;

    // Samples of the ramp still to come: 0 while the gain stands still, unprimed before it has
    // been given a value.
    static constexpr int unprimed = -1;
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = unprimed;
};
