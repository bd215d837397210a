#pragma once

#include "engine/effects/ZelvGenericEffect.h"
#include "engine/effects/ZelvHumanizeFactors.h"

// Imitates a player's unsteadiness: two slowly drifting factors, for the chanter's pitch and
// loudness, made of three sines. It processes no audio; the engine applies the factors.
class ZelvHumanize : public ZelvGenericEffect
{
public:
    // engineFactors: the engine's copy of the two factors, which this effect keeps up to date.
    ZelvHumanize (ZelvAbstractParameterManager& registry, ZelvHumanizeFactors& engineFactors);
    ~ZelvHumanize() override;

    void parameterChanged (ZelvParameter* parameter) override;
    // Leaves the buffers untouched; advances the drift by the block's duration.
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double rate) override;
    void readXml (const juce::XmlElement& element, int version) override;
    void writeXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

    double getPitchFactor() const { return own.pitch.load (std::memory_order_relaxed); }
    float getVolumeFactor() const { return own.volume.load (std::memory_order_relaxed); }
    double getTime() const { return time; }

private:
    void applyPreset();
    void restart() { restartRequested.store (true, std::memory_order_release); }
    void returnToUnity();

    // The sum of the drift's three sines at the running time. Each is worked out with the library's
    // sine every resyncBlocks blocks and whenever the time jumps or the block's step or the rate
    // changes; in between it is turned on by its step's angle (a rotation in double, which stays
    // within a few units in the last place of the library's values).
    struct Sines
    {
        static constexpr int numSines = 3, resyncBlocks = 256;
        double at (double time, double step, double rate) noexcept;

        double sine[numSines] {}, cosine[numSines] {}, stepSine[numSines] {}, stepCosine[numSines] {};
        double lastTime = -1.0, lastStep = 0.0, lastRate = 0.0;
        int sinceResync = 0;
    };

    double time = 0.0;
    Sines sines;
    std::atomic<bool> restartRequested { false };
    ZelvHumanizeFactors own;
    ZelvDoubleParameter* const TONE;
    ZelvDoubleParameter* const VOLUME;
    ZelvDoubleParameter* const RATE;
    ZelvBoolParameter* const ON;
    ZelvStringEnumParameter* const LIST;
    ZelvHumanizeFactors& engine;
};
