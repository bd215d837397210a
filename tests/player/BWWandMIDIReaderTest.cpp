// The tune reader with its parameters: loading and refusing tunes, the controls it enables, the
// positions and texts it publishes, stop, rewind, seek and the end of a tune, and the hand-over
// of a new tune to a render that keeps running.
#include "player/BWWandMIDIReader.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvAudioThread.h"
#include "player/TuneFiles.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "RealTimeCheck.h"
#include "TempFolders.h"
#include "TuneFixtures.h"
#include "VoiceFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ZelvIds;

namespace
{
// Gives each test its own context, recording hub and reader. The tests play both sides: they set
// parameters as the interface would and call the block functions as the render would, without an
// audio device, so playing time advances by exactly the blocks they ask for.
class BWWandMIDIReaderTest : public zelvtest::TempFoldersTest
{
protected:
    BWWandMIDIReaderTest()
    {
        context = ZelvContext::createForTest ({});  // a plug-in instance: its engine has no reader of its own
        context->uiHub = &hub;
        reader = std::make_unique<BWWandMIDIReader> (*context);
    }

    ~BWWandMIDIReaderTest() override
    {
        // The reader was built on a reference to the context, so it has to go first. The hub
        // pointer is cleared next, so that nothing the context does while it is destroyed reaches
        // the hub.
        reader.reset();
        context->uiHub = nullptr;
        context.reset();
    }

    // The player's parameters are divided between the instance registry and the global settings,
    // so the registry is asked first. The id must exist in one of them, as the fallback is
    // dereferenced unchecked. flag() looks in the registry alone.
    ZelvDoubleParameter& number (const char* id)
    {
        if (auto* p = context->getParameterRegistry()->getDoubleParameter (id))
            return *p;
        return *context->globalSettings->getDoubleParameter (id);
    }
    ZelvBoolParameter& flag (const char* id) { return *context->getParameterRegistry()->getBoolParameter (id); }
    juce::String text (const char* id)
    {
        if (auto* p = context->getParameterRegistry()->getStringParameter (id))
            return p->getText();
        return context->globalSettings->getStringParameter (id)->getText();
    }
    bool enabled (const char* id)
    {
        if (auto* p = context->getParameterRegistry()->findParameter (id))
            return p->isEnabled();
        return context->globalSettings->findParameter (id)->isEnabled();
    }
    bool hidden (const char* id)
    {
        if (auto* p = context->getParameterRegistry()->findParameter (id))
            return p->isHidden();
        return context->globalSettings->findParameter (id)->isHidden();
    }

    juce::File write (const juce::String& name, const juce::String& content)
    {
        return zelvtest::writeText (folders.root().getChildFile ("tunes").getChildFile (name), content);
    }

    juce::File writeMidi (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return zelvtest::writeBytes (folders.root().getChildFile ("tunes").getChildFile (name), bytes);
    }

    // Lets the stop of the load pass (the first block after a load silences the chanter), then
    // switches playing on.
    void start()
    {
        play (1);
        flag (PLAYER_ISPLAYING).setBoolValue (true, false, false);
    }

    // Plays BWW blocks of the given seconds; the note of the last one.
    int play (int blocks, double seconds = 512.0 / 48000.0)
    {
        // A block answers with a MIDI note number, with -1 to silence the chanter, or with
        // noChange to leave it alone. The answers before the last one are dropped, so a test that
        // waits for the single -1 of a stop must ask for one block. The default block is 512
        // frames at 48 kHz, 10.67 ms, so 100 blocks make 1.07 s.
        int note = BWWandMIDIReader::noChange;
        for (int b = 0; b < blocks; ++b)
            note = reader->bwwNoteOfBlock (seconds);
        return note;
    }

