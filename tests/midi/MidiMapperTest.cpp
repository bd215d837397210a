/*
 * Sends MIDI messages through the mapper and checks what comes out: whether the engine is to see
 * the message, the rewritten bytes, and the parameters, lamps, drones and texts it moved on the
 * way. A test sets up channels and parameters first, then calls send, whose result says whether
 * the message goes to the engine and whose second argument receives the rewritten message. Texts,
 * the config file and preset requests are checked after runDeferredWork, because the event path
 * leaves that work to the message thread. The mapper remembers held notes between messages, so the
 * order of the sends inside a test matters. The last test repeats the event path on its own thread
 * and counts allocations and locks.
 */
#include "MidiMapperFixture.h"

#include "RealTimeCheck.h"
#include "platform/ZelvAudioThread.h"
#include "midi/MidiEventText.h"
#include "params/NotationManager.h"

#include <gmock/gmock.h>

#include <thread>

using ::testing::ElementsAre;

namespace
{
using juce::MidiMessage;
using zelvtest::MidiMapperTest;

// The cast selects JUCE's integer velocity overload; the other one takes a float from 0 to 1. The
// default of 100 is the 64 that ends the note-on bytes expected below.
MidiMessage noteOn (int channel, int note, int velocity = 100)
{
    return MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

MidiMessage noteOff (int channel, int note) { return MidiMessage::noteOff (channel, note); }

// One message with the expected answer of send. The text in what is added to a failure, since all
// cases run in a single loop.
struct EventCase
{
    const char* what;
    MidiMessage in;
    bool forEngine;
    juce::String out;  // the bytes the engine reads, as hex; empty: not checked
};

// Gives lower-case byte pairs with a space between them, so the expected strings have to be
// written in the same form.
juce::String hexOf (const MidiMessage& m) { return juce::String::toHexString (m.getRawData(), m.getRawDataSize()); }

// Fixture for the playing path. Its constructor fixes the fundamental and the reference note, so a
// chanter note n sounds as n - 70 + 67 until a test changes one of them.
class MidiEventPathTest : public MidiMapperTest
{
protected:
    MidiEventPathTest()
    {
        useChannels();
        // Relative note 0 comes in as 70 and sounds as 67; the chanter plays the plain scale.
        configuration->modeManagement->setBoolValue (false, false, true);
        note (ZelvIds::INSTBB3CORRESPONDANCE).setNote (67, true);
        note (ZelvIds::MIDI_CURRENT_BB3_EQUIV).setNote (70, true);
        // Comes after the two notes are set, because the mapping is computed from them. A test
        // that changes either note has to call it again before sending.
        mapper->updateChanterMapping();
    }
};

TEST_F (MidiEventPathTest, MessagesInAndWhatTheEngineSees)
{
    // Chanter notes are on channel 1: 72 is relative note 2 and sounds as 67 + 2 = 69, hex 45; 71
    // becomes 68, hex 44. Channel 2 is the keyboard, where 60 stays hex 3c. The low digit of the
    // first byte is the channel less one, so channel 16 gives 9f.
    const EventCase cases[] = {
        { "chanter note rewritten through the fundamental and reference", noteOn (1, 72), true, "90 45 64" },
        { "chanter note-off rewritten alike", noteOff (1, 71), true, "80 44 00" },
        { "keyboard note keeps its number", noteOn (2, 60), true, "91 3c 64" },
        { "a channel nobody listens to", noteOn (4, 60), false, "" },
        { "channel 16 plays as a keyboard note without detune", noteOn (16, 50, 90), true, "9f 32 5a" },
        { "controller without an assignment", MidiMessage::controllerEvent (1, 7, 20), false, "" },
        { "system message", MidiMessage::midiClock(), false, "" },
        { "polyphonic aftertouch", MidiMessage::aftertouchChange (1, 60, 30), false, "" },
    };

    for (const auto& c : cases)
    {
        MidiMessage out;
        EXPECT_EQ (send (c.in, &out), c.forEngine) << c.what;

        // Messages that are not for the engine carry no expected bytes, so just the result of send
        // is checked for them.
        if (c.out.isNotEmpty())
        {
            EXPECT_EQ (hexOf (out), c.out) << c.what;
        }
    }
}

// The mode shift is applied to the relative note, before the sounding reference is added: 71 is
// relative note 1, the mode makes it 2, and 67 + 2 = 69 sounds. Without mode management the same
// key would give 68.
TEST_F (MidiEventPathTest, ModeManagementMovesChanterNotesThroughTheSelectedMode)
{
    configuration->modeManagement->setBoolValue (true, false, true);
    mapper->setChanterMode (0);  // moves relative note 1 up a semitone

    MidiMessage out;
    ASSERT_TRUE (send (noteOn (1, 71), &out));
    EXPECT_EQ (out.getNoteNumber(), 67 + 2);

    // A mapped note that would leave the MIDI range is dropped, never wrapped.
    note (ZelvIds::INSTBB3CORRESPONDANCE).setNote (126, true);
    mapper->updateChanterMapping();
    // 73 is relative note 3, and 126 + 3 = 129 lies above 127, the highest MIDI note.
    EXPECT_FALSE (send (noteOn (1, 73)));
}

// The keyboard plays one note at a time and keeps the held keys in order. Releasing a key while
// others are down gives a note-on for the newest key still held, with the velocity that key was
// struck with; releasing the last key gives a note-off.
TEST_F (MidiEventPathTest, KeyboardNotesFollowTheLastNoteHeld)
{
    configuration->keyboardDetune->setDoubleValue (-2.7, true, true);  // snapped to whole semitones
    // Read back rather than written as a number, so the expectations hold whichever whole semitone
    // the parameter snaps -2.7 to.
    const int d = (int) configuration->keyboardDetune->getDoubleValue();

    MidiMessage out;
    send (noteOn (2, 60, 50));
    send (noteOn (2, 64, 100));
    send (noteOn (2, 64, 110));  // pressed again: held once
    // If the second press of 64 had been stored as another held key, this release would bring back
    // 64 instead of 60 with velocity 50.
    ASSERT_TRUE (send (noteOff (2, 64), &out));
    EXPECT_EQ (hexOf (out), hexOf (noteOn (2, 60 + d, 50)));

    ASSERT_TRUE (send (noteOff (2, 60), &out));
    // Passing true also accepts a note-on with velocity 0 as a note-off, so the test does not
    // depend on which of the two forms the mapper sends.
    EXPECT_TRUE (out.isNoteOff (true));
    EXPECT_EQ (out.getNoteNumber(), 60 + d);

    // Releasing a note that is not the newest re-sends the newest with its own velocity.
    send (noteOn (2, 60, 50));
    send (noteOn (2, 64, 100));
    ASSERT_TRUE (send (noteOff (2, 60), &out));
    EXPECT_EQ (hexOf (out), hexOf (noteOn (2, 64 + d, 100)));
    ASSERT_TRUE (send (noteOff (2, 64), &out));
    EXPECT_TRUE (out.isNoteOff (true));

    // After a panic nothing is held: the release of a forgotten note is a note-off.
    send (noteOn (2, 60, 50));
    send (noteOn (2, 64, 100));
    mapper->panic();
    // Had 64 still been held, this release would have produced a note-on for it with velocity 100;
    // velocity 0 shows that the list was emptied.
    ASSERT_TRUE (send (noteOff (2, 60), &out));
    EXPECT_EQ (out.getVelocity(), 0);
}

TEST_F (MidiEventPathTest, KeyboardNotesTheDetuneMovesOutOfTheMidiRangeAreDropped)
{
    struct Case
    {
        double detune;
        int key;
        int sounding;  // -1: dropped
    };

    // The cases sit on both sides of each limit: 35 - 36 = -1 is dropped and 36 - 36 = 0 plays,
    // while 91 + 36 = 127 plays and 92 + 36 = 128 is dropped.
    const Case cases[] = { { -36, 10, -1 }, { -36, 35, -1 }, { -36, 36, 0 }, { -36, 40, 4 },
                           { 36, 91, 127 }, { 36, 92, -1 }, { 36, 127, -1 } };

    for (const auto& c : cases)
    {
        configuration->keyboardDetune->setDoubleValue (c.detune, true, true);
        MidiMessage out;
        const bool played = send (noteOn (2, c.key), &out);
        EXPECT_EQ (played, c.sounding >= 0) << c.key << " moved by " << c.detune;

        if (played)
        {
            EXPECT_EQ (out.getNoteNumber(), c.sounding) << c.key << " moved by " << c.detune;
        }

        // Releasing the key and then calling panic leaves nothing held, so a key from one case
        // cannot be re-sent under the detune of the next.
        send (noteOff (2, c.key));
        mapper->panic();
    }

    // A dropped key is not held: releasing the note under it is a plain note-off.
    configuration->keyboardDetune->setDoubleValue (-36, true, true);
    send (noteOn (2, 60));
    EXPECT_FALSE (send (noteOn (2, 10)));
    MidiMessage out;
    // Key 10 would sound at -26 and was dropped. If it had been stored as held, it would be the
    // newest key and this release would try to re-send it; instead 60 is released at 60 - 36 = 24.
    ASSERT_TRUE (send (noteOff (2, 60), &out));
    EXPECT_TRUE (out.isNoteOff (true));
    EXPECT_EQ (out.getNoteNumber(), 24);
}

// Bends and pressure reach the sound through parameters, so the parameter values are checked here
// rather than the outgoing bytes.
TEST_F (MidiEventPathTest, PitchBendAndAftertouchMoveTheirParameters)
{
    auto& bend = real (ZelvIds::PITCHBEND);
    configuration->pitchBendRange->setDoubleValue (1.0, true, true);
    real (ZelvIds::PITCHBEND_EMPHASIZER).setDoubleValue (0.0, true, true);

    EXPECT_TRUE (send (MidiMessage::pitchWheel (1, 8192)));
    // The middle of 0 to 16383 is 8191.5, so wheel value 8192 lies half a step above it. With a
    // range of one semitone the factor is 2 to the power 2 * 0.5 / 16383 / 12, about 1.0000035,
    // which is 1.000004 at six decimals.
    EXPECT_DOUBLE_EQ (bend.getDoubleValue(), 1.000004);

    // A jump to exactly 0 right after the centre is a controller glitch; from 5000 it is a bend.
    send (MidiMessage::pitchWheel (1, 0));
    EXPECT_DOUBLE_EQ (bend.getDoubleValue(), 1.000004);
    // Moves the wheel away from the centre first, so that the 0 that follows is taken as the end
    // of a real movement.
    send (MidiMessage::pitchWheel (1, 5000));
    send (MidiMessage::pitchWheel (1, 0));
    // 8191.5 / 16383 is exactly one half, so the exponent comes to -1/12: the full downward bend
    // is one semitone, a factor of about 0.944.
    EXPECT_NEAR (bend.getDoubleValue(), std::pow (2.0, -2.0 * 8191.5 / 16383.0 / 12.0), 1.0e-6);

    configuration->aftertouch->setBoolValue (true, true, true);
    configuration->aftertouchRange->setDoubleValue (0.2, true, true);
    configuration->aftertouchSpeed->setSelectedValue (3, true);
    EXPECT_TRUE (send (MidiMessage::channelPressureChange (2, 127)));
    // Full pressure 127 with range 0.2 and speed selection 3 is expected to give 0.2 to the power
    // 0.4, about 0.525.
    EXPECT_NEAR (real (ZelvIds::PITCHBENDUP).getDoubleValue(), std::pow (0.2, 0.4), 1.0e-6);

    flag (ZelvIds::MIDI_CHANTER_PITCHBEND).setBoolValue (false, true, true);
    bend.setDoubleValue (1.0, true, true);
    // With the chanter's pitch bend switched off the wheel is refused altogether: the message does
    // not go to the engine and the parameter keeps the 1.0 set just before.
    EXPECT_FALSE (send (MidiMessage::pitchWheel (1, 100)));
    EXPECT_DOUBLE_EQ (bend.getDoubleValue(), 1.0);
}

// A lamp parameter holds a code rather than a brightness: 2 after a message the mapper had no use
// for, 3 after one it handled.
TEST_F (MidiEventPathTest, LampsTellHandledFromUnhandled)
{
    auto& chanterLamp = real (ZelvIds::MIDI_CHANTER_ACTIVITY);
    auto& keyboardLamp = real (ZelvIds::MIDI_KEYBOARD_ACTIVITY);

    send (MidiMessage::controllerEvent (1, 7, 1));
    EXPECT_EQ (chanterLamp.getDoubleValue(), 2.0);
    send (noteOn (1, 70));
    EXPECT_EQ (chanterLamp.getDoubleValue(), 3.0);

    // Channel 16 plays with chanter and keyboard off and touches neither lamp.
    configuration->chanterOn->setBoolValue (false, true, true);
    configuration->keyboardOn->setBoolValue (false, true, true);
    // Cleared first, so that a write caused by the channel 16 note would show as a value other
    // than 0.
    keyboardLamp.setDoubleValue (0.0, true, true);
    EXPECT_TRUE (send (noteOn (16, 60)));
    EXPECT_EQ (keyboardLamp.getDoubleValue(), 0.0);
    EXPECT_EQ (chanterLamp.getDoubleValue(), 3.0);
}

// A drone note is used up by the mapper, which calls the engine instead of passing the message on.
// Start mode 4 listens for droneNote, 40 here, and mode 3 for DRONE_NOTE_1, 45 here; both need the
// drone channel.
TEST_F (MidiEventPathTest, DroneNotesStartAndStopTheDrones)
{
    configuration->droneStartMode->setSelectedValue (4, true);
    configuration->droneChannel->setSelectedValue (4, true);  // MIDI channel 3
    configuration->droneNote->setNote (40, true);
    configuration->droneStartLength->setSelectedValue (1, true);

    EXPECT_FALSE (send (noteOn (3, 40)));
    EXPECT_FALSE (send (noteOff (3, 40)));
    EXPECT_TRUE (send (noteOn (1, 40)));  // another channel: a chanter note

    configuration->droneStartMode->setSelectedValue (3, true);
    configuration->droneStartLength->setSelectedValue (2, true);
    note ("DRONE_NOTE_1").setNote (45, true);
    EXPECT_FALSE (send (noteOn (3, 45)));

    // The first flag of each pair is start or stop, the second is true with start length 1 and
    // false with 2. Having exactly three calls also shows that note 40 on channel 1 did not reach
    // the drones.
    EXPECT_THAT (engine.droneCalls, ElementsAre (std::pair (true, true), std::pair (false, true), std::pair (true, false)));

    // An engine that has left is not called; the mapper keeps the shared state.
    mapper->setSource (nullptr);
    // The release is still recognised as a drone note and kept from the engine, although there is
    // no source left to call.
    EXPECT_FALSE (send (noteOff (3, 45)));
    EXPECT_EQ (engine.droneCalls.size(), 3u);
    EXPECT_NE (MidiMapperCore::instance(), nullptr);
}

// Controller 123 is obeyed here even though it arrives on channel 5, where neither the chanter nor
// the keyboard plays. It stops the chanter once, switches the drone flag off and forgets the held
// keys.
TEST_F (MidiEventPathTest, ControllerOneTwentyThreeSilencesEverything)
{
    useChannels (2, 3, 1);
    auto& drones = flag (ZelvIds::DRONE_ON_GEN);
    drones.setBoolValue (true, true, true);
    send (noteOn (2, 60));
    send (noteOn (2, 64));

    EXPECT_FALSE (send (MidiMessage::allNotesOff (5)));
    EXPECT_EQ (engine.chanterStops.load(), 1);
    EXPECT_FALSE (drones.getBoolValue());

    MidiMessage out;
    send (noteOff (2, 60), &out);
    // Key 64 was struck after 60 and never released, so without the reset this release would
    // re-send it with velocity 100.
    EXPECT_EQ (out.getVelocity(), 0);
}

TEST_F (MidiEventPathTest, ConsoleAndLastEventTextsAreWrittenOnTheMessageThread)
{
    auto& console = text (ZelvIds::MIDI_LAST_INPUT);
    flag (ZelvIds::MIDI_CONSOLE_ACTIVE).setBoolValue (true, false, true);
    ASSERT_TRUE (console.getText().endsWith ("Console ON\n"));

    send (noteOn (1, 70, 99));
    send (MidiMessage::controllerEvent (2, 7, 3));
    send (MidiMessage::midiClock());
    // Publishes the text of the last event for the deferred work to write. The clock was sent
    // last, yet the text expected below is the controller's, so a clock does not replace it.
    mapper->publishLastEvent();
    runDeferredWork();

    const auto lines = juce::StringArray::fromLines (console.getText());
    EXPECT_TRUE (lines[0].endsWith (" Channel 2   Ctrl Chng \t7    --   Value    3")) << lines[0];
    EXPECT_TRUE (lines[1].endsWith ("     Channel 1   Note On   \t70   " + NotationManager::getNoteName (70).paddedRight (' ', 5)
                                    + "Velocity 99")) << lines[1];
    EXPECT_TRUE (lines[2].endsWith ("Console ON"));
    EXPECT_EQ (text (ZelvIds::MIDI_LAST_EVENT).getText(), "CH2  CC7 3");

    // The console keeps its newest 20000 characters.
    console.setValue (juce::String::repeatedString ("x", 30000), true);
    send (noteOff (1, 70));
    runDeferredWork();
    // 30000 old characters plus one new line exceed the limit. Since new text stands in front,
    // cutting the end removes the oldest text first.
    EXPECT_EQ (console.getText().length(), MidiMapper::consoleLength);
    EXPECT_TRUE (console.getText().contains ("Canal 1   Note Off  \t70"));
}

TEST (MidiEventText, ShortTextsAndTimeStamps)
{
    // MIDI numbers programs from 0 and the text counts from 1, so program 4 is shown as 5.
    // Channels are already counted from 1 in JUCE.
    EXPECT_EQ (MidiEventText::shortText (MidiMessage::programChange (3, 4)), "CH3  PC 5");
    EXPECT_EQ (MidiEventText::shortText (MidiMessage::pitchWheel (12, 8192)), "CH12 PB 8192");
    EXPECT_EQ (MidiEventText::shortText (MidiMessage::channelPressureChange (1, 9)), "CH1  PR 9");
    EXPECT_EQ (MidiEventText::shortText (MidiMessage::aftertouchChange (1, 60, 9)), "CH1  AT 9 Note 60");
    EXPECT_EQ (MidiEventText::shortText (MidiMessage::midiStart()), "");
    EXPECT_EQ (MidiEventText::consoleLine (MidiMessage::midiStop(), 0), "Stop MIDI\n");

    // JUCE counts months from 0, so this is January. The fields are local time, as is the expected
    // text, and the 45 milliseconds are padded to three digits.
    const juce::int64 ms = juce::Time (2026, 0, 5, 7, 8, 9, 45).toMilliseconds();
    EXPECT_EQ (MidiEventText::timeStamp (ms), "07:08:09.045     ");
}

// ---- the control channel

class MidiControlTest : public MidiMapperTest
{
protected:
    // The kind is a parameter so that a derived fixture can run the same set-up as another
    // deliverable. With these channel settings controls are accepted on channels as far apart as
    // 1, 5 and 9, while channel 1 still plays the chanter.
    explicit MidiControlTest (ZelvDeliverable::Kind kind = ZelvDeliverable::Kind::plugin) : MidiMapperTest (kind)
    {
        useChannels (2, 3, 1);
    }

    // Chooses which parameter the next learned message is assigned to. Selection values start at 1
    // and assignment indices at 0, hence the + 1; the id must already be registered, or there is
    // no index to select.
    void select (const juce::String& id)
    {
        global().getStringEnumParameter (ZelvIds::MIDI_CONTROL_PARAMETER)->setSelectedValue (assignmentIndex (id) + 1, true);
    }

    ZelvBoolParameter& learn() { return *global().getBoolParameter (ZelvIds::MIDI_CONTROL_LEARN); }
};

// Learning takes the first suitable message for the selected parameter and then switches itself
// off. After that the controller moves the parameter over its whole display range, and inversed
// swaps the two ends.
TEST_F (MidiControlTest, LearnsAControllerThatThenMovesItsParameter)
{
    ASSERT_GE (assignmentIndex (ZelvIds::VOLUME), 0);
    select (ZelvIds::VOLUME);
    learn().setBoolValue (true, true, true);

    send (noteOn (1, 60));                           // a continuous parameter learns no note
    EXPECT_TRUE (learn().getBoolValue());
    send (MidiMessage::controllerEvent (1, 21, 5));  // captured, and goes on
    EXPECT_FALSE (learn().getBoolValue());
    EXPECT_TRUE (assignment (ZelvIds::VOLUME).isCC);
    EXPECT_EQ (assignment (ZelvIds::VOLUME).number.load(), 21);

    // The new assignment reaches the config file through deferred work, so the file is read back
    // only after this.
    runDeferredWork();
    const auto config = juce::parseXML (MidiMapperCore::instance()->getConfigFile());
    ASSERT_NE (config, nullptr);
    auto* entry = config->getChildByName ("MIDI")->getChildByAttribute ("name", ZelvIds::VOLUME);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getIntAttribute ("value"), 21);

    auto& volume = real (ZelvIds::VOLUME);
    // Learned on channel 1 but moved from channel 9: the assignment goes by controller number. The
    // message is used up, and its value 127 stands for the top of the range.
    EXPECT_FALSE (send (MidiMessage::controllerEvent (9, 21, 127)));
    EXPECT_DOUBLE_EQ (volume.getDisplayValue(), volume.getDisplayMaximum());

    assignment (ZelvIds::VOLUME).inversed = true;
    send (MidiMessage::controllerEvent (9, 21, 127));
    EXPECT_DOUBLE_EQ (volume.getDisplayValue(), volume.getDisplayMinimum());
}

// Controller 126 leaves learning switched on, waiting for another message. For controller 96 the
// assignment takes the message's value, 5, and not the controller number.
TEST_F (MidiControlTest, ControllersTwelveSixAndOverAreNotLearnedAndBankControllersLearnTheirValue)
{
    select (ZelvIds::GAIN);
    learn().setBoolValue (true, true, true);
    send (MidiMessage::controllerEvent (1, 126, 1));
    EXPECT_TRUE (learn().getBoolValue());
    send (MidiMessage::controllerEvent (1, 96, 5));
    EXPECT_EQ (assignment (ZelvIds::GAIN).number.load(), 5);
}

TEST_F (MidiControlTest, AParameterRegisteredLaterIsLearnedAndMoved)
{
    // Must come before select, which looks up the index that this registration creates.
    mapper->registerMidiParameter (ZelvIds::PITCHBEND_EMPHASIZER, "PBEMPH", false, false);
    ASSERT_GE (assignmentIndex (ZelvIds::PITCHBEND_EMPHASIZER), 0);
    EXPECT_EQ (registry->findParameter (ZelvIds::PITCHBEND_EMPHASIZER)->getShortName(), "PBEMPH");

    select (ZelvIds::PITCHBEND_EMPHASIZER);
    learn().setBoolValue (true, true, true);
    send (MidiMessage::controllerEvent (1, 30, 1));
    ASSERT_EQ (assignment (ZelvIds::PITCHBEND_EMPHASIZER).number.load(), 30);

    auto& emphasis = real (ZelvIds::PITCHBEND_EMPHASIZER);
    EXPECT_FALSE (send (MidiMessage::controllerEvent (1, 30, 127)));
    EXPECT_DOUBLE_EQ (emphasis.getDisplayValue(), emphasis.getDisplayMaximum());
}

// One way of reading a switch, with the parameter state expected after each of four messages.
struct SwitchCase
{
    int switchType;
    bool inversed;
    std::vector<bool> afterEach;  // press, release, press, release
};

TEST_F (MidiControlTest, LearnedNotesSwitchWithEachSwitchType)
{
    select (ZelvIds::DRONE_ON);
    learn().setBoolValue (true, true, true);
    EXPECT_TRUE (send (noteOn (1, 80)));  // learned, and the chanter still plays it
    ASSERT_FALSE (learn().getBoolValue());
    EXPECT_FALSE (assignment (ZelvIds::DRONE_ON).isCC);
    EXPECT_EQ (assignment (ZelvIds::DRONE_ON).number.load(), 80);

    // Momentary follows the key, or its opposite when inversed. Toggle changes on each press and
    // ignores releases: on, on, off, off. Automatic switches on at the first press and stays on
    // after a short release; the second press leaves it on, and it goes off at the second release.
    const SwitchCase cases[] = {
        { MidiAssignment::momentary, false, { true, false, true, false } },
        { MidiAssignment::momentary, true, { false, true, false, true } },
        { MidiAssignment::toggle, false, { true, true, false, false } },
        { MidiAssignment::automatic, false, { true, true, true, false } },  // short presses toggle
    };

    auto& drone = flag (ZelvIds::DRONE_ON);

    for (const auto& c : cases)
    {
        assignment (ZelvIds::DRONE_ON).switchType = c.switchType;
        assignment (ZelvIds::DRONE_ON).inversed = c.inversed;
        // Puts the parameter into its resting state, which is on for an inversed switch, so that
        // no case starts from where the previous one ended.
        drone.setBoolValue (c.inversed, true, true);
        std::vector<bool> seen;

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FALSE (send (i % 2 == 0 ? noteOn (5, 80) : noteOff (5, 80))) << "consumed";
            seen.push_back (drone.getBoolValue());
        }

        EXPECT_EQ (seen, c.afterEach) << "switch type " << c.switchType << (c.inversed ? " inversed" : "");
    }
}

