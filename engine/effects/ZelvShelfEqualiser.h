#pragma once

#include "engine/effects/ZelvShelfRow.h"

// The signal part of the three-band tone control: three high shelves filter the same input side
// by side on each channel, and each channel leaves as the average of its three. Left and right
// run together in the lanes of one row, so a frame costs one filter's latency. Where the
// processor has AVX2 (ZelvSimd::useAvx2), the eight lanes run in one register, and where it has
// AVX-512 (ZelvSimd::useAvx512), a pair's sixteen in one register, with the same samples.
//
// prepare runs while no block is processed; setSettings and process on the audio thread, and
// setSettings must have run once before process.
class ZelvShelfEqualiser
{
public:
    static constexpr int numBands = 3;
    using Row = ZelvShelfRow<(size_t) numBands>;
    using Settings = Row::Settings;

    // Keeps the filters' states; the next settings are taken at once, without a glide.
    void prepare (double sampleRate) noexcept { row.prepare (sampleRate); }
    void setSettings (const Settings& settings) noexcept { row.setSettings (settings); }
    void process (float* left, float* right, int numSamples) noexcept;
    // Two equalisers, each on its own channels, in one loop: each gives exactly what its process
    // would, at little more than the cost of one (a frame's filtering is a chain of dependent
    // steps; the two chains overlap).
    static void processPair (ZelvShelfEqualiser& first, float* firstLeft, float* firstRight, ZelvShelfEqualiser& second,
                             float* secondLeft, float* secondRight, int numSamples) noexcept;
    void reset() noexcept { row.reset(); }

private:
    // One register of the baseline form per channel: left bands in lanes 0 to 2, right bands in 4 to 6.
    static constexpr int rightLanes = (int) ZelvBiquadLanes::lanesPerRegister;
    static_assert (rightLanes == 4 && ZelvBiquadLanes::numRegisters == 2);

    Row row { { Row::Place { 0, rightLanes, 1.0f }, Row::Place { 1, rightLanes + 1, 1.0f },
                Row::Place { 2, rightLanes + 2, 1.0f } } };
};