    zelvtest::RecordingHub hub;
    std::unique_ptr<ZelvContext> context;
    std::unique_ptr<BWWandMIDIReader> reader;
};

// Two quarter notes of 480 ticks each, key 69 and then key 71 with no gap. The default of 500000
// microseconds a quarter is 120 a minute, so the tune lasts one second.
juce::MemoryBlock midiMelody (int microsecondsPerQuarter = 500000)
{
    return zelvtest::midiFileBytes (480, { zelvtest::sequence ({
        { 0, juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter) },
        { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) }, { 480, juce::MidiMessage::noteOff (1, 69) },
        { 480, juce::MidiMessage::noteOn (1, 71, (juce::uint8) 100) }, { 960, juce::MidiMessage::noteOff (1, 71) } }) });
}

TEST_F (BWWandMIDIReaderTest, UntilATuneLoadsThePlayerControlsAreOffAndNothingPlays)
{
    for (auto* id : { PLAYER_DETUNE, PLAYER_ARTICULATION, PLAYER_ISPLAYING, PLAYER_REWIND, PLAYER_POSITION })
        EXPECT_FALSE (enabled (id)) << id;
    EXPECT_TRUE (hidden (PLAYER_LAST_FILE));
    EXPECT_TRUE (hidden (PLAYER_LAST_FILE_NAME));
    EXPECT_FALSE (reader->isReady());

    // A learned switch turning playing on: nothing to play, and the switch goes back off.
    flag (PLAYER_ISPLAYING).setBoolValue (true, false, false);
    EXPECT_FALSE (flag (PLAYER_ISPLAYING).getBoolValue());
    // With no tune there is no stop to pass on either, so the answer is noChange and not -1.
    EXPECT_EQ (play (3), BWWandMIDIReader::noChange);

    const juce::MidiBuffer played;
    // The reader takes this pointer by reference and may point it at a buffer of its own. Left
    // unchanged, with true returned, it means that the played MIDI goes through.
    const juce::MidiBuffer* events = &played;
    EXPECT_TRUE (reader->fillMidiBuffer (events, 512, 48000.0));
    EXPECT_EQ (events, &played);

    reader->rewind();
    EXPECT_FALSE (flag (PLAYER_ISPLAYING).getBoolValue());
}

TEST_F (BWWandMIDIReaderTest, ABWWTuneLoadsWithItsTitleTempoAndLength)
{
    // Set before the load, because the load replaces it with the whole number in use. It is cut,
    // not rounded: 2.7 has to read 2 at the end, where rounding would give 3.
    number (PLAYER_DETUNE).setDoubleValue (2.7, false, false);
    const auto file = write ("air.bww", "\"Lochan Air\"\n\"first comment\"\n\"second comment\"\nTuneTempo,120\n"
                                        "& gg LA_4 B_4 C_2 REST_4 ! D_8 E_8 ''!I\n");
    // The counter is compared with its earlier value since its start is not fixed. It goes up by
    // one for a tune that loads and also for one that is refused, but not for a path that names no
    // file.
    const auto version = number (PLAYER_COMMENT_VERSION).getDoubleValue();
    reader->loadFile (file);

    EXPECT_TRUE (reader->isReady());
    EXPECT_TRUE (reader->hasLoadSucceeded());
    EXPECT_FALSE (reader->isMidi());
    EXPECT_EQ (text (PLAYER_TITLE), "Lochan Air");
    EXPECT_EQ (text (PLAYER_TYPE), "BWW");
    EXPECT_EQ (reader->getCommentLines(), juce::StringArray ({ "first comment", "second comment" }));
    EXPECT_EQ (text (PLAYER_LAST_FILE), file.getFullPathName());
    EXPECT_EQ (text (PLAYER_LAST_FILE_NAME), file.getFullPathName());
    EXPECT_EQ (number (PLAYER_TEMPO).getDoubleValue(), 120.0);
    EXPECT_EQ (number (PLAYER_COMMENT_VERSION).getDoubleValue(), version + 1);

    // 6 beats at 120 a minute.
    EXPECT_DOUBLE_EQ (number (PLAYER_DURATION).getDoubleValue(), 3.0);
    EXPECT_EQ (text (PLAYER_DURATION_MIN), "0:03.0");
    // The position counts beats, not seconds: 1 + 1 + 2 + 1 + 0.5 + 0.5 = 6. The rest counts like
    // a note and the gracenote adds nothing.
    EXPECT_EQ (number (PLAYER_POSITION).getMaximum(), 6.0);
    EXPECT_EQ (number (PLAYER_POSITION).getStep(), 0.001);

    for (auto* id : { PLAYER_DETUNE, PLAYER_ARTICULATION, PLAYER_ISPLAYING, PLAYER_REWIND, PLAYER_POSITION })
        EXPECT_TRUE (enabled (id)) << id;
    EXPECT_FALSE (hidden (PLAYER_LAST_FILE_NAME));
    EXPECT_EQ (number (PLAYER_DETUNE).getDoubleValue(), 2.0) << "the whole number in use";

    // The tempo changed later: the length shown follows.
    number (PLAYER_TEMPO).setDoubleValue (60.0, false, false);
    EXPECT_DOUBLE_EQ (number (PLAYER_DURATION).getDoubleValue(), 6.0);
    EXPECT_EQ (text (PLAYER_DURATION_MIN), "0:06.0");
}

