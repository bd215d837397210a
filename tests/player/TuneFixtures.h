#pragma once

#include "engine/ZelvSource.h"
#include "player/BWWTuneParser.h"
#include "player/Tune.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Small tunes written in the tests, and play lists written as text to compare them with tables:
// melody notes as "LA=1" (note and beats), rests as "R=2", gracenotes in lower case with their
// units when not one, as "hg" or "e(4)"; sharpened notes as "C#", "F#".
namespace zelvtest
{
inline std::unique_ptr<Tune> bww (const std::string& text, std::vector<std::string>* untaken = nullptr)
{
    return BWWTuneParser::parse (text.data(), text.size(), untaken);
}

inline std::string noteName (int note)
{
    switch (note)
    {
        case 67: return "LG";
        case 68: return "LG#";
        case 69: return "LA";
        case 70: return "LA#";
        case 71: return "B";
        case 72: return "C";
        case 73: return "C#";
        case 74: return "D";
        case 76: return "E";
        case 77: return "F";
        case 78: return "F#";
        case 79: return "HG";
        case 80: return "HG#";
        case 81: return "HA";
        case -1: return "R";
        default: return std::to_string (note);
    }
}

inline std::string number (double x)
{
    return juce::String (x, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".").toStdString();
}

inline std::string describe (const std::vector<TuneEntry>& entries)
{
    std::string text;

    for (const auto& e : entries)
    {
        if (! text.empty())
            text += ' ';

        if (e.grace)
        {
            text += juce::String (noteName (e.note)).toLowerCase().toStdString();
            if (e.graceUnits() != 1.0)
            {
                text += '(';
                text += number (e.graceUnits());
                text += ')';
            }
        }
        else
        {
            text += noteName (e.note) + "=" + number (e.duration);
        }
    }

    return text;
}

inline std::string describe (const std::string& bwwText)
{
    return describe (bww (bwwText)->entries);
}

// A table of BWW texts and the play lists they give.
struct EntriesCase
{
    const char* text;
    const char* entries;
};

inline void expectEntries (std::initializer_list<EntriesCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (describe (c.text), c.entries) << c.text;
}

// A standard MIDI file of one track per sequence, written by JUCE's own writer.
inline juce::MemoryBlock midiFileBytes (int ticksPerQuarterNote, const std::vector<juce::MidiMessageSequence>& tracks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    for (const auto& track : tracks)
        file.addTrack (track);

    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

inline juce::MidiMessageSequence sequence (std::initializer_list<std::pair<double, juce::MidiMessage>> events)
{
    juce::MidiMessageSequence s;
    for (const auto& [tick, message] : events)
        s.addEvent (message, tick);
    s.updateMatchedPairs();
    return s;
}

// The bytes of a file written by hand: "MThd" with the given time format, then the tracks'
// bodies as they are (each framed as an "MTrk" chunk of its own length).
inline juce::MemoryBlock rawMidiFile (int timeFormat, const std::vector<std::vector<juce::uint8>>& tracks)
{
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian (1);
    out.writeShortBigEndian ((short) tracks.size());
    out.writeShortBigEndian ((short) timeFormat);

    for (const auto& body : tracks)
    {
        out.write ("MTrk", 4);
        out.writeIntBigEndian ((int) body.size());
        out.write (body.data(), body.size());
    }

    return out.getMemoryBlock();
}

// Renders blocks through the engine, with the played MIDI given to the first one; the output of
// all the blocks, one after the other.
inline juce::AudioBuffer<float> renderBlocks (ZelvSource& engine, int blocks, int blockSize,
                                              std::initializer_list<juce::MidiMessage> firstBlockEvents = {})
{
    juce::AudioBuffer<float> all (2, blocks * blockSize), out (2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (const auto& e : firstBlockEvents)
                midi.addEvent (e, 0);
        out.clear();
        engine.processBlock (out, midi);
        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * blockSize, out, c, 0, blockSize);
    }
    return all;
}

// The chanter note a MIDI chanter's key plays through the mapper, the key then let go.
inline int playedLive (ZelvSource& engine, int key, int blockSize)
{
    renderBlocks (engine, 1, blockSize, { juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) });
    const auto note = engine.getCurrentNote();
    renderBlocks (engine, 1, blockSize, { juce::MidiMessage::noteOff (1, key) });
    renderBlocks (engine, 20, blockSize);
    return note;
}
}
