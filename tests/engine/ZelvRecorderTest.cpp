/*
 * Drives a ZelvRecorder from both sides, with button toggles as the user gives them and blocks and
 * notes as the render gives them, then reads back the WAV and MIDI files it wrote. The fixture
 * owns the parameters the recorder reads and sets, and answers its player and overwrite callbacks
 * by logging the calls. Audio goes from toggle, through an armed state when auto stop is on, to
 * writeAudio and a stop. MIDI goes from start, through advanceTime and recordMidi, to a stop that
 * writes and loads the file. Work finished on the message thread is awaited with pumpUntil.
 */
#include "engine/ZelvRecorder.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringParameter.h"

#include "RealTimeCheck.h"
#include "MessagePump.h"
#include "RealTimeCheck.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace
{
// Given to the recorder and also used by playNote to turn seconds into samples, so the two must
// stay the same.
constexpr double rate = 48000.0;

class ZelvRecorderTest : public zelvtest::TempFoldersTest
{
protected:
    // Built in the constructor body, when the parameters whose addresses it takes have all been
    // constructed.
    ZelvRecorderTest() { recorder = makeRecorder (folders.temp()); }

    std::unique_ptr<ZelvRecorder> makeRecorder (const juce::File& folder)
    {
        auto made = std::make_unique<ZelvRecorder> (
            ZelvRecorder::Parameters { &isRecording, &autoStop, &midiIsRecording, &metronomeOn, &tempo, &lastFile, &detune },
            nullptr, folder);
        made->setSampleRate (rate);
        // The callbacks read the fixture when they are called, so a test can change playerReady
        // later. Loading a file also sets lastFile, which is how the recorder can tell afterwards
        // that its own recording is in the player.
        made->setTunePlayer ({ [this] { return playerReady; },
                               [this] (const juce::File& f) { lastFile.setValue (f.getFullPathName(), true); loaded.add (f); } });
        // Only counts. The question is never answered, so a recording that waits for an answer
        // does not start.
        made->setOverwriteQuestion ([this] { ++questions; });
        return made;
    }

    // Sample n on the left is 0.5 * sin (n * 0.05), with n running on across blocks, so a lost or
    // repeated block shows as a wrong value. The right channel is constant, which reveals swapped
    // channels. Each call starts again at n = 0.
    void writeSine (int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, 0.5f * std::sin ((float) (b * blockSize + i) * 0.05f)), block.setSample (1, i, -0.25f);

            recorder->writeAudio (block, blockSize);
        }
    }

    // Opens the file anew on each call, so a polling test sees its current length. The reader owns
    // the stream, and the true argument deletes it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> readWav() const
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (new juce::FileInputStream (recorder->getAudioFile()), true));
    }

    // Plays a short note at an absolute time on the recorder's time line. The clock is moved by
    // the difference first: from 0 to 1.5 s is 72000 samples. Times must therefore not go
    // backwards from one call to the next.
    void playNote (int note, double atSeconds)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 10);
        const auto now = recorder->getMidiRecordingTime();
        recorder->advanceTime ((int) std::round ((atSeconds - now) * rate));
        recorder->recordMidi (midi);
    }

    juce::MidiFile readMidi() const
    {
        juce::MidiFile file;
        juce::FileInputStream in (recorder->getMidiFile());
        // EXPECT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE (file.readFrom (in));
        return file;
    }

    zelvtest::RecordingNotices notices;
    ZelvBoolParameter isRecording { "AUDIO_RECORDER_ISRECORDING", "_recorder_isrecording", "_recorder", nullptr, false };
    ZelvBoolParameter autoStop { "AUDIO_RECORDER_AUTO_STOP", "_recorder_auto_stop", "_recorder", nullptr, false };
    ZelvBoolParameter midiIsRecording { "PLAYER_ISRECORDING", "_player_isrecording", "_recorder", nullptr, false };
    ZelvBoolParameter metronomeOn { "METRONOME_ON", "_metronome_on", "_metronome", nullptr, false };
    ZelvDoubleParameter tempo { "METRONOME_TEMPO", "_metronome_tempo", "_metronome", nullptr, 1, 360, 1, 120, 0, 10, "bpm", false, 1, 0 };
    ZelvStringParameter lastFile { "PLAYER_LAST_FILE", "_player_last_file", "_player", nullptr, {} };
    ZelvDoubleParameter detune { "PLAYER_DETUNE", "_player_detune", "_player", nullptr, -36, 36, 1, 5, 0, 2, "", false, 1, 0 };
    bool playerReady = false;
    int questions = 0;
    juce::Array<juce::File> loaded;
    // Declared last and so destroyed first, while the parameters and lists that it and its
    // callbacks point to still exist.
    std::unique_ptr<ZelvRecorder> recorder;
};

