#pragma once

#include "engine/effects/ZelvGlide.h"
#include "engine/effects/ZelvStereoLine.h"
#include "platform/ZelvRelaxed.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The signal part of the delay: a stereo line of five seconds read at a fixed delay, whose
// echo is added to the signal and, with feedback, to the line itself. A change of the mix
// glides over glideSeconds.
//
// setSampleRate reallocates (message thread, never while a block is processed); setDelaySeconds
// may run on any thread. requestClear may come from any thread: the lines are zeroed by the
// next processed block, so the render never reads a line while another thread clears it.
class ZelvEchoLine
{
public:
    static constexpr double maximumSeconds = 5.0;
    // Blocks are processed in pieces of at most this many samples.
    static constexpr int maximumPiece = 4096;
    static constexpr double glideSeconds = 0.02;

    ZelvEchoLine();

    void setSampleRate (double rate);

    // Delays beyond the five seconds of the line are clamped to them.
    void setDelaySeconds (double seconds);
    int getDelaySamples() const { return delay.load (std::memory_order_relaxed); }
    float getFraction() const { return fraction.load (std::memory_order_relaxed); }
    int getMaximumDelaySamples() const;

    void requestClear() { clearRequested.store (true, std::memory_order_release); }

    // Adds the echo (at mixPercent) to both channels, and into the line when feedback is on.
    void process (float* left, float* right, int numSamples, float mixPercent, bool feedback) noexcept;

private:
    // wide: the AVX2 form (ZelvSimd, asked once per block).
    void processPiece (float* left, float* right, int numSamples, bool feedback, bool wide) noexcept;
    // Both channels' echoes of a piece, in runs that do not wrap, samples[c] the channel's samples.
    void echoRuns (float* const* samples, int numSamples, int read, int write, int length, float weight, bool feedback,
                   bool wide) noexcept;
    void prefetchNext (int read, int write, int numSamples) noexcept;
    // The mix of the piece's first numSamples samples into mixes.
    void fillMixes (int numSamples) noexcept;

    ZelvStereoLine line;
    ZelvRelaxed<double> sampleRate { 44000.0 };  // these two are read by setDelaySeconds on any thread
    ZelvRelaxed<int> maximumDelay { 0 };
    std::atomic<double> seconds { 1.0 };
    std::atomic<int> delay { 0 };
    std::atomic<float> fraction { 0.0f };
    std::atomic<bool> clearRequested { false };

    // Audio thread only.
    ZelvGlide mix;
    std::array<float, maximumPiece> mixes {};
    // Whether mixes holds heldMix all through.
    bool mixesHeld = false;
    float heldMix = 0.0f;
};
