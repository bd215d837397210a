// Tunes played through the engine of the standalone program, on the factory chanter: BWW notes
// at the tempo (gracenotes at their length whatever the blocks), positions and length, seek,
// stop, MIDI tunes through the MIDI mapper with the player's transposition, and a render that
// neither allocates nor locks while a tune plays.
#include "player/BWWandMIDIReader.h"

#include "engine/ZelvChanterSource.h"
#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvAudioThread.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"

#include "LegatoLine.h"
#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "RealTimeCheck.h"
#include "TuneFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ZelvIds;

namespace
{
// Times in these tests are counted in blocks: 512 samples at 48000 a second make a block of about
// 10.67 ms, the finest step at which a test can see the chanter's note change.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / rate;

// Each test gets an engine of its own, made as the standalone program, and drives it by hand:
// nothing sounds or moves on until a test renders a block. Tests load a tune through the reader,
// switch playing on through its parameter, then read the chanter's note or the output after each
// block.
class TunePlaybackTest : public ::testing::Test
{
protected:
    // The folders and the forced kind of deliverable are members, so they are in place before this
    // body makes the context, which needs the standalone kind for its source to have a tune
    // reader.
    TunePlaybackTest()
    {
        context = ZelvContext::createForTest ({});
        source = context->getSource();
        source->prepareToPlay (blockSize, rate);
        reader = source->getTuneReader();
    }

    // The context goes first, while the forced kind and the folders still stand; source and reader
    // point into it and must not be used after this.
    ~TunePlaybackTest() override { context.reset(); }

    ZelvBoolParameter& playing() { return *context->getParameterRegistry()->getBoolParameter (PLAYER_ISPLAYING); }
    // Looks among the instance's parameters first, then in the global settings. The result is
    // dereferenced unchecked, so the id must be a double parameter in one of the two.
    ZelvDoubleParameter& number (const char* id)
    {
        if (auto* p = context->getParameterRegistry()->getDoubleParameter (id))
            return *p;
        return *context->globalSettings->getDoubleParameter (id);
    }

    // The output is dropped, for tests that read only notes and parameters; the events go to the
    // first block alone, at its first sample.
    void render (int blocks, std::initializer_list<juce::MidiMessage> events = {})
    {
        zelvtest::renderBlocks (*source, blocks, blockSize, events);
    }

    // The chanter note a MIDI chanter's key plays through the mapper.
    int playedLive (int key) { return zelvtest::playedLive (*source, key, blockSize); }

    int midiChanterLowA() const
    {
        return context->getParameterRegistry()->getNoteParameter (MIDI_CURRENT_BB3_EQUIV)->getNote();
    }

    juce::File write (const juce::String& name, const juce::String& content)
    {
        return zelvtest::writeText (folders.root().getChildFile (name), content);
    }

    // Plays until playing stops or the blocks run out: each change of the chanter's note, with
    // the time of its block from the first note on.
    std::vector<std::pair<int, double>> noteChanges (int maxBlocks)
    {
        std::vector<std::pair<int, double>> changes;
        int first = -1;

        // Playing is asked before each block, so the block in which the tune ends is still
        // rendered and its note recorded; the list can therefore close with a -1.
        for (int b = 0; b < maxBlocks && playing().getBoolValue(); ++b)
        {
            render (1);
            const auto note = source->getCurrentNote();

            // Silent blocks before the first note are left out, and time zero is the block where
            // that note is first seen.
            if (first < 0 && note >= 0)
                first = b;

            // Once the tune has begun, silence counts as a change too, but a note repeated without
            // a gap seen between gives no new entry. A note due at 0.5 s falls 46.875 blocks in,
            // so it may be listed at 46 or 47 blocks, 0.491 or 0.501 s.
            if (first >= 0 && (changes.empty() || changes.back().first != note))
                changes.push_back ({ note, (b - first) * blockSeconds });
        }

        return changes;
    }

