// Reading standard MIDI files into tunes: the time unit and tempo, the track played, and the
// files refused with their reason.
#include "player/MidiTuneParser.h"

#include "LibraryFixtures.h"
#include "TuneFixtures.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

// The tempo is in microseconds per quarter note, so quarter notes a minute are 60000000 divided by
// it: 500000 gives 120, 250000 gives 240.
juce::MidiMessage tempoEvent (int microsecondsPerQuarter) { return juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter); }
juce::MidiMessage on (int key) { return juce::MidiMessage::noteOn (1, key, (juce::uint8) 100); }
juce::MidiMessage off (int key) { return juce::MidiMessage::noteOff (1, key); }

MidiTuneParser::Result parse (const juce::MemoryBlock& bytes)
{
    return MidiTuneParser::parse (bytes.getData(), bytes.getSize(), "tune");
}

// A melody of four quarter notes at 480 ticks per quarter note, after the given meta events.
juce::MemoryBlock melodyFile (const std::vector<juce::MidiMessage>& metaEvents)
{
    // Each note ends on the tick where the next begins. The last note-off, at tick 1920, fixes the
    // length that the timing test checks.
    auto track = zelvtest::sequence ({ { 0, on (69) }, { 480, off (69) }, { 480, on (71) }, { 960, off (71) },
                                       { 960, on (72) }, { 1440, off (72) }, { 1440, on (74) }, { 1920, off (74) } });
    // The second argument is an offset added to the message's own time, which is 0 here, so the
    // meta events share tick 0 with the first note-on.
    for (const auto& m : metaEvents)
        track.addEvent (m, 0.0);
    track.sort();
    return zelvtest::midiFileBytes (480, { track });
}

// The signature's denominator scales the time unit, and the tempo scales the other way. At 500000
// us per quarter note, 8 doubles the unit to 960 ticks and halves the tempo to 60, while 2 halves
// the unit to 240 ticks and doubles the tempo to 240. Without a tempo event the parser is held to
// 60, not to the 120 that the MIDI file standard assumes.
TEST (MidiTuneParserTiming, TheFirstTempoAndTimeSignatureSetTheUnitAndTheTempo)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> meta;
        double tempo, ticksPerUnit, secondsPerQuarter;
    };

    const auto sixEight = juce::MidiMessage::timeSignatureMetaEvent (6, 8);
    const auto threeTwo = juce::MidiMessage::timeSignatureMetaEvent (3, 2);
    const auto fourFour = juce::MidiMessage::timeSignatureMetaEvent (4, 4);

    const Case cases[] = {
        { "no tempo, no signature", {}, 60.0, 480.0, 1.0 },
        { "500000 us per quarter", { tempoEvent (500000) }, 120.0, 480.0, 0.5 },
        { "the same in 6/8", { tempoEvent (500000), sixEight }, 60.0, 960.0, 0.5 },
        { "the same in 3/2", { tempoEvent (500000), threeTwo }, 240.0, 240.0, 0.5 },
        { "the same in 4/4", { tempoEvent (500000), fourFour }, 120.0, 480.0, 0.5 },
        { "117.6 bpm", { tempoEvent (510204) }, 60.0 / 0.510204, 480.0, 0.510204 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = parse (melodyFile (c.meta));
        // The assertion stops the test here on a refusal, since the tune is dereferenced on the
        // next line.
        ASSERT_NE (result.tune, nullptr) << result.error;
        const auto& tune = *result.tune;
        EXPECT_TRUE (tune.isMidi());
        EXPECT_NEAR (tune.tempo, c.tempo, 1.0e-9);
        // Despite its name, quartersPerTick counts the scaled units: in the 6/8 case it is 1/960,
        // though a quarter note has 480 ticks.
        EXPECT_NEAR (1.0 / tune.quartersPerTick, c.ticksPerUnit, 1.0e-9);

        // Whatever the unit, a quarter note (480 ticks) lasts what the file says.
        EXPECT_NEAR (480.0 * tune.quartersPerTick * 60.0 / tune.tempo, c.secondsPerQuarter, 1.0e-9);
        // The length is in the same units, so one melody measures 4 units in 4/4, 2 in 6/8 and 8
        // in 3/2.
        EXPECT_NEAR (tune.length, 1920.0 * tune.quartersPerTick, 1.0e-9);
    }
}

