#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// JUCE's spin-locked biquad with one more operation: filtering from one array into another.
// Coefficients are installed with setCoefficients (message thread), which takes the same lock
// as the filtering (audio thread), so a block is never filtered with half-updated coefficients.
class ZelvBiquad : public juce::IIRFilter
{
public:
    ZelvBiquad() = default;

    // Filters numSamples of in into out; in and out may be the same array. An inactive filter
    // passes its input through unchanged.
    void process (const float* in, float* out, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (ZelvBiquad)
};