TEST_F (BWWandMIDIReaderTest, FilesAreReadByTheirExtensionAndATuneWithoutTitleTakesTheFileName)
{
    reader->loadFile (writeMidi ("Reel.Mid", midiMelody()));
    EXPECT_TRUE (reader->isMidi());
    EXPECT_EQ (text (PLAYER_TYPE), "MID");

    // A name with two full stops loses just its last extension when it stands in for the title,
    // and .txt is read as BWW text.
    reader->loadFile (write ("untitled.tune.txt", "LA_4 B_4"));
    EXPECT_FALSE (reader->isMidi());
    EXPECT_TRUE (reader->isReady());
    EXPECT_EQ (text (PLAYER_TITLE), "untitled.tune");

    // A MIDI file named ".midi" is read as BWW text, and holds no notes as such.
    reader->loadFile (writeMidi ("reel.midi", midiMelody()));
    EXPECT_FALSE (reader->isReady());
    ASSERT_FALSE (hub.messages.empty());
    EXPECT_TRUE (hub.messages.back().startsWith ("BWW file corrupted: "));

    // An ending of .mid in any mix of cases is kept as typed, and other names get .MID added, so
    // tune.midi becomes tune.midi.MID. The .mid inside the folder name my.midfiles must not count
    // as an extension.
    const std::pair<const char*, const char*> saved[] = { { "/m/tune", "/m/tune.MID" }, { "/m/tune.mid", "/m/tune.mid" },
                                                          { "/m/tune.MId", "/m/tune.MId" }, { "/m/tune.midi", "/m/tune.midi.MID" },
                                                          { "/m/my.midfiles/tune", "/m/my.midfiles/tune.MID" } };
    for (auto [typed, file] : saved)
        EXPECT_EQ (TuneFiles::midiFileFor (typed).getFullPathName(), file) << typed;
}

