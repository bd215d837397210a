// The play cursor: when each BWW note sounds (gracenotes taking their time from the melody, time
// signatures, blocks passing several notes, seeks) and which MIDI events a block sends where.
#include "player/TuneSequencer.h"

#include "player/MidiTuneParser.h"

#include "TuneFixtures.h"

#include <gtest/gtest.h>

namespace
{
// A gracenote unit of 4 / 90, about 0.0444 beat, handed to each start, advance and seek below, so
// the expected times are worked out from the same number the sequencer gets.
constexpr double articulation = 90.0, graceUnit = 4.0 / articulation;

// The notes of a BWW tune stepped in 1 ms blocks at the tempo: each change with its time.
std::vector<std::pair<int, double>> noteChanges (const Tune& tune, double tempo, double stepSeconds = 0.001)
{
    TuneSequencer sequencer;
    sequencer.start (&tune, graceUnit);
    // The note sounding at time 0 is recorded before any step, so the list is never empty and
    // changes.back() in the loop is valid.
    std::vector<std::pair<int, double>> changes { { sequencer.currentNote (0), 0.0 } };

    // A change is timed at the end of the step that reveals it, so it reads up to one step late.
    // Two neighbouring entries of the same note merge into one change, and the end of the tune is
    // not recorded, since advance then returns false and ends the loop. The rate is asked for
    // again at each step.
    for (int step = 1; sequencer.advance (sequencer.beatsPerSecond (tempo) * stepSeconds, graceUnit); ++step)
        if (const auto note = sequencer.currentNote (0); note != changes.back().first)
            changes.push_back ({ note, step * stepSeconds });

    return changes;
}

// Checks a tune's changes against pairs of note and start in seconds, where -1 stands for a rest.
void expectChanges (const char* text, double tempo, std::vector<std::pair<int, double>> expected)
{
    const auto tune = zelvtest::bww (text);
    const auto changes = noteChanges (*tune, tempo);
    // Stops this call before the loop could index past a shorter list. It returns from the helper
    // only, so a test's later calls still run.
    ASSERT_EQ (changes.size(), expected.size()) << text;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (changes[i].first, expected[i].first) << text << ", change " << i;
        // One step of 1 ms plus a little for rounding: a note due at 0.0444 s is first seen at
        // step 45, 0.045 s.
        EXPECT_NEAR (changes[i].second, expected[i].second, 0.0011) << text << ", change " << i;
    }
}

TEST (TuneSequencerBWW, GracenotesTakeTheirTimeFromTheMelodyNoteAfterThem)
{
    const auto unitSeconds = 240.0 / (articulation * 60.0); // 44 ms at tempo 60

    // A quarter lasts one beat, so at tempo 60 B starts at 1 s and C half a second later. The end
    // of C is not listed.
    expectChanges ("LA_4 B_8 C_2", 60.0, { { 69, 0.0 }, { 71, 1.0 }, { 72, 1.5 } });
    expectChanges ("LA_4 B_8 C_2", 120.0, { { 69, 0.0 }, { 71, 0.5 }, { 72, 0.75 } });
    // The gracenote starts on the beat and LA waits for it, but B still comes at 1.0: LA is cut to
    // about 0.956 s and the bar does not grow.
    expectChanges ("gg LA_4 B_4", 60.0, { { 79, 0.0 }, { 69, unitSeconds }, { 71, 1.0 } });
    // The echo holds for two units, so B sounds about 0.089 s after its beat.
    expectChanges ("LA_4 echohg B_4", 60.0, { { 69, 0.0 }, { 79, 1.0 }, { 71, 1.0 + 2 * unitSeconds } });
    expectChanges ("LA_4 REST_4 B_4", 60.0, { { 69, 0.0 }, { -1, 1.0 }, { 71, 2.0 } });

    // Three units before a note of 0.125 beat: the note lasts nothing, the next pays the rest.
    expectChanges ("gg dg eg LA_32 B_4", 60.0,
                   { { 79, 0.0 }, { 74, unitSeconds }, { 76, 2 * unitSeconds }, { 71, 3 * unitSeconds } });
}

TEST (TuneSequencerBWW, EighthsPlayTwiceAsFastButGracenotesKeepTheirSeconds)
{
    const auto unitSeconds = 240.0 / (articulation * 60.0);
    // In 6/8 the quarter takes 0.5 s and the eighth 0.25 s at tempo 60, yet the gracenote still
    // holds for 0.044 s.
    expectChanges ("& 6_8 LA_4 B_8 gg C_4", 60.0, { { 69, 0.0 }, { 71, 0.5 }, { 79, 0.75 }, { 72, 0.75 + unitSeconds } });
    // In 2/2 the quarter stretches the other way, to 2 s.
    expectChanges ("& 2_2 LA_4 B_4", 60.0, { { 69, 0.0 }, { 71, 2.0 } });
}