// Listed program numbers count from 1 while the message counts from 0, so message 7 finds the
// entry 8 of March. The preset is only requested, by writing its id to pendingPresetId during the
// deferred work.
TEST_F (MidiControlTest, ProgramChangesSelectListedPresetsOrAreLearned)
{
    auto* core = MidiMapperCore::instance();
    text (ZelvIds::PRESET_NAME).setValue ("Reel", true);
    engine.presetIds = { { "Reel", 1001 }, { "March", 2003 } };
    core->setProgramChange ("March", 8, false);

    // Listed for another preset: that preset is asked for, and the message goes on.
    EXPECT_FALSE (send (MidiMessage::programChange (1, 7)));
    runDeferredWork();
    EXPECT_EQ (engine.pendingPresetId.load(), 2003);

    // Listed for the preset in use: nothing is reloaded.
    engine.pendingPresetId = -1;
    core->setProgramChange ("Reel", 3, false);
    send (MidiMessage::programChange (1, 2));
    runDeferredWork();
    EXPECT_EQ (engine.pendingPresetId.load(), -1);

    // With the preset's learn toggle on, the number is given to the current preset.
    auto& toggle = flag (ZelvIds::PRESET_PC_TOGGLE);
    toggle.setBoolValue (true, true, true);
    EXPECT_FALSE (send (MidiMessage::programChange (1, 0)) );
    // Learning ends at once on the event path, while storing the number and updating the displayed
    // value wait for the deferred work. Message 0 is stored as number 1.
    EXPECT_FALSE (toggle.getBoolValue());
    runDeferredWork();
    EXPECT_EQ (mapper->getProgramChange(), 1);
    EXPECT_EQ (real (ZelvIds::PRESET_PC_VALUE).getDoubleValue(), 1.0);
    EXPECT_EQ (toggle.getLabelKey(), "_clear_pc");
    EXPECT_TRUE (core->getProgramListFile().existsAsFile());

    mapper->clearProgramChange();
    EXPECT_EQ (mapper->getProgramChange(), -1);
    EXPECT_EQ (real (ZelvIds::PRESET_PC_VALUE).getDoubleValue(), -1.0);
    EXPECT_TRUE (real (ZelvIds::PRESET_PC_VALUE).isHidden());
}

