#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A value that glides to each new target over a fixed time instead of stepping at the block
// edge (a linear juce::SmoothedValue); the first target after a reset is taken at once. Held
// still, it gives its target exactly.
//
// Audio thread only, apart from reset (while no block is processed).
class ZelvGlide
{
public:
    void reset (double sampleRate, double seconds) noexcept
    {
        value.reset (sampleRate, seconds);
        started = false;
    }

    void reset (int steps) noexcept
    {
        value.reset (steps);
        started = false;
    }

    // Once per block, with the value read for it.
    void follow (float target) noexcept
    {
        if (started)
            value.setTargetValue (target);
        else
        {
            value.setCurrentAndTargetValue (target);
            started = true;
        }
    }

    bool isGliding() const noexcept { return value.isSmoothing(); }
    float target() const noexcept { return value.getTargetValue(); }
    float next() noexcept { return value.getNextValue(); }
    // Moves on by numSamples and gives the value reached.
    float skip (int numSamples) noexcept { return value.skip (numSamples); }

    // The next numSamples values, into out.
    void fill (float* out, int numSamples) noexcept
    {
        if (! isGliding())
        {
            std::fill (out, out + numSamples, target());
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            out[i] = next();
    }

private:
    juce::SmoothedValue<float> value;
    bool started = false;
};
