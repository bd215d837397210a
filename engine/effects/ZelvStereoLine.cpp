/*
 * Keeps two channels of samples in circular buffers with one shared write position, which write
 * copies a block to but leaves in place, so that advance must follow to move it on.
 */
#include "engine/effects/ZelvStereoLine.h"

#include <juce_core/juce_core.h>

#include <cstring>

void ZelvStereoLine::allocate (int newLength)
{
    for (auto& line : lines)
        line.reset();

    // At least one sample, so the modulo in advance cannot divide by zero.
    length = juce::jmax (1, newLength);
    for (auto& line : lines)
        line = std::make_unique<float[]> ((size_t) length);  // value-initialised: zero
    writePosition = 0;
}

void ZelvStereoLine::clear() noexcept
{
    for (auto& line : lines)
        if (line != nullptr)
            std::memset (line.get(), 0, (size_t) length * sizeof (float));
    writePosition = 0;
}

void ZelvStereoLine::write (const float* left, const float* right, int numSamples) noexcept
{
    jassert (numSamples <= length);
    numSamples = juce::jmin (numSamples, length);
    // The part that fits before the end; the rest wraps to the start. With length 10 and position
    // 8, five samples split into 2 and 3.
    const int first = juce::jmin (numSamples, length - writePosition);
    const int second = numSamples - first;
    const float* sources[2] = { left, right };

    for (int c = 0; c < 2; ++c)
    {
        std::memcpy (lines[c].get() + writePosition, sources[c], (size_t) first * sizeof (float));
        if (second > 0)
            std::memcpy (lines[c].get(), sources[c] + first, (size_t) second * sizeof (float));
    }
}

void ZelvStereoLine::advance (int numSamples) noexcept
{
    if (numSamples >= 0 && numSamples < length)  // the common step: at most one wrap, no division
    {
        writePosition += numSamples;
        writePosition -= writePosition >= length ? length : 0;
        return;
    }
    // Summed in 64 bits, so a large step cannot overflow.
    writePosition = (int) (((juce::int64) writePosition + numSamples) % length);
}