TEST (TuneSequencerBWW, ABlockPassingSeveralNotesGivesTheOneSoundingAtItsEnd)
{
    const auto tune = zelvtest::bww ("LA_16 B_16 C_16 gg D_4 E_4");
    TuneSequencer sequencer;
    sequencer.start (tune.get(), graceUnit);

    // The three sixteenths fill 0.75 beat and the gracenote ends at 0.794, so at 0.8 D has begun.
    ASSERT_TRUE (sequencer.advance (0.8, graceUnit));
    EXPECT_EQ (sequencer.currentNote (0), 74) << "the gracenote of 0.044 beat lies wholly inside the block";

    // Exactly to the end of a note: the next one sounds.
    sequencer.start (tune.get(), graceUnit);
    // LA and B last 0.25 beat each, so 0.5 is both the end of B and the start of C: an entry
    // covers its start but not its end.
    ASSERT_TRUE (sequencer.advance (0.5, graceUnit));
    EXPECT_EQ (sequencer.currentNote (0), 72);

    // The tune is 2.75 beats long, and a step far beyond that must stop cleanly.
    EXPECT_FALSE (sequencer.advance (100.0, graceUnit)) << "the last note ends inside the block";
    EXPECT_TRUE (sequencer.isPastEnd());
    EXPECT_EQ (sequencer.currentNote (0), -1);
}

// A block's notes come with the samples they start on: at one beat a second and 48 kHz, a
// beat is 48000 samples and a gracenote unit 2133.3 samples. An entry that lasts nothing is
// never heard, and the end of the tune leaves no note from its sample on.
TEST (TuneSequencerBWW, TheNotesOfABlockComeWithTheSamplesTheyStartOn)
{
    const auto tune = zelvtest::bww ("gg LA_4 B_8 gg dg eg C_32 D_4");
    TuneSequencer sequencer;
    sequencer.start (tune.get(), graceUnit);

    // Renders one block and returns its changes. The tune runs at one beat a second, so samples /
    // 48000 serves as beats as well as seconds.
    const auto play = [&] (int samples, bool stillPlaying)
    {
        TuneNoteChanges changes;
        changes.startBlock (samples, 48000.0);
        // The note held over from the block before goes in at sample 0; advance then adds only the
        // ones that start inside the block.
        changes.add (0, sequencer.currentNote (0));
        EXPECT_EQ (sequencer.advance (samples / 48000.0, graceUnit, &changes, 0), stillPlaying);

        std::vector<std::pair<int, int>> notes;
        for (int i = 0; i < changes.size(); ++i)
            notes.push_back ({ changes[i].sample, changes[i].note });
        return notes;
    };

    // Starts between two samples round up: 2133.3 gives 2134 and 76266.7 gives 76267. C_32 lasts
    // 0.125 beat, less than its three units of 0.133, so D takes its place at 78400.
    EXPECT_EQ (play (96000, true), (std::vector<std::pair<int, int>> {
        { 0, 79 }, { 2134, 69 }, { 48000, 71 }, { 72000, 79 }, { 74134, 74 }, { 76267, 76 }, { 78400, 74 } }));
    // D starts late but keeps its end: 1 + 0.5 + 0.125 + 1 = 2.625 beats, sample 126000, which is
    // 30000 into the second block.
    EXPECT_EQ (play (96000, false), (std::vector<std::pair<int, int>> { { 0, 74 }, { 30000, -1 } }));
}

TEST (TuneSequencerBWW, ASeekLandsOnTheNoteThatStartsThere)
{
    std::string text;
    // Twenty quarters without gracenotes make entry n start at beat n, and the tune ends at beat
    // 20.
    for (int i = 0; i < 20; ++i)
        text += (i % 2 == 0 ? " LA_4" : " B_4");
    const auto tune = zelvtest::bww (text);

    TuneSequencer sequencer;
    sequencer.start (tune.get(), graceUnit);
    ASSERT_TRUE (sequencer.seek (10.0, graceUnit));
    // Beat 10 ends entry 9 and starts entry 10; the later one wins.
    EXPECT_EQ (sequencer.getEntryIndex(), 10);
    EXPECT_EQ (sequencer.position, 10.0);
    ASSERT_TRUE (sequencer.seek (10.5, graceUnit));
    EXPECT_EQ (sequencer.getEntryIndex(), 10);
    // Seeks may go backwards as well.
    ASSERT_TRUE (sequencer.seek (0.0, graceUnit));
    EXPECT_EQ (sequencer.getEntryIndex(), 0);
    EXPECT_FALSE (sequencer.seek (25.0, graceUnit));
}