TEST_F (ZelvRecorderTest, RecordsAtOnceWithoutAutoStopAndWritesAStereo24BitWav)
{
    recorder->toggleAudioRecording();
    EXPECT_TRUE (recorder->isAudioRecording());
    EXPECT_EQ (isRecording.getLabelKey(), "_recorder_recording");

    writeSine (20);
    recorder->toggleAudioRecording();
    EXPECT_FALSE (recorder->isAudioRecording());
    EXPECT_EQ (isRecording.getLabelKey(), "_recorder_isrecording");
    EXPECT_TRUE (recorder->hasAudioRecording());

    // Read without pumping: a stop by toggle has finished the file when it returns, unlike the
    // stop from the render side in the next test.
    auto reader = readWav();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, rate);
    EXPECT_EQ (reader->lengthInSamples, 20 * 512);

    juce::AudioBuffer<float> back (2, 600);
    reader->read (&back, 0, 600, 0, true, true);
    // Sample 599 is number 87 of the second block, so this also checks that the blocks join. The
    // tolerance leaves room for rounding to 24 bits.
    EXPECT_NEAR (back.getSample (0, 599), 0.5f * std::sin (599 * 0.05f), 1.0e-5f);
    EXPECT_NEAR (back.getSample (1, 10), -0.25f, 1.0e-5f);
}

TEST_F (ZelvRecorderTest, AutoStopArmsUntilTheFirstNoteAndStopsOnlyWhenNothingSounds)
{
    autoStop.setBoolValue (true, true, false);
    recorder->toggleAudioRecording();
    EXPECT_TRUE (recorder->isAudioRecordingArmed());
    EXPECT_FALSE (recorder->isAudioRecording());
    EXPECT_EQ (isRecording.getLabelKey(), "_recorder_ready");

    writeSine (4); // armed: nothing is written
    recorder->startArmedAudioRecording();
    EXPECT_TRUE (recorder->isAudioRecording());
    EXPECT_EQ (isRecording.getLabelKey(), "_recorder_recording");
    // Of the 18 blocks passed in during this test only these ten are recorded, so the file ends up
    // with 5120 samples.
    writeSine (10);

    recorder->stopAudioRecording (false, true); // the chanter still fades: the recording goes on
    EXPECT_TRUE (recorder->isAudioRecording());

    // Set to true first, so that the check below proves the stop clears it.
    isRecording.setBoolValue (true, true, false);
    recorder->stopAudioRecording (false, false);
    EXPECT_FALSE (recorder->isAudioRecording());
    EXPECT_FALSE (isRecording.getBoolValue());
    EXPECT_EQ (isRecording.getLabelKey(), "_recorder_isrecording");
    writeSine (4); // after the stop: not written

    // The writer is released on the message thread; the file stays for the user to save.
    ASSERT_TRUE (zelvtest::pumpUntil ([this] { auto r = readWav(); return r != nullptr && r->lengthInSamples == 10 * 512; }));
    EXPECT_TRUE (recorder->hasAudioRecording());
}

TEST_F (ZelvRecorderTest, StopsOnlyWithAutoStopOrWhenForced)
{
    recorder->toggleAudioRecording();
    // Without auto stop an unforced stop is ignored, even in silence. The forced one below ends
    // the recording even while something sounds.
    recorder->stopAudioRecording (false, false);
    EXPECT_TRUE (recorder->isAudioRecording());
    recorder->stopAudioRecording (true, true);
    EXPECT_FALSE (recorder->isAudioRecording());
}

TEST_F (ZelvRecorderTest, AStopWithAlmostNothingRecordedLeavesNoFile)
{
    recorder->toggleAudioRecording();
    // Sixteen samples, a third of a millisecond, count as no recording, and the file already begun
    // is deleted.
    writeSine (1, 16);
    recorder->toggleAudioRecording();
    EXPECT_FALSE (recorder->getAudioFile().exists());
    EXPECT_FALSE (recorder->hasAudioRecording());
}

TEST_F (ZelvRecorderTest, AFileThatCannotBeWrittenIsReportedAndNotShownAsRecording)
{
    // A plain file in place of the folder makes creating the WAV fail without relying on access
    // rights.
    const auto notAFolder = folders.root().getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    recorder = makeRecorder (notAFolder);

    // The button is already on when the toggle comes, so the recorder has to switch it back after
    // the failure.
    isRecording.setBoolValue (true, true, false);
    recorder->toggleAudioRecording();
    EXPECT_FALSE (recorder->isAudioRecording());
    EXPECT_FALSE (recorder->isAudioRecordingArmed());
    EXPECT_FALSE (isRecording.getBoolValue());
    EXPECT_EQ (isRecording.getLabelKey(), "_recorder_isrecording");

    ASSERT_TRUE (zelvtest::pumpUntil ([this] { return notices.notices().size() == 1; }));
    EXPECT_EQ (notices.notices()[0].text, recorder->getAudioFile().getFullPathName());
}