TEST (MidiTuneParserTiming, OnlyTheEarliestTempoCountsAndAtEqualTimesTheLowerTrack)
{
    const auto melody = zelvtest::sequence ({ { 0, on (69) }, { 480, off (69) } });
    const auto late = zelvtest::sequence ({ { 10, tempoEvent (1000000) } });
    const auto early = zelvtest::sequence ({ { 0, tempoEvent (250000) }, { 960, tempoEvent (2000000) } });
    const auto alsoEarly = zelvtest::sequence ({ { 0, tempoEvent (500000) } });

    // The tempo at tick 0 of the second track beats the one at tick 10 of the first, so time is
    // compared before track order. The 2000000 at tick 960 has no effect.
    EXPECT_NEAR (parse (zelvtest::midiFileBytes (480, { late, early, melody })).tune->tempo, 240.0, 1.0e-9);
    // Both tempos stand at tick 0, so the first track's 500000 wins over 250000 and gives 120.
    EXPECT_NEAR (parse (zelvtest::midiFileBytes (480, { alsoEarly, early, melody })).tune->tempo, 120.0, 1.0e-9);
}

TEST (MidiTuneParserTracks, TheTrackWithTheMostEventsPlaysAndTheFirstOfEquals)
{
    const auto tempoTrack = zelvtest::sequence ({ { 0, tempoEvent (500000) } });
    const auto first = zelvtest::sequence ({ { 0, on (60) }, { 10, off (60) } });
    const auto second = zelvtest::sequence ({ { 0, on (62) }, { 10, off (62) } });
    const auto longer = zelvtest::sequence ({ { 0, on (64) }, { 10, off (64) }, { 20, on (65) }, { 30, off (65) } });

    // The first event has to be a note-on, whose second byte is the key, so the key tells which
    // track was chosen.
    const auto keyOfFirstNote = [] (const juce::MemoryBlock& bytes) { return (int) parse (bytes).tune->events.front().bytes[1]; };
    EXPECT_EQ (keyOfFirstNote (zelvtest::midiFileBytes (480, { tempoTrack, first, longer })), 64);
    // The tempo track comes first but holds fewer events, so the choice falls between two equal
    // tracks and the earlier one, with key 60, wins.
    EXPECT_EQ (keyOfFirstNote (zelvtest::midiFileBytes (480, { tempoTrack, first, second })), 60);
}

TEST (MidiTuneParserTracks, LongEventsAreNotSentButTheyCountInTheLength)
{
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50 };
    const auto track = zelvtest::sequence ({ { 0, on (69) }, { 480, off (69) },
                                             { 960, juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)) },
                                             { 960, juce::MidiMessage::textMetaEvent (1, "a long text of the tune") } });
    // The last note ends at tick 480, which alone would give a length of 5; the long events at
    // tick 960 extend it to 10.
    const auto result = parse (zelvtest::midiFileBytes (96, { track }));
    ASSERT_NE (result.tune, nullptr);

    for (const auto& e : result.tune->events)
        EXPECT_LE (e.size, TuneEvent::maxBytes);

    EXPECT_NEAR (result.tune->length, 10.0, 1.0e-9);   // 960 ticks at 96 per quarter note
    EXPECT_TRUE (result.tune->isPlayable());
}

