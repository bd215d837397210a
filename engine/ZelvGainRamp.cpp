#include "engine/ZelvGainRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

void ZelvGainRamp::jumpTo (float gain) noexcept
{
    current = target = gain;
    step = 0.0f;
    remaining = 0;
    primed = true;
}

void ZelvGainRamp::rampTo (float gain, int samples) noexcept
{
    if (! primed || samples <= 0)
    {
        jumpTo (gain);
        return;
    }

    if (gain == target)
        return;

    target = gain;
    remaining = samples;
    step = (target - current) / (float) samples;
}

void ZelvGainRamp::skip (int n) noexcept
{
    if (remaining <= 0)
        return;

    const int k = juce::jmin (n, remaining);
    remaining -= k;
    current = remaining > 0 ? current + step * (float) k : target;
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
            const float g = start + slope * (float) i;
            destination[i] = add ? destination[i] + source[i] * g : source[i] * g;
        }

        done = k;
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