TEST_F (ZelvRecorderTest, ShutdownDuringARecordingLeavesACompleteWav)
{
    recorder->toggleAudioRecording();
    writeSine (60);
    // Copied now, because the recorder is gone after the reset. For the same reason readWav cannot
    // be used below.
    const auto file = recorder->getAudioFile();
    recorder.reset();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    // Whatever the writer still held is flushed and the header tells the full length.
    EXPECT_EQ (reader->lengthInSamples, 60 * 512);
    juce::AudioBuffer<float> tail (2, 1);
    reader->read (&tail, 0, 1, 60 * 512 - 1, true, true);
    EXPECT_NEAR (tail.getSample (0, 0), 0.5f * std::sin ((60 * 512 - 1) * 0.05f), 1.0e-5f);
}

TEST_F (ZelvRecorderTest, RenderSideNeitherAllocatesNorLocksOut)
{
    recorder->toggleAudioRecording();
    recorder->startMidiRecording();

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    // Space for the events is reserved before the check begins, as are both starts above, so that
    // only the render calls are measured.
    midi.ensureSize (256);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);

    {
        zelvtest::ScopedRealTimeCheck check;
        for (int i = 0; i < 50; ++i)
        {
            recorder->writeAudio (block, 512);
            recorder->recordMidi (midi);
            recorder->advanceTime (512);
            // The forced stop ends the audio recording in the first pass, so the stop itself is
            // measured too. The other 49 passes cover writeAudio and the stop with no recording
            // running.
            recorder->stopAudioRecording (true, false);
        }
        // Where allocations cannot be counted, the calls still run but the count is not tested.
        if (zelvtest::ScopedRealTimeCheck::isAvailable())
        {
            EXPECT_EQ (check.getAllocations(), 0);
        }
    }
    // One note on for each pass. Stopping the audio leaves the MIDI recording running.
    EXPECT_EQ (recorder->getNumRecordedEvents(), 50);
}

TEST_F (ZelvRecorderTest, MidiRecordingKeepsTheTimeLineOfItsStartTempo)
{
    // Set away from 0, so that the 0 expected after the stop is a real change.
    detune.setDoubleValue (5, true, false);
    recorder->startMidiRecording();
    EXPECT_TRUE (metronomeOn.getBoolValue());
    EXPECT_TRUE (midiIsRecording.getBoolValue());

    tempo.setDoubleValue (60, true, false); // later changes do not move the ticks
    playNote (62, 1.5);
    playNote (64, 3.0);
    recorder->stopMidiRecording();

    EXPECT_FALSE (metronomeOn.getBoolValue());
    EXPECT_FALSE (midiIsRecording.getBoolValue());
    EXPECT_EQ (detune.getDoubleValue(), 0.0);
    ASSERT_EQ (loaded.size(), 1);
    EXPECT_EQ (loaded[0], recorder->getMidiFile());

    const auto file = readMidi();
    EXPECT_EQ (file.getTimeFormat(), 96);
    ASSERT_EQ (file.getNumTracks(), 1);
    const auto& track = *file.getTrack (0);
    ASSERT_EQ (track.getNumEvents(), 2 + 4 + 1); // meta events, notes, end of track
    EXPECT_TRUE (track.getEventPointer (0)->message.isTimeSignatureMetaEvent());
    EXPECT_TRUE (track.getEventPointer (1)->message.isTempoMetaEvent());
    EXPECT_NEAR (track.getEventPointer (1)->message.getTempoSecondsPerQuarterNote(), 0.5, 1.0e-9);
    EXPECT_EQ (track.getEventPointer (2)->message.getNoteNumber(), 62);
    // 1.5 s at the starting 120 bpm is 3 quarter notes, and 3 * 96 ticks is 288. At the later
    // tempo of 60 it would have been 144.
    EXPECT_EQ (track.getEventPointer (2)->message.getTimeStamp(), 288.0);

    juce::MemoryBlock bytes;
    recorder->getMidiFile().loadFileAsData (bytes);
    ASSERT_GT (bytes.getSize(), 14u);
    // The 14 bytes are the header chunk of a standard MIDI file: a length of 6, format 1, one
    // track and 0x60, which is 96 ticks per quarter note.
    EXPECT_EQ (juce::String::toHexString (bytes.getData(), 14, 0), "4d546864000000060001000100" "60");
}