TEST_F (BWWandMIDIReaderTest, AFailedLoadAfterAGoodOneLeavesNothingToPlay)
{
    reader->loadFile (write ("good.bww", "LA_4 B_4 C_4"));
    flag (PLAYER_ISPLAYING).setBoolValue (true, false, false);
    // Playing is already on, yet the first block after a load still gives the stop, so that a note
    // held from before cannot hang. The tune's first note, 69, comes one block later.
    EXPECT_EQ (play (1), -1) << "the load's stop";
    EXPECT_EQ (play (1), 69);

    const auto version = number (PLAYER_COMMENT_VERSION).getDoubleValue();
    // A title, an accidental and bar signs are all readable, but without a note there is nothing
    // to play and the load counts as failed.
    reader->loadFile (write ("bad.bww", "\"Only a title\"\n& sharpf bars ! !I"));

    EXPECT_FALSE (reader->isReady());
    EXPECT_FALSE (reader->hasLoadSucceeded());
    EXPECT_FALSE (flag (PLAYER_ISPLAYING).getBoolValue());
    EXPECT_FALSE (enabled (PLAYER_ISPLAYING));
    EXPECT_FALSE (enabled (PLAYER_POSITION));
    EXPECT_TRUE (hidden (PLAYER_LAST_FILE_NAME));
    EXPECT_EQ (number (PLAYER_COMMENT_VERSION).getDoubleValue(), version + 1);
    ASSERT_FALSE (hub.messages.empty());
    EXPECT_EQ (hub.messages.back(), "BWW file corrupted: " + folders.root().getChildFile ("tunes/bad.bww").getFullPathName());

    EXPECT_EQ (play (1), -1) << "the chanter is silenced once";
    flag (PLAYER_ISPLAYING).setBoolValue (true, false, false);
    EXPECT_FALSE (flag (PLAYER_ISPLAYING).getBoolValue());
    EXPECT_EQ (play (5), BWWandMIDIReader::noChange);

    // A path that names nothing changes nothing.
    reader->loadFile (folders.root().getChildFile ("nothing.bww"));
    EXPECT_EQ (number (PLAYER_COMMENT_VERSION).getDoubleValue(), version + 1);
}

TEST_F (BWWandMIDIReaderTest, MidiFilesThatCannotPlayAreRefusedWithTheReason)
{
    // With a time format of 0 ticks to the quarter, no tick can be turned into a beat, so the file
    // is refused even though its track holds a note.
    reader->loadFile (writeMidi ("zero.mid", zelvtest::rawMidiFile (0, { { 0x00, 0x90, 0x45, 0x64 } })));
    EXPECT_FALSE (reader->isReady());
    ASSERT_FALSE (hub.messages.empty());
    EXPECT_TRUE (hub.messages.back().startsWith ("MIDI file corrupted: ")) << hub.messages.back();
    EXPECT_TRUE (hub.messages.back().contains ("time format is zero"));

    reader->loadFile (write ("text.mid", "LA_4 B_4"));
    EXPECT_FALSE (reader->isReady());
    EXPECT_TRUE (hub.messages.back().contains ("not a standard MIDI file"));
}

TEST_F (BWWandMIDIReaderTest, AMidiTunePlaysAtTheFilesTempoFromTheStart)
{
    reader->loadFile (write ("first.bww", "LA_4 B_4 C_4 D_4"));
    start();
    // 100 blocks move the position past one second, which gives the next load something to reset.
    // Without this the zeros checked below would prove nothing.
    play (100);
    EXPECT_GT (number (PLAYER_POSITION_SEC).getDoubleValue(), 1.0);

    // 117.6 a minute becomes 118; the title keeps the full stops inside the name.
    reader->loadFile (writeMidi ("my.reel.mid", midiMelody (510204)));
    EXPECT_EQ (number (PLAYER_TEMPO).getDoubleValue(), 118.0);
    EXPECT_EQ (text (PLAYER_TITLE), "my.reel");
    EXPECT_EQ (number (PLAYER_POSITION_SEC).getDoubleValue(), 0.0);
    EXPECT_EQ (text (PLAYER_POSITION_MIN), "0:00.0");
    EXPECT_FALSE (enabled (PLAYER_ARTICULATION));
    EXPECT_TRUE (enabled (PLAYER_DETUNE));
    EXPECT_EQ (number (PLAYER_POSITION).getStep(), 0.000001);
    EXPECT_NEAR (number (PLAYER_POSITION).getMaximum(), 2.0, 1.0e-9);
    EXPECT_NEAR (number (PLAYER_DURATION).getDoubleValue(), 1.0, 0.05); // two quarters at 118
}

