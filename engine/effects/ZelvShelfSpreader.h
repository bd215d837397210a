#pragma once

#include "engine/effects/ZelvShelfRow.h"

// The signal part of the spreader: eight high shelves, and their alternating signed sum moved
// from the right channel to the left. The shelves are linear and alike on both channels, so the
// signed sum of the bands of left and right is the signed sum of the bands of left + right: the
// eight run once, side by side in the lanes of one row, on that sum, the odd bands negated in
// their coefficients. Where the processor has AVX2 (ZelvSimd::useAvx2), the eight lanes run in
// one register, with the same samples.
//
// Until prepare has run the signal passes unchanged. prepare runs while no block is processed;
// setSettings and process on the audio thread.
class ZelvShelfSpreader
{
public:
    static constexpr int numBands = 8;
    using Row = ZelvShelfRow<(size_t) numBands>;
    using Settings = Row::Settings;

    // Keeps the filters' states; the next settings are taken at once, without a glide.
    void prepare (double sampleRate) noexcept;
    void setSettings (const Settings& settings) noexcept { row.setSettings (settings); }
    void process (float* left, float* right, int numSamples) noexcept;
    void reset() noexcept { row.reset(); }

private:
    static std::array<Row::Place, (size_t) numBands> places();

    Row row { places() };
    bool prepared = false;
};