TEST (TuneSequencerBWW, TheTranspositionMovesNotesButNotRests)
{
    const auto tune = zelvtest::bww ("LA_4 REST_4 HA_4");
    TuneSequencer sequencer;
    sequencer.start (tune.get(), graceUnit);

    // 69 + 58 = 127 is the highest key; one more, or a sum below 0, gives no note.
    const std::pair<int, int> cases[] = { { 0, 69 }, { 2, 71 }, { -2, 67 }, { 58, 127 }, { 59, -1 }, { -70, -1 } };
    for (auto [transposition, note] : cases)
        EXPECT_EQ (sequencer.currentNote (transposition), note) << transposition;

    // Moves on to the rest, which must stay -1 and not become key 1.
    sequencer.advance (1.0, graceUnit);
    EXPECT_EQ (sequencer.currentNote (2), -1);
}

TEST (TuneSequencerBWW, NothingToPlayGivesNoNote)
{
    TuneSequencer sequencer;
    // A null tune is allowed and counts as already finished.
    sequencer.start (nullptr, graceUnit);
    EXPECT_TRUE (sequencer.isPastEnd());
    EXPECT_FALSE (sequencer.advance (1.0, graceUnit));

    const auto empty = zelvtest::bww ("");
    sequencer.start (empty.get(), graceUnit);
    EXPECT_FALSE (sequencer.advance (1.0, graceUnit));
    EXPECT_EQ (sequencer.currentNote (0), -1);

    // Only gracenotes: they play out, then the tune ends.
    const auto graces = zelvtest::bww ("gg dg");
    sequencer.start (graces.get(), graceUnit);
    EXPECT_EQ (sequencer.currentNote (0), 79);
    // Two units last only about 0.089 beat, and no melody note follows to take the rest of the
    // step.
    EXPECT_FALSE (sequencer.advance (1.0, graceUnit));
}

//==============================================================================
struct SentEvent
{
    // Counted from the fixture's first block, across separate calls of play.
    juce::int64 sample;
    std::vector<juce::uint8> bytes;
};

// Runs MIDI events through a real file image and the parser, then plays them in blocks. The
// sequencer reads the tune through a raw pointer, and fillBlock leaves each block's events in the
// tune's own blockEvents, so the tune must outlive the playing.
class TuneSequencerMidi : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    // Event times are in ticks, ticksPerQuarter of them to a quarter note.
    void load (std::initializer_list<std::pair<double, juce::MidiMessage>> events, int ticksPerQuarter = 480)
    {
        const auto bytes = zelvtest::midiFileBytes (ticksPerQuarter, { zelvtest::sequence (events) });
        tune = MidiTuneParser::parse (bytes.getData(), bytes.getSize(), "tune").tune;
        ASSERT_NE (tune, nullptr);
        sequencer.start (tune.get(), graceUnit);
    }

    // Steps blocks and collects what they send, at the absolute sample of each event.
    std::vector<SentEvent> play (int blocks, double tempo, int transposition = 0)
    {
        std::vector<SentEvent> sent;

        // blocksPlayed is kept between calls, so a second play continues the sample count where
        // the first stopped.
        for (int b = 0; b < blocks; ++b, ++blocksPlayed)
        {
            sequencer.fillBlock (block, rate, tempo, transposition);

            for (const auto metadata : tune->blockEvents)
            {
                EXPECT_GE (metadata.samplePosition, 0);
                EXPECT_LT (metadata.samplePosition, block);
                // The bytes are copied because metadata.data only points into the event buffer.
                sent.push_back ({ blocksPlayed * block + metadata.samplePosition,
                                  { metadata.data, metadata.data + metadata.numBytes } });
            }
        }

        return sent;
    }

    // The raw bytes hold status, channel and data but no time, which the tests check separately.
    static std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m) { return { m.getRawData(), m.getRawData() + m.getRawDataSize() }; }

    std::unique_ptr<Tune> tune;
    TuneSequencer sequencer;
    juce::int64 blocksPlayed = 0;
};

