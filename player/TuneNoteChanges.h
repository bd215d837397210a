#pragma once

#include <array>
#include <cmath>

// The notes a BWW tune plays within one audio block, each with the sample of the block it starts
// on, in time order: the note sounding at the block's start comes first, at sample 0. A note is
// a pipe note, or -1 for none (a rest, a stop, the end of the tune).
//
// Fixed storage, filled and read by the audio thread. Notes that start on the same sample leave
// the last of them (an entry that lasts nothing is never heard); a block that holds more notes
// than there is room for keeps its first ones and the note sounding at its end.
struct TuneNoteChanges
{
    struct Change
    {
        int sample = 0;
        int note = -1;
    };

    static constexpr int capacity = 64;

    // Starts a block of numSamples samples, in which a beat lasts samplesPerBeat samples.
    void startBlock (int numSamples, double samplesPerBeat) noexcept
    {
        count = 0;
        blockSamples = numSamples;
        beatSamples = samplesPerBeat;
    }

    void clear() noexcept { startBlock (0, 0.0); }

    // A note starting on a sample of the block; one at or past the block's end belongs to the next.
    void add (int sample, int note) noexcept
    {
        if (sample < 0 || sample >= blockSamples)
            return;

        if (count > 0 && (changes[(size_t) count - 1].sample >= sample || count == capacity))
            changes[(size_t) count - 1] = { count == capacity ? sample : changes[(size_t) count - 1].sample, note };
        else
            changes[(size_t) count++] = { sample, note };
    }

    // A note starting the given beats after the block's start: on the first sample at or after
    // that moment.
    void addAtBeat (double beats, int note) noexcept
    {
        const auto exact = beats * beatSamples;

        if (std::isfinite (exact) && exact < (double) blockSamples)
            add ((int) std::ceil (exact - 1.0e-6), note);
    }

    int size() const noexcept { return count; }
    const Change& operator[] (int index) const noexcept { return changes[(size_t) index]; }

private:
    std::array<Change, capacity> changes {};
    int count = 0;
    int blockSamples = 0;
    double beatSamples = 0.0;
};
