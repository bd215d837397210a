#pragma once

#include "engine/effects/ZelvStereoLine.h"

#include <atomic>

// The signal part of the flanger and the vibrato: a stereo line read through a delay that a
// slow sweep moves between 0 and the depth. The read signal, scaled by the wet gain, joins the
// signal scaled by the dry gain, and returns into the line scaled by the regeneration.
//
// The sweep's time is kept in double precision and wrapped at each period, so the sweep stays
// exact however long the effect runs.
//
// setSampleRate reallocates (message thread, never while a block is processed); requestClear
// may come from any thread and is carried out by the next processed block.
class ZelvSweptDelay
{
public:
    enum class Shape
    {
        raisedCosine,  // 1 - (cos (2 pi f t) + 1) / 2: 0 at t = 0, the full depth half a period later
        triangle       // rises linearly from 0 to the full depth in half a period and falls back
    };

    struct Settings
    {
        float depthSeconds = 0.001f;
        float frequency = 0.1f;
        float regeneration = 0.0f;  // 0..1
        float wetGain = 1.0f;
        float dryGain = 0.0f;
        Shape shape = Shape::raisedCosine;
    };

    // Blocks are processed in pieces of at most this many samples.
    static constexpr int maximumPiece = 4096;

    ZelvSweptDelay();

    void setSampleRate (double rate);

    void requestClear() { clearRequested.store (true, std::memory_order_release); }

    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

private:
    // The sweep (0 .. 1 of the depth) after so many of its cycles.
    static float sweepAt (double cycles, Shape shape) noexcept;
    void clearNow() noexcept;
    void processPiece (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    ZelvStereoLine line;
    double sampleRate = 44000.0;
    double sweepTime = 0.0;
    std::atomic<bool> clearRequested { false };
};
