#pragma once

#include "engine/effects/ZelvBiquad.h"

#include <memory>

// A row of high-shelf bands that filter the same stereo input side by side, each into a band
// buffer of its own, for effects that then combine the bands (the equaliser averages them, the
// spreader adds them with alternating signs).
//
// The band buffers are sized by allocate (message thread, never while a block is processed).
// A block longer than the buffers is processed in pieces that fit them.
class ZelvShelfBank
{
public:
    explicit ZelvShelfBank (int numBands);

    // Installs high-shelf coefficients on the band's left and right filters. A frequency above
    // half the sample rate is taken as 0.99 of it.
    void setShelf (int band, double sampleRate, double frequency, double q, float gainFactor);
    static double usableFrequency (double frequency, double sampleRate);

    // Frees the band buffers and allocates new ones of capacity samples each (zeroed).
    void allocate (int capacity);
    int getCapacity() const { return capacity; }

    // Runs every band over the block, one piece of at most getCapacity() samples at a time, and
    // after each piece calls combine (pieceLeft, pieceRight, pieceLength), when leftBand (b) and
    // rightBand (b) hold the filtered piece. Without buffers the block is left as it is.
    template <typename Combine>
    void process (float* left, float* right, int numSamples, Combine&& combine)
    {
        if (capacity <= 0)
            return;

        // A decaying shelf may pass through denormal values within a block (its state is only
        // flushed at the end of one): they are flushed to zero whoever calls.
        const juce::ScopedNoDenormals noDenormals;

        for (int offset = 0; offset < numSamples; offset += capacity)
        {
            const int length = juce::jmin (capacity, numSamples - offset);

            for (int b = 0; b < numBands; ++b)
            {
                leftFilters[(size_t) b].process (left + offset, buffer (b), length);
                rightFilters[(size_t) b].process (right + offset, buffer (numBands + b), length);
            }

            combine (left + offset, right + offset, length);
        }
    }

    const float* leftBand (int band) const { return buffers.get() + (size_t) band * (size_t) capacity; }
    const float* rightBand (int band) const { return leftBand (numBands + band); }

private:
    float* buffer (int index) { return buffers.get() + (size_t) index * (size_t) capacity; }

    const int numBands;
    std::unique_ptr<ZelvBiquad[]> leftFilters, rightFilters;
    std::unique_ptr<float[]> buffers;
    int capacity = 0;
};
