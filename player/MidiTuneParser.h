#pragma once

#include "player/Tune.h"

#include <memory>

// Reads a standard MIDI file into a Tune through juce::MidiFile: the track with the most events
// (the first of equals), the time unit from the file's time format and first time signature, and
// the tempo from its first tempo event. A quarter note lasts one position unit, or c / 4 of one
// under a first time signature with the denominator c; the tempo is given per position unit, so
// that the tune plays at the file's own speed. A file with SMPTE time plays in real time: one
// position unit is a second, at the tempo 60.
//
// Refused, with the reason: what is not a standard MIDI file (or is cut short), a zero time
// format, a first tempo of zero or too short to read, a first time signature too short to read or
// with a beat unit beyond 1/64, a file without any event. Meta events are read only as far as
// their data goes. Pure and reentrant: any thread.
class MidiTuneParser
{
public:
    struct Result
    {
        std::unique_ptr<Tune> tune;   // null when refused
        juce::String error;           // why it was refused
    };

    static Result parse (const void* data, size_t size, const juce::String& title);

    // The largest exponent of a time signature's denominator taken (2^6 = 64).
    static constexpr int maxDenominatorExponent = 6;
};
