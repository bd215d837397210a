#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The settings of a row of shelves (frequency, Q and gain of each band) as a kernel follows
// them: a band whose gain changes glides to the new gain over glideSeconds, its coefficients
// recomputed once per block on the way; a band held still is computed once. The first settings
// after prepare, and any change of frequency or Q, are taken at once.
//
// Audio thread only, apart from prepare (while no block is processed).
template <size_t numBands>
class ZelvShelfGlides
{
public:
    static constexpr double glideSeconds = 0.02;

    struct Settings
    {
        std::array<double, numBands> frequencies {}, q {};
        std::array<float, numBands> gains {};
    };

    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        for (auto& gain : gains)
            gain.reset (rate, glideSeconds);
        started = false;
    }

    double getSampleRate() const noexcept { return sampleRate; }

    // install (band, frequency, q, gain) sets the band's filters.
    template <typename Install>
    void setSettings (const Settings& settings, Install&& install) noexcept
    {
        const bool placed = started && settings.frequencies == current.frequencies && settings.q == current.q;
        current = settings;

        for (size_t b = 0; b < numBands; ++b)
        {
            const float target = settings.gains[b];
            if (placed)
            {
                gains[b].setTargetValue (target);
                continue;
            }
            gains[b].setCurrentAndTargetValue (target);
            install ((int) b, settings.frequencies[b], settings.q[b], target);
        }
        started = true;
    }

    // Moves the gliding bands on by a block; the block is filtered at the gain its end reaches.
    template <typename Install>
    void advance (int numSamples, Install&& install) noexcept
    {
        for (size_t b = 0; b < numBands; ++b)
            if (gains[b].isSmoothing())
                install ((int) b, current.frequencies[b], current.q[b], gains[b].skip (numSamples));
    }

private:
    Settings current;
    std::array<juce::SmoothedValue<float>, numBands> gains;
    double sampleRate = 48000.0;
    bool started = false;
};