TEST_F (TuneSequencerMidi, EventsLandOnTheSampleOfTheirTimeAtTheTempo)
{
    load ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) }, { 240, juce::MidiMessage::noteOff (1, 69) },
            { 480, juce::MidiMessage::controllerEvent (1, 7, 90) }, { 960, juce::MidiMessage::noteOn (1, 71, (juce::uint8) 90) } });

    // 120 units a minute: a quarter note is 0.5 s, 24000 samples.
    const auto sent = play (100, 120.0);
    // At least four, since the test looks only at the first four; it also guards the indexing
    // below. The 100 blocks cover 51200 samples, enough to reach the last event at 48000.
    ASSERT_GE (sent.size(), 4u);
    const juce::int64 expected[] = { 0, 12000, 24000, 48000 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR ((double) sent[(size_t) i].sample, (double) expected[i], 1.0) << i;

    EXPECT_EQ (sent[2].bytes, bytesOf (juce::MidiMessage::controllerEvent (1, 7, 90))) << "other events pass unchanged";
    // 51200 samples are 1.0667 s, and at two quarters a second the position is 2.1333 quarters.
    EXPECT_NEAR (sequencer.position, 100 * block / rate * 2.0, 1.0e-9);
    EXPECT_NEAR (sequencer.seconds, 100 * block / rate, 1.0e-9);
}

TEST_F (TuneSequencerMidi, KeysMovedOutOfRangeAreDroppedAndAReleaseFollowsItsNoteOn)
{
    load ({ { 0, juce::MidiMessage::noteOn (1, 127, (juce::uint8) 100) }, { 10, juce::MidiMessage::noteOff (1, 127) },
            { 20, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 20, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100) },
            { 2000, juce::MidiMessage::noteOff (1, 60) }, { 2000, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 0) } });

    // Five blocks are 2560 samples. Tick 20 falls at sample 2000, so both starts are inside, while
    // the releases at tick 2000 wait for sample 200000.
    auto sent = play (5, 60.0, 2);
    ASSERT_EQ (sent.size(), 2u) << "key 127 + 2 is dropped, its release too";
    EXPECT_EQ (sent[0].bytes, bytesOf (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100)));
    EXPECT_EQ (sent[1].bytes, bytesOf (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 100)));

    // The transposition changes while the notes sound: their releases keep the keys of their starts.
    sent = play (400, 60.0, -5);
    ASSERT_GE (sent.size(), 2u);
    // Key 62 is 60 + 2 from the start of the note; the new transposition would give 55 and leave
    // 62 sounding.
    EXPECT_EQ (sent[0].bytes, bytesOf (juce::MidiMessage::noteOff (1, 62)));
    // A note-on with velocity 0 is a release too, and is sent on in that form.
    EXPECT_EQ (sent[1].bytes, bytesOf (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 0)));
}

TEST_F (TuneSequencerMidi, EventsAllAtTheStartComeInTheFirstBlock)
{
    load ({ { 0, juce::MidiMessage::programChange (1, 5) }, { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) },
            { 0, juce::MidiMessage::noteOff (1, 69) } });
    // A note of no length still sends both its start and its release.
    const auto sent = play (1, 60.0);
    EXPECT_GE (sent.size(), 3u);
    for (const auto& e : sent)
        EXPECT_EQ (e.sample, 0);
}

TEST_F (TuneSequencerMidi, ASeekSendsEverythingBeforeItAtTheBlockStart)
{
    load ({ { 0, juce::MidiMessage::programChange (1, 5) }, { 480, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) },
            { 960, juce::MidiMessage::noteOff (1, 69) }, { 1440, juce::MidiMessage::noteOn (1, 71, (juce::uint8) 100) },
            { 4800, juce::MidiMessage::noteOff (1, 71) } });
    play (3, 60.0);

    // The seek point is in quarters: 2.0 is tick 960, where the release of key 69 stands.
    sequencer.seekMidi (2.0);
    const auto sent = play (1, 60.0);
    // The program change, the note-on and its release. The program change comes again although the
    // first blocks have passed it, because the seek sends events from the start of the tune.
    ASSERT_EQ (sent.size(), 3u);
    for (const auto& e : sent)
        EXPECT_EQ (e.sample, 3 * block) << "before the seek point: at the block's start";

    const auto next = play (100, 60.0);
    ASSERT_FALSE (next.empty());
    EXPECT_EQ (next.front().bytes, bytesOf (juce::MidiMessage::noteOn (1, 71, (juce::uint8) 100)));
    // Tick 1440 is one quarter after the seek point, 48000 samples at tempo 60, so the note is due
    // at 1536 + 48000 = 49536.
    EXPECT_NEAR ((double) next.front().sample, 3 * block + rate, 1.0) << "a second after the seek point, at 60 a minute";
}
}
