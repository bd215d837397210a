#pragma once

#include <memory>

// A pair of circular sample lines (left and right) with a write position, for the delay, the
// flanger and the vibrato. Blocks are copied in with at most two moves per channel; reads
// interpolate between two neighbouring samples.
//
// allocate runs on the message thread while no block is processed; the rest on the audio thread.
class ZelvStereoLine
{
public:
    // Frees the lines and allocates two zeroed lines of length samples; the write position is 0.
    void allocate (int length);
    // Zeroes both lines and the write position.
    void clear() noexcept;

    int getLength() const noexcept { return length; }
    int getWritePosition() const noexcept { return writePosition; }

    // The samples of one channel, for loops that wrap their indices themselves.
    float* channel (int c) noexcept { return lines[(size_t) c].get(); }

    // Copies numSamples (at most the line length) into the lines from the write position on,
    // wrapping at the end; the write position does not move.
    void write (const float* left, const float* right, int numSamples) noexcept;
    // Moves the write position on by numSamples.
    void advance (int numSamples) noexcept;

    // Index wrapped into the line; index must lie in 0 .. 3 × length.
    int wrap (int index) const noexcept
    {
        while (index >= length)
            index -= length;
        return index;
    }

    // (1 − weight) × line[index] + weight × line[index + 1], both indices wrapped.
    float read (int channel, int index, float weight) const noexcept
    {
        const float* line = lines[(size_t) channel].get();
        const int a = wrap (index);
        const int b = a + 1 < length ? a + 1 : 0;
        return (1.0f - weight) * line[a] + weight * line[b];
    }

    // Adds value to the line at the wrapped index. Values too small to be heard are dropped, so
    // that a decaying loop ends in exact silence instead of running on denormals.
    void add (int channel, int index, float value) noexcept
    {
        if (value > 1.0e-15f || value < -1.0e-15f)
            lines[(size_t) channel][(size_t) wrap (index)] += value;
    }

private:
    std::unique_ptr<float[]> lines[2];
    int length = 0;
    int writePosition = 0;
};