TEST (MidiTuneParserTiming, SmpteTimePlaysInRealTime)
{
    // 25 frames per second of 40 ticks: 1000 ticks a second.
    const Bytes track { 0x00, 0x90, 0x45, 0x64, 0x87, 0x68, 0x80, 0x45, 0x00, 0x00, 0xff, 0x2f, 0x00 };
    // The high byte of the time format, 0xe7, is -25 as a signed byte and the low byte, 0x28, is
    // 40. In the track, 0x87 0x68 is a variable-length delta of 7 * 128 + 104 = 1000 ticks.
    const auto result = parse (zelvtest::rawMidiFile ((short) 0xe728, { track }));
    ASSERT_NE (result.tune, nullptr) << result.error;
    EXPECT_EQ (result.tune->tempo, 60.0);
    EXPECT_NEAR (result.tune->length, 1.0, 1.0e-9); // 1000 ticks: one second at 60 units a minute
}

TEST (MidiTuneParserRefusals, WhatCannotBePlayedIsRefusedWithItsReason)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* reason;
    };

    // One note of 0x60 = 96 ticks with no end-of-track event after it. The last check of this test
    // expects a track ending this way to parse, so the missing event is not what gets the cases
    // refused.
    const Bytes note { 0x00, 0x90, 0x45, 0x64, 0x60, 0x80, 0x45, 0x00 };
    const auto track = [&] (Bytes meta)
    {
        // The meta bytes go in front, so the faulty event is met at tick 0, before the note.
        meta.insert (meta.end(), note.begin(), note.end());
        return meta;
    };

    auto truncated = zelvtest::rawMidiFile (480, { note });
    truncated.setSize (truncated.getSize() - 3);

    // In the absurd signature the denominator is stored as a power of two, so 0xc8 asks for 2 to
    // the 200th. The SMPTE formats are 25 frames with 0 ticks each, and 0xe9, which is -23, with
    // 40.
    const Case cases[] = {
        { "text", zelvtest::textBytes ("& sharpf sharpc LA_4"), "not a standard MIDI file" },
        { "nothing", {}, "not a standard MIDI file" },
        { "cut short", truncated, "not a standard MIDI file" },
        { "zero time format", zelvtest::rawMidiFile (0, { note }), "time format is zero" },
        { "zero tempo", zelvtest::rawMidiFile (480, { track ({ 0x00, 0xff, 0x51, 0x03, 0x00, 0x00, 0x00 }) }), "tempo is zero" },
        { "short tempo", zelvtest::rawMidiFile (480, { track ({ 0x00, 0xff, 0x51, 0x02, 0x07, 0xa1 }) }), "tempo event is too short" },
        { "empty tempo", zelvtest::rawMidiFile (480, { track ({ 0x00, 0xff, 0x51, 0x00 }) }), "tempo event is too short" },
        { "short signature", zelvtest::rawMidiFile (480, { track ({ 0x00, 0xff, 0x58, 0x01, 0x04 }) }), "signature is too short" },
        { "absurd beat unit", zelvtest::rawMidiFile (480, { track ({ 0x00, 0xff, 0x58, 0x04, 0x04, 0xc8, 0x18, 0x08 }) }), "impossible beat unit" },
        { "no events", zelvtest::rawMidiFile (480, { {} }), "holds no events" },
        { "no tracks", zelvtest::rawMidiFile (480, {}), "holds no events" },
        { "SMPTE without ticks", zelvtest::rawMidiFile ((short) 0xe700, { note }), "known frame rate" },
        { "SMPTE at 23 frames", zelvtest::rawMidiFile ((short) 0xe928, { note }), "known frame rate" },
    };

    for (const auto& c : cases)
    {
        const auto result = parse (c.bytes);
        EXPECT_EQ (result.tune, nullptr) << c.what;
        // Only a fragment of the message is matched, so its wording may change around that
        // fragment.
        EXPECT_TRUE (result.error.contains (c.reason)) << c.what << ": " << result.error;
    }

    // A short tempo event after the first one is never read.
    const auto later = zelvtest::rawMidiFile (480, { track ({ 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x60, 0xff, 0x51, 0x01, 0x07 }) });
    // The first tempo is 0x07a120 = 500000; the one-byte tempo follows 96 ticks later.
    EXPECT_NE (parse (later).tune, nullptr);
}
}