    // The order of these members matters: they are built from the top down and destroyed from the
    // bottom up, so folders and kind outlast the context.
    zelvtest::FactoryLibraryFolders folders { "zelvtunes" };
    ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
    std::unique_ptr<ZelvContext> context;
    ZelvSource* source = nullptr;
    BWWandMIDIReader* reader = nullptr;
};

// Eight beats: three quarters, two eighths, a half and two quarters, starting at beats 0, 1, 2, 3,
// 3.5, 4, 6 and 7. No two neighbours are alike, so each start shows as a change of note.
const char* const scaleTune = "\"Scale\"\nTuneTempo,120\n& sharpf sharpc LA_4 B_4 C_4 D_8 E_8 F_2 HG_4 HA_4 !I";

TEST_F (TunePlaybackTest, OnlyTheStandaloneProgramHasATuneReader)
{
    ASSERT_NE (reader, nullptr);

    // This force takes over from the fixture's until the end of the test; the fixture's own
    // context was made before it and keeps its reader.
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    const auto other = ZelvContext::createForTest ({});
    EXPECT_EQ (other->getSource()->getTuneReader(), nullptr);
}

TEST_F (TunePlaybackTest, ABWWTunePlaysOnTheChanterAtTheTempo)
{
    ASSERT_NE (reader, nullptr);

    // The tune's LA sounds as a MIDI chanter's LA does (the key the MIDI chanter plays the
    // instrument's B-flat 3 with): the chanter's low A, whatever the pitch of the instrument.
    const auto lowA = playedLive (midiChanterLowA());
    // A -1 here would mean no note sounded, and the expected notes below, which are all offsets
    // from this one, would mean nothing.
    ASSERT_GE (lowA, 0);
    EXPECT_EQ (lowA, source->getChanter()->getFundamentalNote());

    reader->loadFile (write ("scale.bww", scaleTune));
    ASSERT_TRUE (reader->isReady());
    playing().setBoolValue (true, false, false);

    // A thousand blocks are about 10.7 s, well over the tune's 4 s, so the loop should end because
    // playing stops and not because the blocks run out.
    const auto changes = noteChanges (1000);

    // Beats at 120 a minute: half a second each; F# is a half note.
    const std::pair<int, double> expected[] = { { 69, 0.0 },  { 71, 0.5 },  { 73, 1.0 }, { 74, 1.5 },
                                                { 76, 1.75 }, { 78, 2.0 },  { 79, 3.0 }, { 81, 3.5 } };
    // At least as many, not exactly: a -1 may follow the last note. It also keeps the indexing
    // below within the list.
    ASSERT_GE (changes.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        // The table is written with low A as 69 and moved to the chanter's own low A: 73 becomes
        // lowA + 4.
        EXPECT_EQ (changes[i].first, expected[i].first - 69 + lowA) << "note " << i;
        EXPECT_NEAR (changes[i].second, expected[i].second, blockSeconds) << "note " << i;
    }

    EXPECT_FALSE (playing().getBoolValue()) << "the end of the tune stops the player";
    EXPECT_EQ (source->getVelocityGain(), 1.0f);
}

// Played at the blocks of a DAW session (1024 samples, 21 ms), a tune's gracenotes each last
// their written length (read from the audio: where each note takes over from the one before),
// wherever the blocks fall.
TEST_F (TunePlaybackTest, GracenotesOfABWWTuneLastTheirWrittenLengthAtLongBlocks)
{
    constexpr int longBlocks = 1024;
    // Prepared again for blocks of 1024, in place of the fixture's 512, before anything is
    // rendered.
    source->prepareToPlay (longBlocks, rate);

    // Dry, the chanter alone.
    auto* registry = context->getParameterRegistry();
    for (auto* id : { REV_CHT_ON, VALVE_ON })
        registry->getBoolParameter (id)->setBoolValue (false, false, false);
    registry->getDoubleParameter (BALANCE)->setDoubleValue (0.1, false, false);

    // Each melody note after a high G gracenote (79); C sounds C sharp.
    const int melody[] = { 69, 71, 73, 74, 76, 69, 71, 73, 74, 76 };
    reader->loadFile (write ("graces.bww", "\"Graces\"\nTuneTempo,60\n& sharpf sharpc gg LA_4 gg B_4 gg C_4 gg D_4 "
                                           "gg E_4 gg LA_4 gg B_4 gg C_4 gg D_4 gg E_4 !I"));
    ASSERT_TRUE (reader->isReady());
    render (1);
    playing().setBoolValue (true, false, false);

    std::vector<float> left;
    juce::AudioBuffer<float> out (2, longBlocks);
    // Ten melody notes of a second each, and a second to spare. Recording starts with the first
    // block after the switch, so sample k × 48000 is where gracenote k is due.
    while (left.size() < (size_t) (11.0 * rate))
    {
        juce::MidiBuffer midi;
        out.clear();
        source->processBlock (out, midi);
        left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + longBlocks);
    }