// The standalone program: no host is told of parameter changes (JUCE's host notification locks).
class MidiRealTimeTest : public MidiControlTest
{
protected:
    MidiRealTimeTest() : MidiControlTest (ZelvDeliverable::Kind::standalone) {}
};

// The parameters set first open as many branches as possible: the console writes lines, a note is
// learned, and a program change finds a listed preset. Work that needs memory or a lock has to be
// postponed, and the expectations at the end show that it was still done.
TEST_F (MidiRealTimeTest, TheEventPathNeitherAllocatesNorLocks)
{
    if (! zelvtest::ScopedRealTimeCheck::isAvailable())
        GTEST_SKIP() << "no real-time check in this build";

    flag (ZelvIds::MIDI_CONSOLE_ACTIVE).setBoolValue (true, true, true);
    select (ZelvIds::DRONE_ON);
    MidiMapperCore::instance()->setProgramChange ("March", 8, false);
    engine.presetIds = { { "March", 2003 } };
    flag (ZelvIds::MIDI_CHANTER_LEARN).setBoolValue (true, true, true);

    const MidiMessage messages[] = {
        noteOn (1, 70), noteOff (1, 70), noteOn (2, 60), noteOn (2, 64), noteOff (2, 64), noteOn (16, 50),
        MidiMessage::pitchWheel (1, 1000), MidiMessage::channelPressureChange (2, 40),
        MidiMessage::programChange (1, 7), MidiMessage::controllerEvent (1, 7, 3),
    };

    // Starting at -1 makes the test fail if the thread never gets as far as storing the counts.
    int allocations = -1, locks = -1;

    // Learning is switched on before the check begins, because setting a parameter is not part of
    // the measured path. The counts are copied out while the check still exists.
    std::thread audio ([&]
    {
        // The first pass learns a note into DRONE_ON; the second moves it.
        learn().setBoolValue (true, true, true);
        const ZelvAudioThread::Scope audioThread;  // the render's
        zelvtest::ScopedRealTimeCheck check;

        // Each message is copied because the mapper rewrites the one it is given, and the second
        // pass needs the original. JUCE keeps messages this short inside the object, so the copies
        // allocate nothing.
        for (int pass = 0; pass < 2; ++pass)
            for (auto m : messages)
                mapper->processMidiMessage (m);

        mapper->publishLastEvent();
        mapper->panic();
        allocations = check.getAllocations();
        locks = check.getLocks();
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);

    // Runs after the join, so the postponed work is done on the test's own thread and outside the
    // count.
    runDeferredWork();
    EXPECT_EQ (engine.pendingPresetId.load(), 2003);
    // 70 is the first note of the first pass, so it is the one learned; program 7 then shows as 8
    // in the console.
    EXPECT_EQ (assignment (ZelvIds::DRONE_ON).number.load(), 70);
    EXPECT_TRUE (text (ZelvIds::MIDI_LAST_INPUT).getText().contains ("Prog Chng \t8"));
}
}
