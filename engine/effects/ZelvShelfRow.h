#pragma once

#include "engine/effects/ZelvBiquadLanes.h"
#include "engine/effects/ZelvGlide.h"

#include <algorithm>
#include <array>

// A row of high shelves in the lanes of one ZelvBiquadLanes, as the equaliser and the spreader
// use them. Each band sits on one or two lanes, its filter there possibly negated, and follows its
// settings (frequency, Q and gain): a gain that changes glides over glideSeconds, the band's
// coefficients recomputed once per block on the way, at the gain the block's end reaches; a band
// held still is computed once. The first settings after prepare, and any change of frequency or
// Q, are taken at once.
//
// Audio thread only, apart from prepare (while no block is processed); setSettings must have run
// once before lanesForBlock.
template <size_t numBands>
class ZelvShelfRow
{
public:
    static constexpr double glideSeconds = 0.02;

    struct Settings
    {
        std::array<double, numBands> frequencies {}, q {};
        std::array<float, numBands> gains {};

        // From any three indexable rows of values (the effects keep theirs as atomics).
        template <typename Frequencies, typename Qs, typename Gains>
        static Settings of (const Frequencies& f, const Qs& q, const Gains& g)
        {
            Settings s;
            for (size_t b = 0; b < numBands; ++b)
            {
                s.frequencies[b] = f[b];
                s.q[b] = q[b];
                s.gains[b] = (float) g[b];
            }
            return s;
        }
    };

    // A band's place: its lane, a second lane with the same filter (or -1), and the sign of both.
    struct Place
    {
        int lane, secondLane;
        float sign;
    };

    explicit ZelvShelfRow (const std::array<Place, numBands>& bandPlaces) : places (bandPlaces) {}

    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        for (auto& gain : gains)
            gain.reset (rate, glideSeconds);
        placed = false;
        gliding = false;
    }

    void setSettings (const Settings& settings) noexcept
    {
        const bool moving = placed && settings.frequencies == current.frequencies && settings.q == current.q;
        if (moving && settings.gains == current.gains)
            return;  // the same settings as the last block's: every band already follows them

        current = settings;
        for (size_t b = 0; b < numBands; ++b)
        {
            if (! moving)
                gains[b].reset (sampleRate, glideSeconds);
            gains[b].follow (settings.gains[b]);
            if (! moving)
                install (b, settings.gains[b]);
        }
        placed = true;
        gliding = anyGliding();
    }

    void reset() noexcept { lanes.reset(); }

    // Moves the gliding bands on by a block of numSamples and gives the lanes to filter it with.
    // A decaying shelf may pass through denormal values within a block (its state is only flushed
    // at the end of one): the caller runs the lanes under ZelvNoDenormals.
    ZelvBiquadLanes& lanesForBlock (int numSamples) noexcept
    {
        if (! gliding)
            return lanes;

        for (size_t b = 0; b < numBands; ++b)
            if (gains[b].isGliding())
                install (b, gains[b].skip (numSamples));
        gliding = anyGliding();
        return lanes;
    }

private:
    bool anyGliding() const noexcept
    {
        return std::any_of (gains.begin(), gains.end(), [] (const ZelvGlide& g) { return g.isGliding(); });
    }

    void install (size_t band, float gain) noexcept
    {
        const auto& place = places[band];
        lanes.setHighShelf (place.lane, sampleRate, current.frequencies[band], current.q[band], gain, place.sign);
        if (place.secondLane >= 0)
            lanes.copyLane (place.lane, place.secondLane);
    }

    const std::array<Place, numBands> places;
    ZelvBiquadLanes lanes;
    Settings current;
    std::array<ZelvGlide, numBands> gains;
    double sampleRate = 48000.0;
    bool placed = false;
    bool gliding = false;  // whether any band's gain glides
};
