#pragma once

#include <array>
#include <atomic>

// A stereo Schroeder-Moorer reverb: per channel eight parallel damped comb filters feeding four
// allpass filters in series. Every line lives inside the object (about 100 KB), so processing
// and construction allocate nothing beyond the object itself.
//
// The settings are written on the message thread and read once per block by the audio thread.
class ExtReverb
{
public:
    static constexpr int numCombs = 8;
    static constexpr int numAllpasses = 4;
    static constexpr int stereoSpread = 23;
    static constexpr std::array<int, numCombs> combLengths { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr std::array<int, numAllpasses> allpassLengths { 556, 441, 341, 225 };
    static constexpr int storageSize = 25450;

    ExtReverb();

    // Each setter also recomputes the derived gains (update).
    void setRoomSize (float value);  // comb feedback: value × 0.28 + 0.7
    void setDamp (float value);      // damping: value × 0.4
    void setWet (float value);
    void setDry (float value);
    void setWidth (float value);
    void setMode (float value);      // 0.5 or more freezes the tail

    float getDamp() const { return damp.load (std::memory_order_relaxed); }
    float getWet() const { return wet.load (std::memory_order_relaxed); }
    float getDry() const { return dry.load (std::memory_order_relaxed); }
    float getWidth() const { return width.load (std::memory_order_relaxed); }
    float getWetGain1() const { return wetGain1.load (std::memory_order_relaxed); }
    float getWetGain2() const { return wetGain2.load (std::memory_order_relaxed); }
    float getCombFeedback() const { return effectiveFeedback.load (std::memory_order_relaxed); }

    // Reverberates numSamples of the two inputs into the two outputs (which may be the inputs).
    void processReplace (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                         int numSamples) noexcept;

    // Clears every line, unless the model is frozen.
    void mute() noexcept;

private:
    struct Comb
    {
        float store = 0.0f;
        float* line = nullptr;
        int length = 0;
        int position = 0;
    };

    struct Allpass
    {
        float feedback = 0.5f;
        float* line = nullptr;
        int length = 0;
        int position = 0;
    };

    void store (std::atomic<float>& setting, float value);
    void update();
    bool isFrozen() const { return mode.load (std::memory_order_relaxed) >= 0.5f; }

    std::atomic<float> inputGain { 0.0f }, roomSize { 0.0f }, effectiveFeedback { 0.0f }, damp { 0.0f },
        effectiveDamp { 0.0f }, wet { 0.0f }, wetGain1 { 0.0f }, wetGain2 { 0.0f }, dry { 0.0f },
        width { 0.0f }, mode { 0.0f };

    std::array<Comb, numCombs> combsLeft, combsRight;
    std::array<Allpass, numAllpasses> allpassesLeft, allpassesRight;
    std::array<float, storageSize> storage {};
};
