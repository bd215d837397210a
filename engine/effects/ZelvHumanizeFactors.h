#pragma once

#include <atomic>

// The two factors the engine applies to the chanter: its pitch and its loudness, written by the
// humanize effect (audio thread while it runs, message thread when it is switched off) and read
// by the render. Both are 1 while humanize is off.
struct ZelvHumanizeFactors
{
    std::atomic<double> pitch { 1.0 };
    std::atomic<float> volume { 1.0f };

    void reset()
    {
        pitch.store (1.0, std::memory_order_relaxed);
        volume.store (1.0f, std::memory_order_relaxed);
    }
};