TEST_F (BWWandMIDIReaderTest, PositionsFollowTheTempoAndTheTimeSignature)
{
    const auto blocks = 2 * 48000 / 512; // 187 blocks: 1.995 s

    // At 120 a minute the first tune passes 2 beats a second. 6_8 sets a time factor of 2 and so 4
    // beats a second, which makes the position after 1.995 s about 7.98 instead of 3.99. Both
    // tunes hold 16 beats, so neither ends within the test.
    for (auto [tune, beats] : { std::pair { "TuneTempo,120\nLA_1 LA_1 LA_1 LA_1", 4.0 },
                                std::pair { "TuneTempo,120\n& 6_8 LA_1 LA_1 LA_1 LA_1", 8.0 } })
    {
        SCOPED_TRACE (tune);
        reader->loadFile (write ("tune.bww", tune));
        start();
        play (blocks);
        const auto seconds = blocks * 512.0 / 48000.0;
        EXPECT_NEAR (number (PLAYER_POSITION).getDoubleValue(), beats * seconds / 2.0, 0.001);
        // The seconds are the same for both tunes, as the time factor that speeds up the beats
        // also shortens each beat in seconds.
        EXPECT_NEAR (number (PLAYER_POSITION_SEC).getDoubleValue(), seconds, 0.00001);
    }

    // The texts of the seconds the render wrote are built on the message thread.
    EXPECT_TRUE (zelvtest::pumpUntil ([this] { return text (PLAYER_POSITION_MIN) == "0:01.9"; }));
}

TEST_F (BWWandMIDIReaderTest, StopKeepsThePlaceRewindReturnsToTheStartAndTheEndRewinds)
{
    reader->loadFile (write ("tune.bww", "TuneTempo,60\nLA_4 B_4 C_4"));
    auto& playing = flag (PLAYER_ISPLAYING);
    start();
    // At 60 a minute a beat lasts one second, so 1.07 s lies just inside the second note, 71.
    EXPECT_EQ (play (100), 71); // 1.07 s

    playing.setBoolValue (false, false, false);
    EXPECT_EQ (play (1), -1) << "a stop silences the chanter once";
    EXPECT_EQ (play (1), BWWandMIDIReader::noChange);
    playing.setBoolValue (true, false, false);
    EXPECT_EQ (play (1), 71) << "playing resumes where it stopped";

    // The momentary switch only returns to off.
    flag (PLAYER_REWIND).setBoolValue (true, false, false);
    // Setting the parameter does not rewind by itself, so playing stays on; the rewind comes from
    // the call to rewind() below.
    EXPECT_FALSE (flag (PLAYER_REWIND).getBoolValue());
    EXPECT_TRUE (playing.getBoolValue());

    reader->rewind();
    EXPECT_FALSE (playing.getBoolValue());
    EXPECT_EQ (number (PLAYER_POSITION).getDoubleValue(), 0.0);
    EXPECT_EQ (text (PLAYER_POSITION_MIN), "0:00.0");
    EXPECT_EQ (play (1), -1);
    playing.setBoolValue (true, false, false);
    EXPECT_EQ (play (1), 69);

    // The block that passes the last note gives none, and so does the next, which rewinds.
    std::vector<int> notes;
    // The loop ends when the render switches playing off by itself. The limit of 400 blocks, 4.27
    // s for a tune of 3 s, makes a tune that never ends fail the checks below instead of hanging
    // the test.
    for (int b = 0; b < 400 && playing.getBoolValue(); ++b)
        notes.push_back (play (1));
    // The lines below count back from the end, and with fewer than three entries the unsigned
    // index would wrap round.
    ASSERT_GE (notes.size(), 3u);
    EXPECT_EQ (notes[notes.size() - 3], 72);
    EXPECT_EQ (notes[notes.size() - 2], -1);
    EXPECT_EQ (notes.back(), -1);
    EXPECT_NEAR (notes.size() * 512.0 / 48000.0, 3.0, 0.03);
    EXPECT_FALSE (playing.getBoolValue());
    EXPECT_EQ (number (PLAYER_POSITION).getDoubleValue(), 0.0);
    EXPECT_EQ (number (PLAYER_POSITION_SEC).getDoubleValue(), 0.0);
    // The block that rewound had already answered -1 for the end of the tune; the rewind leaves a
    // stop of its own for the block after it.
    EXPECT_EQ (play (1), -1) << "the stop of the rewind";
    EXPECT_EQ (play (1), BWWandMIDIReader::noChange);
}

