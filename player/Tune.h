#pragma once

#include "player/TuneNoteList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A MIDI event of a tune as the player sends it: its time in ticks and its bytes. Events of more
// than maxBytes bytes (system exclusive, text meta events) are not kept: the render could not
// hand them on without the heap, and the MIDI mapper does nothing with them.
struct TuneEvent
{
    static constexpr int maxBytes = 8;

    double tick = 0.0;
    juce::uint8 size = 0;
    juce::uint8 bytes[maxBytes] {};
};

// A tune as read from its file, ready to be played: a BWW play list or a MIDI track.
//
// Threads: made whole on the message thread, then handed to the audio thread, which only reads
// it; blockEvents is the scratch buffer the audio thread fills with the events of each block
// (preallocated for every event of the track, so that filling it never allocates).
struct Tune
{
    enum class Kind { none, bww, midi };

    Kind kind = Kind::none;

    juce::String title;           // empty when the file gives none
    juce::StringArray comments;   // BWW header texts after the title

    // BWW: the tempo of the last "TuneTempo," line (hasTempo), the time factor of the time
    // signatures. MIDI: the tempo of the file, per position unit (always given).
    bool hasTempo = false;
    double tempo = 60.0;
    double timeFactor = 1.0;

    std::vector<TuneEntry> entries;   // BWW play list, repeats unfolded

    std::vector<TuneEvent> events;    // MIDI track, in time order
    double quartersPerTick = 1.0;     // position units per tick

    // BWW: beats of the melody; MIDI: position units up to the last event of the track.
    double length = 0.0;

    mutable juce::MidiBuffer blockEvents;

    bool isMidi() const noexcept { return kind == Kind::midi; }
    bool isBww() const noexcept { return kind == Kind::bww; }
    bool isPlayable() const noexcept { return isMidi() ? ! events.empty() : isBww() && ! entries.empty(); }

    // Makes room in blockEvents for every event of the track at once (a seek sends them all).
    void reserveBlockEvents()
    {
        size_t bytes = 0;
        for (const auto& e : events)
            bytes += sizeof (juce::int32) + sizeof (juce::uint16) + e.size;
        blockEvents.ensureSize (bytes + 64);
    }
};