    // As written: a melody note a second, after a gracenote of 240 / (articulation × tempo) seconds.
    const auto grace = 240.0 / (number (PLAYER_ARTICULATION).getDoubleValue() * 60.0) * rate;
    auto* chanter = source->getChanter();
    // Moves a note written with low A as 69 to the chanter's numbering, then searches the
    // chanter's notes for its frequency.
    const auto hzOf = [chanter] (int pipeNote)
    {
        const auto note = pipeNote - BWWandMIDIReader::lowA + chanter->getFundamentalNote();
        for (int i = 0; i < chanter->getNumNotes(); ++i)
            if (chanter->getNoteNumber (i) == note)
                return chanter->getNoteFrequency (i);
        // The chanter has no such note.
        return 0.0;
    };

    zelvtest::LegatoLine measure;
    measure.sampleRate = rate;
    // A change of note takes the chanter's attack time, as a cross-fade; the steady points below
    // are chosen clear of it.
    measure.crossFadeSamples = chanter->getAttackTime() * rate;
    const auto fade = (int) measure.crossFadeSamples;
    const auto gracenoteHz = hzOf (79);
    std::vector<double> lengths;

    // Starts at 1, since a gracenote is measured against the melody note before it: nine of the
    // ten are measured.
    for (int k = 1; k < (int) std::size (melody); ++k)
    {
        SCOPED_TRACE ("gracenote " + std::to_string (k));
        // The gracenote falls on the beat and takes its time from the melody note after it. For k
        // = 1 it starts at sample 48000, the melody note at 48000 + grace, and the next gracenote
        // at 96000.
        const int gracenote = k * (int) rate, next = (int) (gracenote + grace), after = (k + 1) * (int) rate;
        // Halfway through the melody note before, counted from the end of its fade-in to the start
        // of this gracenote.
        const int steadyBefore = (gracenote - (int) rate + (int) grace + fade + gracenote) / 2;
        const int steadyGrace = (gracenote + fade + next) / 2, steadyAfter = (next + fade + after) / 2;
        // Each change is looked for within 960 samples, 20 ms, either side of where it is due.
        const auto into = measure.changeBetween (left, hzOf (melody[k - 1]), steadyBefore, gracenoteHz, steadyGrace,
                                                 gracenote - 960, gracenote + 960);
        const auto outOf = measure.changeBetween (left, gracenoteHz, steadyGrace, hzOf (melody[k]), steadyAfter,
                                                  next - 960, next + 960);
        // Either change may not be found, and both are dereferenced next.
        ASSERT_TRUE (into.has_value() && outOf.has_value());
        lengths.push_back ((*outOf - *into) / rate * 1000.0);
        // One millisecond is 48 samples, against 21.3 ms for a block, so a gracenote stretched or
        // cut to a block's edge would fail.
        EXPECT_NEAR (lengths.back(), grace / rate * 1000.0, 1.0);
    }