TEST_F (BWWandMIDIReaderTest, ASeekShowsItsSecondsAtOnceAndTheNextBlockJumps)
{
    reader->loadFile (write ("tune.bww", "TuneTempo,120\nLA_4 B_4 C_4 D_4 E_4 F_4"));
    start();
    play (1);

    // Beat 4 at 120 a minute is 2 seconds and the start of the fifth note, 76. Seconds and text
    // are right before any block runs, so the display does not wait for the render.
    number (PLAYER_POSITION).setDoubleValue (4.0, false, false);
    EXPECT_DOUBLE_EQ (number (PLAYER_POSITION_SEC).getDoubleValue(), 2.0);
    EXPECT_EQ (text (PLAYER_POSITION_MIN), "0:02.0");
    EXPECT_EQ (play (1), 76);
    // The block that jumps reports the target itself. The next one moves on by 10.67 ms at 2 beats
    // a second, about 0.021 beats.
    EXPECT_EQ (number (PLAYER_POSITION).getDoubleValue(), 4.0);
    EXPECT_EQ (play (1), 76);
    EXPECT_GT (number (PLAYER_POSITION).getDoubleValue(), 4.0);
}

TEST_F (BWWandMIDIReaderTest, AMidiTuneReplacesThePlayedEventsWhilePlayingAndStopsWithOneEmptyBlock)
{
    reader->loadFile (writeMidi ("tune.mid", midiMelody()));
    juce::MidiBuffer played;
    played.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    const juce::MidiBuffer* events = &played;

    // False together with an empty buffer is the stop, given for one block. Afterwards true comes
    // back, with either the played events or those of the tune.
    EXPECT_FALSE (reader->fillMidiBuffer (events, 512, 48000.0)) << "the load's stop";
    EXPECT_TRUE (events->isEmpty());

    events = &played;
    EXPECT_TRUE (reader->fillMidiBuffer (events, 512, 48000.0));
    EXPECT_EQ (events, &played) << "stopped: played MIDI passes";

    flag (PLAYER_ISPLAYING).setBoolValue (true, false, false);
    EXPECT_TRUE (reader->fillMidiBuffer (events, 512, 48000.0));
    // The pointer now leads to the reader's own buffer, so the played key 60 is replaced and not
    // mixed in.
    ASSERT_NE (events, &played);
    int keys = 0;
    for (const auto metadata : *events)
        if (metadata.getMessage().isNoteOn())
            keys = metadata.getMessage().getNoteNumber();
    EXPECT_EQ (keys, 69);

    flag (PLAYER_ISPLAYING).setBoolValue (false, false, false);
    events = &played;
    EXPECT_FALSE (reader->fillMidiBuffer (events, 512, 48000.0));
    EXPECT_TRUE (events->isEmpty());
    events = &played;
    EXPECT_TRUE (reader->fillMidiBuffer (events, 512, 48000.0));
    EXPECT_EQ (events, &played);

    // To the end: the block after the last event rewinds, the next one silences.
    flag (PLAYER_ISPLAYING).setBoolValue (true, false, false);
    // 200 blocks are 2.13 s, more than twice the length of this tune, so the limit is reached only
    // if the end goes unnoticed.
    for (int b = 0; b < 200 && flag (PLAYER_ISPLAYING).getBoolValue(); ++b)
        reader->fillMidiBuffer (events, 512, 48000.0);
    EXPECT_FALSE (flag (PLAYER_ISPLAYING).getBoolValue());
    EXPECT_EQ (number (PLAYER_POSITION).getDoubleValue(), 0.0);
    EXPECT_FALSE (reader->fillMidiBuffer (events, 512, 48000.0));
}

