#pragma once

#include "engine/effects/ZelvBiquadLanes.h"
#include "engine/effects/ZelvShelfGlides.h"

// The signal part of the three-band tone control: three high shelves filter the same input side
// by side on each channel, and each channel leaves as the average of its three. Left and right
// run together in the lanes of one ZelvBiquadLanes, so a frame costs one filter's latency.
//
// prepare runs while no block is processed; setSettings and process on the audio thread, and
// setSettings must have run once before process.
class ZelvShelfEqualiser
{
public:
    static constexpr int numBands = 3;
    using Settings = ZelvShelfGlides<(size_t) numBands>::Settings;

    // Keeps the filters' states; the next settings are taken at once, without a glide.
    void prepare (double sampleRate) noexcept { glides.prepare (sampleRate); }
    void setSettings (const Settings& settings) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;
    void reset() noexcept { lanes.reset(); }

private:
    // One register per channel: left bands in lanes 0 to 2, right bands in 4 to 6.
    static constexpr int rightLanes = (int) ZelvBiquadLanes::lanesPerRegister;
    static_assert (rightLanes == 4 && ZelvBiquadLanes::numRegisters == 2);

    void install (int band, double frequency, double q, float gain) noexcept;

    ZelvBiquadLanes lanes;
    ZelvShelfGlides<(size_t) numBands> glides;
};