    const auto [shortest, longest] = std::minmax_element (lengths.begin(), lengths.end());
    // Stricter than the check on each one, which would let two gracenotes differ by 2 ms, one
    // being short and the other long.
    EXPECT_LE (*longest - *shortest, 1.0) << "gracenotes of " << *shortest << " to " << *longest << " ms";
    RecordProperty ("gracenoteMs", (juce::String (*shortest, 2) + " to " + juce::String (*longest, 2)).toStdString());
}

TEST_F (TunePlaybackTest, PositionAndLengthFollowTheTune)
{
    reader->loadFile (write ("scale.bww", scaleTune));
    // Eight beats at 120 a minute, half a second each.
    EXPECT_DOUBLE_EQ (number (PLAYER_DURATION).getDoubleValue(), 4.0);
    EXPECT_EQ (context->getParameterRegistry()->getStringParameter (PLAYER_DURATION_MIN)->getText(), "0:04.0");

    playing().setBoolValue (true, false, false);
    // The first two blocks are left out of the measure: only the advance over the next hundred is
    // compared.
    render (2);
    const auto seconds = number (PLAYER_POSITION_SEC).getDoubleValue();
    const auto beats = number (PLAYER_POSITION).getDoubleValue();
    render (100);

    // 100 × 512 / 48000 is 1.0667 s, and at two beats a second 2.1333 beats.
    EXPECT_NEAR (number (PLAYER_POSITION_SEC).getDoubleValue() - seconds, 100 * blockSeconds, 1.0e-4);
    EXPECT_NEAR (number (PLAYER_POSITION).getDoubleValue() - beats, 100 * blockSeconds * 2.0, 0.002);
    // The text is waited for with messages running. About 1.09 s have been rendered, so the tenths
    // are expected to be cut off, not rounded up to 1.1.
    EXPECT_TRUE (zelvtest::pumpUntil ([this]
    {
        return context->getParameterRegistry()->getStringParameter (PLAYER_POSITION_MIN)->getText() == "0:01.0";
    }));
}

TEST_F (TunePlaybackTest, ASeekLandsOnTheNoteAndAStopSilencesTheChanter)
{
    const auto lowA = playedLive (midiChanterLowA());
    reader->loadFile (write ("scale.bww", scaleTune));
    playing().setBoolValue (true, false, false);
    render (3);

    // Forward and back, onto the very start of a note (6, 2 and 0) and inside one: 5 lies in the F
    // from 4 to 6, 3.6 in the E from 3.5 to 4.
    const std::pair<double, int> seeks[] = { { 5.0, 78 }, { 6.0, 79 }, { 2.0, 73 }, { 0.0, 69 }, { 3.6, 76 } };

    for (auto [beats, note] : seeks)
    {
        number (PLAYER_POSITION).setDoubleValue (beats, false, false);
        // A single block, so the new note has to sound in the block that takes up the seek.
        render (1);
        EXPECT_EQ (source->getCurrentNote(), note - 69 + lowA) << beats;
    }

    playing().setBoolValue (false, false, false);
    render (1);
    EXPECT_EQ (source->getCurrentNote(), -1);
    EXPECT_EQ (context->getParameterRegistry()->getNoteParameter (CURRENT_NOTE)->getNote(), -1);
}