TEST (BWWandMIDIReaderText, MinutesSecondsAndTenthsAreTruncated)
{
    // Cutting matters at 59.96, which rounding would show as "0:60.0". Minutes run on past the
    // hour, 3600 s being "60:00.0", and negative or undefined times show as zero.
    const std::pair<double, const char*> cases[] = { { 0.0, "0:00.0" }, { 65.37, "1:05.3" }, { 600.0, "10:00.0" },
                                                     { 59.96, "0:59.9" }, { 3600.0, "60:00.0" }, { 0.7, "0:00.7" },
                                                     { -1.0, "0:00.0" }, { std::nan (""), "0:00.0" } };
    for (auto [seconds, expected] : cases)
        EXPECT_EQ (BWWandMIDIReader::formatMinutesSeconds (seconds), expected) << seconds;
}

TEST_F (BWWandMIDIReaderTest, TunesLoadedWhileTheRenderRunsAreTakenOverBetweenBlocks)
{
    const auto bwwFile = write ("tune.bww", "TuneTempo,200\n& gg LA_8 B_8 C_8 D_8 E_8 F_8 HG_8 HA_8");
    const auto midiFile = writeMidi ("tune.mid", midiMelody (100000));
    reader->loadFile (bwwFile);

    std::atomic<bool> running { true };
    // The start value of -1 means not measured, so a render thread that never stored its counts
    // fails the checks for 0.
    std::atomic<int> allocations { -1 }, locks { -1 }, blocks { 0 };

    std::thread audio ([&]
    {
        const ZelvAudioThread::Scope audioThread;
        juce::MidiBuffer played;
        // The room is reserved before the check begins, so that this allocation is not counted
        // against the render loop.
        played.ensureSize (256);
        {
            zelvtest::ScopedRealTimeCheck check;

            while (running.load())
            {
                // Set again for each block, since the call may have pointed it at the reader's
                // buffer, which a later load can replace.
                const juce::MidiBuffer* events = &played;
                reader->fillMidiBuffer (events, 64, 48000.0);
                // Walks through the events as a render would, so that the buffer handed out is
                // really read while tunes are being exchanged.
                for (const auto metadata : *events)
                    (void) metadata.numBytes;
                // Both block functions run each time, because the next load may turn a MIDI tune
                // into a BWW one or back.
                reader->bwwNoteOfBlock (64 / 48000.0);
                ++blocks;
            }

            allocations = check.getAllocations();
            locks = check.getLocks();
        }
    });

    auto& playing = flag (PLAYER_ISPLAYING);

    for (int load = 0; load < 60; ++load)
    {
        // The files follow a cycle of six: MIDI, BWW, bad, BWW, MIDI, bad. Both kinds of tune
        // therefore get replaced by a good one and by a failed load, and the seek below moves
        // between 0 and 0.75 beats.
        reader->loadFile (load % 3 == 2 ? write ("bad.bww", "nothing") : load % 2 == 0 ? midiFile : bwwFile);
        playing.setBoolValue (true, false, false);
        number (PLAYER_POSITION).setDoubleValue (0.25 * (load % 4), false, false);
        // One block may already be under way when the count is read, so waiting for three more
        // lets at least two whole blocks run with the new tune before the next load.
        const auto seen = blocks.load();
        while (blocks.load() < seen + 3)
            std::this_thread::yield();
    }

    running = false;
    // Joining comes before the counts are read and before the fixture destroys the reader that the
    // thread still calls.
    audio.join();

    if (zelvtest::ScopedRealTimeCheck::isAvailable())
    {
        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (locks.load(), 0);
    }
}
}