TEST_F (ZelvRecorderTest, ARecordingOfOneNoteKeepsThePreviousFile)
{
    recorder->startMidiRecording();
    playNote (60, 0.1);
    playNote (62, 0.2);
    recorder->stopMidiRecording();
    const auto before = recorder->getMidiFile().loadFileAsString();
    ASSERT_TRUE (before.isNotEmpty());

    recorder->startMidiRecording();
    // A single note is too little to replace the file, while the two notes above were enough.
    // Nothing is loaded into the player either, so the count stays at 1.
    playNote (67, 0.1);
    recorder->stopMidiRecording();
    EXPECT_EQ (recorder->getMidiFile().loadFileAsString(), before);
    EXPECT_EQ (loaded.size(), 1);
}

TEST_F (ZelvRecorderTest, TheSlowestTempoStillFitsTheTempoEvent)
{
    // One beat per minute is 60000000 microseconds per quarter note, but a tempo event has only
    // three bytes for it. The value is held at the largest that fits, 0xffffff, about 16.8 s.
    tempo.setDoubleValue (1, true, false);
    recorder->startMidiRecording();
    playNote (60, 0.1);
    playNote (62, 0.2);
    recorder->stopMidiRecording();

    const auto file = readMidi();
    const auto& message = file.getTrack (0)->getEventPointer (1)->message;
    ASSERT_TRUE (message.isTempoMetaEvent());
    EXPECT_NEAR (message.getTempoSecondsPerQuarterNote(), 0xffffff / 1.0e6, 1.0e-9);
}

TEST_F (ZelvRecorderTest, ANewRecordingOverTheLoadedOneAsksFirst)
{
    playerReady = true;
    // Another spelling of the same file is still the same file.
    lastFile.setValue (recorder->getMidiFile().getFullPathName() + "/", true);
    midiIsRecording.setBoolValue (true, true, false);

    // Recording now would overwrite the tune in the player, so the toggle asks, starts nothing and
    // switches the button back off.
    recorder->toggleMidiRecording();
    EXPECT_EQ (questions, 1);
    EXPECT_FALSE (recorder->isMidiRecording());
    EXPECT_FALSE (midiIsRecording.getBoolValue());

    // With another file loaded there is nothing to lose, so the recording starts and the count
    // stays at 1.
    lastFile.setValue (folders.temp().getChildFile ("tune.bww").getFullPathName(), true);
    recorder->toggleMidiRecording();
    EXPECT_EQ (questions, 1);
    EXPECT_TRUE (recorder->isMidiRecording());
    recorder->toggleMidiRecording();
    EXPECT_FALSE (recorder->isMidiRecording());
}

TEST_F (ZelvRecorderTest, ExportCopiesTheRecordingAndReportsAFailedCopy)
{
    playerReady = true;
    recorder->startMidiRecording();
    playNote (60, 0.1);
    playNote (62, 0.2);
    recorder->stopMidiRecording();
    ASSERT_TRUE (recorder->isMidiRecordingLoaded());

    const auto target = folders.userData().getChildFile ("mine.mid");
    EXPECT_TRUE (recorder->exportMidiRecording (target));
    EXPECT_EQ (target.loadFileAsString(), recorder->getMidiFile().loadFileAsString());
    EXPECT_EQ (loaded.getLast(), target);

    // The export above loaded the copy, so the recording is made the current file again before the
    // failing case.
    lastFile.setValue (recorder->getMidiFile().getFullPathName(), true);
    const auto loadsBefore = loaded.size();
    EXPECT_FALSE (recorder->exportMidiRecording (folders.userData())); // a folder cannot be replaced by the copy
    ASSERT_TRUE (zelvtest::pumpUntil ([this] { return notices.notices().size() == 1; }));
    EXPECT_EQ (notices.notices()[0].text, folders.userData().getFullPathName());
    // The recording stays in the player, to be saved elsewhere.
    EXPECT_EQ (loaded.size(), loadsBefore);
    EXPECT_TRUE (recorder->isMidiRecordingLoaded());
}

TEST_F (ZelvRecorderTest, TheTimeLineRestartsWithTheMetronomeOutsideARecording)
{
    // The clock runs without a recording: 4800 samples at 48000 are 0.1 s.
    recorder->advanceTime (4800);
    EXPECT_NEAR (recorder->getMidiRecordingTime(), 0.1, 1e-12);
    recorder->metronomeBeatRestarted();
    EXPECT_EQ (recorder->getMidiRecordingTime(), 0.0);

    recorder->startMidiRecording();
    recorder->advanceTime (4800);
    // During a recording the restart is ignored, since setting the clock back would put later
    // notes before those already recorded.
    recorder->metronomeBeatRestarted();
    EXPECT_NEAR (recorder->getMidiRecordingTime(), 0.1, 1e-12);
}
}
