#pragma once

#include "player/Tune.h"
#include "player/TuneNoteChanges.h"

#include <array>

// The play cursor over one tune, stepped block by block: for a BWW tune the chanter note of the
// moment, for a MIDI tune the events that fall into the block. Knows no parameter: the tempo,
// the gracenote unit and the transposition come with each step.
//
// Timing. BWW time is counted in beats (quarter notes) and advances by tempo / 60 × the tune's
// time factor per second; a gracenote of k units lasts graceUnit × time factor × k beats, taken
// from the melody notes after it (a note too short to pay for it lasts nothing and passes the
// rest on). MIDI time is counted in ticks and advances by tempo / 60 / quartersPerTick per second.
// The positions are kept exactly here; what is shown is rounded from them.
//
// Threads: owned by the audio thread, which alone calls it. No allocation, no lock.
class TuneSequencer
{
public:
    // Starts over on the tune (null: nothing to play).
    void start (const Tune* tune, double graceUnit) noexcept;
    // Back to the start of the same tune.
    void rewind (double graceUnit) noexcept;

    const Tune* getTune() const noexcept { return tune; }

    //==============================================================================
    // BWW. True once the cursor has passed the last entry.
    bool isPastEnd() const noexcept;

    // Moves by the beats; false when the last entry ends inside them (the cursor is then past the end).
    // With starts given, each note entered on the way is added to it at the beat it begins
    // (counted from the start of the move), moved by the transposition; the end of the last
    // entry adds -1.
    bool advance (double beats, double graceUnit, TuneNoteChanges* starts = nullptr, int transposition = 0) noexcept;
    // Starts over and moves straight to the position (the entries passed are never sounded).
    bool seek (double beats, double graceUnit) noexcept;

    // The note sounding at the cursor, moved by the transposition; -1 for a rest, past the end,
    // or a note moved outside 0..127.
    int currentNote (int transposition) const noexcept;

    // Beats per second at the tempo, and the seconds a number of beats last.
    double beatsPerSecond (double tempo) const noexcept;
    double secondsOf (double position, double tempo) const noexcept;

    int getEntryIndex() const noexcept { return entryIndex; }

    //==============================================================================
    // MIDI. Fills the tune's block buffer with the events before the clock's time plus the
    // block, at their sample offsets (clamped into the block); note keys are moved by the
    // transposition (keys moved outside 0..127 are dropped, and a note-off follows the key its
    // note-on was sent with). The clock then moves on by the block.
    void fillBlock (int numSamples, double sampleRate, double tempo, int transposition) noexcept;
    // Moves the clock to the position (units) and sends from the first event again.
    void seekMidi (double position) noexcept;
    bool allEventsSent() const noexcept;
    int getEventIndex() const noexcept { return eventIndex; }

    //==============================================================================
    // The exact position: beats (BWW) or position units (MIDI), and seconds played.
    double position = 0.0;
    double seconds = 0.0;

private:
    void enterEntry (double graceUnit) noexcept;
    int keyOnCourse (int channel, int key, bool noteOn, int transposition) noexcept;
    void forgetHeldKeys() noexcept;

    const Tune* tune = nullptr;

    // BWW cursor.
    int entryIndex = 0;
    double entryElapsed = 0.0, entryLength = 0.0, graceCarry = 0.0;

    // MIDI cursor, and the key each channel's note-ons went out with (-1 none, -2 dropped).
    int eventIndex = 0;
    double tickTime = 0.0;
    std::array<std::array<juce::int8, 128>, 16> sentKeys {};
};