TEST_F (TunePlaybackTest, AMidiTunePlaysItsEventsThroughTheMapperTransposedByThePlayer)
{
    // What the keys give when played live, taken before the tune is loaded; 73 is needed for the
    // transposed run, where 71 goes up by two.
    const auto sixtyNine = playedLive (69), seventyOne = playedLive (71), seventyThree = playedLive (73);
    ASSERT_GE (sixtyNine, 0);

    // 480 ticks are one quarter of 500000 microseconds, so the second note starts at 0.5 s; the
    // first is let go 10 ticks, about 10 ms, earlier.
    const auto bytes = zelvtest::midiFileBytes (480, { zelvtest::sequence ({
        { 0, juce::MidiMessage::tempoMetaEvent (500000) },
        { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) }, { 470, juce::MidiMessage::noteOff (1, 69) },
        { 480, juce::MidiMessage::noteOn (1, 71, (juce::uint8) 100) }, { 950, juce::MidiMessage::noteOff (1, 71) } }) });
    reader->loadFile (zelvtest::writeBytes (folders.root().getChildFile ("tune.mid"), bytes));
    ASSERT_TRUE (reader->isMidi());

    // Plays the tune from its start until two different notes have been heard, then rewinds it for
    // the next call.
    const auto firstNotes = [this]
    {
        std::vector<int> notes;
        render (1);
        playing().setBoolValue (true, false, false);
        // Sixty blocks are 0.64 s, enough to reach the second note at 0.5 s.
        for (int b = 0; b < 60 && notes.size() < 2; ++b)
        {
            // Played MIDI does not reach the chanter while the tune plays.
            render (1, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
            // The -1 of the gap between the two notes is passed over.
            if (const auto n = source->getCurrentNote(); n >= 0 && (notes.empty() || notes.back() != n))
                notes.push_back (n);
        }
        reader->rewind();
        render (2);
        return notes;
    };

    EXPECT_EQ (firstNotes(), (std::vector<int> { sixtyNine, seventyOne }));

    // Two semitones up: key 69 sounds as 71 did live, and 71 as 73.
    number (PLAYER_DETUNE).setDoubleValue (2.0, false, false);
    EXPECT_EQ (firstNotes(), (std::vector<int> { seventyOne, seventyThree }));
}

TEST_F (TunePlaybackTest, TheRenderNeitherAllocatesNorLocksWhileATunePlays)
{
    if (! zelvtest::ScopedRealTimeCheck::isAvailable())
        GTEST_SKIP() << "no real-time check in this build";

    // No tempo is given, which in a MIDI file means 120 quarters a minute: at 96 ticks to the
    // quarter the last event, at tick 400, comes at about 2.08 s. The controller event shares its
    // tick with a note-off.
    const auto midiFile = zelvtest::writeBytes (folders.root().getChildFile ("tune.mid"), zelvtest::midiFileBytes (96, { zelvtest::sequence ({
        { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) }, { 48, juce::MidiMessage::noteOff (1, 69) },
        { 48, juce::MidiMessage::controllerEvent (1, 1, 64) }, { 96, juce::MidiMessage::noteOn (1, 71, (juce::uint8) 100) },
        { 400, juce::MidiMessage::noteOff (1, 71) } }) }));

    for (const auto& file : { write ("scale.bww", scaleTune), midiFile })
    {
        SCOPED_TRACE (file.getFileName());
        reader->loadFile (file);
        playing().setBoolValue (true, false, false);
        render (20); // warm up
        // Lets messages left by loading and starting be handled before the counting begins.
        zelvtest::pumpMessages (50);

        // Parameters are looked up and buffers sized out here, so that the counted part holds only
        // the setting of values and the render itself.
        auto& position = number (PLAYER_POSITION);
        auto& playSwitch = playing();
        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        // 300 blocks, 3.2 s of tune, with the seek and the switch set between blocks inside the
        // count, so what they allocate or lock is counted too.
        const auto counted = zelvtest::countOnAudioThread ([&]
        {
            for (int b = 0; b < 300; ++b)
            {
                midi.clear();
                if (b == 100)
                    position.setDoubleValue (1.0, false, false); // a seek from a learned controller
                if (b == 200)
                    playSwitch.setBoolValue (true, false, false);
                out.clear();
                source->processBlock (out, midi);
            }
        });

        EXPECT_EQ (counted.allocations, 0);
        EXPECT_EQ (counted.locks, 0);
        // Leaves the reader at the start before the next file is loaded.
        reader->rewind();
    }
}
}
