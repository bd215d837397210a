#pragma once

#include <array>
#include <cstddef>
#include <vector>

// One entry of a BWW play list: a melody note, a rest or a gracenote, in playing order.
struct TuneEntry
{
    int note = -1;          // MIDI note, -1 for a rest
    double duration = 0.0;  // beats (quarter notes) for melody notes and rests, minus the unit count for gracenotes
    bool grace = false;

    double graceUnits() const noexcept { return grace && duration < 0.0 ? -duration : 0.0; }
    bool isMelody() const noexcept { return ! grace; }
};

// The play list a BWW tune is read into, with the accidentals in force while it is read.
// Every entry is added through addNote, which moves the note by the accidental of its degree.
// Lengths stay finite: no entry lasts more than maxBeats beats or units.
class TuneNoteList
{
public:
    static constexpr double maxBeats = 10000.0;

    // The pipe notes of the format.
    static constexpr int LG = 67, LA = 69, B = 71, C = 72, D = 74, E = 76, F = 77, HG = 79, HA = 81;

    enum Degree { degreeC, degreeD, degreeE, degreeF, degreeG, degreeA, degreeB, numDegrees };

    // Appends the entry (before the current last entry with beforeLast; appended to an empty list).
    void addNote (int note, double duration, bool grace, bool beforeLast = false);

    void setAccidental (Degree degree, int semitones) noexcept { accidentals[(std::size_t) degree] = semitones; }
    void clearAccidentals() noexcept { accidentals.fill (0); }
    int withAccidental (int note) const noexcept;

    // The degree a pipe note takes its accidental from, or -1 for any other value (rests included).
    static int degreeOf (int note) noexcept;

    // Keeps a length within 0..maxBeats in size (NaN becomes 0), with its sign.
    static double limited (double duration) noexcept;

    std::vector<TuneEntry>& entries() noexcept { return list; }
    const std::vector<TuneEntry>& entries() const noexcept { return list; }
    bool isEmpty() const noexcept { return list.empty(); }
    int size() const noexcept { return (int) list.size(); }
    TuneEntry* last() noexcept { return list.empty() ? nullptr : &list.back(); }
    TuneEntry* lastMelody() noexcept;

    // The sum of the melody notes' and rests' lengths, in beats.
    double melodyLength() const noexcept;

private:
    std::vector<TuneEntry> list;
    std::array<int, numDegrees> accidentals {};
};
