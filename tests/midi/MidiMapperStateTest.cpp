/*
 * Drives the MIDI mapper through its parameters, its event path and its preset XML, then checks
 * the resulting state. The first suite works on the single mapper of MidiMapperFixture.h, with its
 * recording engine; the second builds two whole contexts and checks that a change saved by one
 * reaches the other. A setter's second argument matters throughout: the tests pass true to prepare
 * a value and false where the mapper is expected to react. Events only hand work over, so tests
 * that send notes must run the deferred work before they read the configuration.
 */
#include "MidiMapperFixture.h"

#include "midi/Transposer.h"

#include <array>
#include <thread>

namespace
{
using zelvtest::MidiMapperTest;

class MidiMapperStateTest : public MidiMapperTest
{
protected:
    // Once the file exists this stays true, so a test can use it to show the first save but not a
    // later one.
    bool configFileWritten() const { return MidiMapperCore::instance()->getConfigFile().existsAsFile(); }
};

TEST_F (MidiMapperStateTest, ControllerTypeOrKeyboardSetsChannelsDronesAndFundamental)
{
    auto& type = choice (ZelvIds::MIDI_CONTROLER_DEFAULT_TYPE);
    // The default type and the configuration's own type are separate: the first stands on keyboard
    // while the second already resolves to a definition.
    ASSERT_EQ (type.getSelectedValue(), MidiMapper::keyboardControllerType);
    ASSERT_EQ (mapper->getControllerIndex(), 0);  // the configuration's type 2, "Chanter"

    type.setSelectedValue (5, false);
    auto& c = *configuration;
    EXPECT_EQ (c.chanterType->getSelectedValue(), 5);
    EXPECT_EQ (mapper->getControllerIndex(), 1);
    // The definition's chanter channel 3 becomes selector value 4, since a selector holds the
    // channel plus one. By the same rule, value 1 for the drones below stands for any channel.
    EXPECT_EQ (c.chanterChannel->getSelectedValue(), 4);
    EXPECT_EQ (c.droneChannel->getSelectedValue(), 1);
    EXPECT_EQ (c.droneNote->getNote(), 40);
    EXPECT_EQ (c.droneStartLength->getSelectedValue(), 2);
    EXPECT_EQ (c.droneStartMode->getSelectedValue(), 4);
    EXPECT_FALSE (c.droneNote->isHidden());
    EXPECT_TRUE (c.chanterOn->getBoolValue());
    EXPECT_FALSE (c.keyboardOn->getBoolValue());
    EXPECT_EQ (note (ZelvIds::MIDI_CURRENT_BB3_EQUIV).getNote(), 62);
    EXPECT_TRUE (configFileWritten());

    // Keyboard and chanter exclude each other here: each choice of type turns one on and the other
    // off. The drone note is hidden for the keyboard, while the drone channel stays visible.
    type.setSelectedValue (MidiMapper::keyboardControllerType, false);
    EXPECT_TRUE (c.keyboardOn->getBoolValue());
    EXPECT_FALSE (c.chanterOn->getBoolValue());
    EXPECT_EQ (c.droneStartMode->getSelectedValue(), 3);
    EXPECT_TRUE (c.modeManagement->isHidden());
    EXPECT_TRUE (c.droneNote->isHidden());
    EXPECT_FALSE (c.droneChannel->isHidden());
    EXPECT_FALSE (flag (ZelvIds::DRONE_AUTO_ON_OFF).getBoolValue());

    // A type without a definition keeps the channels and leaves no controller.
    c.chanterType->addItem (9, "gone");
    // Value 9 can be selected because it was just added to the list, but no definition in the
    // library has that id. The chanter channel is still the 4 that type 5 set.
    c.chanterType->setSelectedValue (9, false);
    EXPECT_EQ (mapper->getControllerIndex(), -1);
    EXPECT_EQ (c.chanterChannel->getSelectedValue(), 4);
}

TEST_F (MidiMapperStateTest, ChanterLearnTakesTheLastNoteAndEndsAfterFiveSeconds)
{
    useChannels();
    auto& learn = flag (ZelvIds::MIDI_CHANTER_LEARN);
    auto& timerText = text (ZelvIds::MIDI_CHANTER_LEARN_TIMER);
    learn.setBoolValue (true, false, true);
    EXPECT_FALSE (timerText.isHidden());

    EXPECT_FALSE (send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)));  // not played
    // While learning, a later note replaces an earlier one, so 65 wins over the 60 sent before it.
    send (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 90));
    // The event path only notes the learned key; the configuration is checked after this call has
    // carried the work over.
    runDeferredWork();

    auto& c = *configuration;
    EXPECT_EQ (c.bb3Equivalent->getNote(), 65);
    EXPECT_EQ (c.forcedFundamental, 65);
    EXPECT_TRUE (c.bb3Forced->getBoolValue());
    EXPECT_TRUE (c.bb3Forced->isEnabled());
    EXPECT_EQ (note (ZelvIds::MIDI_CURRENT_BB3_EQUIV).getNote(), 65);

    // Fifty ticks make up the five seconds, so a tick stands for 100 ms. After 49 of them 0.1 s is
    // left, which the timer text rounds up to "1".
    for (int tick = 0; tick < 49; ++tick)
        mapper->timerCallback();

    EXPECT_TRUE (learn.getBoolValue());
    EXPECT_EQ (timerText.getText(), "1");
    // The learned note already applies at this point, but it is saved only when learning ends.
    EXPECT_FALSE (configFileWritten());

    mapper->timerCallback();
    EXPECT_FALSE (learn.getBoolValue());
    EXPECT_TRUE (timerText.isHidden());
    EXPECT_TRUE (configFileWritten());

    // Learning the controller's own fundamental is no forcing.
    mapper->learnChanterFundamental (70);
    // 70 is the fundamental in the "Chanter" definition, so nothing differs from the controller
    // and the switch for forcing is turned off and disabled.
    EXPECT_FALSE (c.bb3Forced->getBoolValue());
    EXPECT_FALSE (c.bb3Forced->isEnabled());
    EXPECT_EQ (c.bb3Equivalent->getNote(), 70);
}

TEST_F (MidiMapperStateTest, EditingAFingeringsDetuneMakesTheCustomModeAndPreviewsTheNote)
{
    note (ZelvIds::INSTBB3CORRESPONDANCE).setNote (67, true);
    configuration->modeManagement->setBoolValue (true, true, true);
    flag (ZelvIds::MIDI_CHANTER_ALTERATION).setBoolValue (true, true, true);
    // The settings above were made without reactions, so the mapping is brought up to date by hand
    // before the list of notes is read.
    mapper->updateChanterMapping();

    auto& outNotes = *registry->getNoteEnumParameter (ZelvIds::MIDI_CHANTER_OUT_NOTE);
    auto& detune = real (ZelvIds::MIDI_CHANTER_DETUNE);
    auto& next = note (ZelvIds::NEXT_NOTE);
    ASSERT_EQ (outNotes.getNumItems(), 3);

    // Value 3 is the third fingering, MIDI note 72. Choosing it loads that fingering's detune,
    // which is 0 so far.
    outNotes.setSelectedValue (3, false);
    EXPECT_EQ (detune.getDoubleValue(), 0.0);
    // Cleared only after the fingering is chosen, so that the check below can be credited to the
    // detune edit alone.
    flag (ZelvIds::PRESET_MODIFIED).setBoolValue (false, true, true);

    // The edit moves the fingering's outgoing note from 72 to 73. The preview is counted from the
    // instrument's note instead: 67 + 2 + 1 = 70.
    detune.setDoubleValue (1.0, false, true);
    EXPECT_EQ (mapper->getChanterModeId(), -2);
    EXPECT_EQ (choice (ZelvIds::MIDI_CHANTER_MODE).getSelectedValue(), 8);
    EXPECT_EQ (outNotes.getNoteOfValue (3), 73);
    EXPECT_EQ (next.getNote(), 70);  // fingering 72 is relative note 2, one up, from 67
    EXPECT_TRUE (flag (ZelvIds::PRESET_MODIFIED).getBoolValue());

    // With a detune of 2 the preview would be 67 + 2 + 2 = 71. That is set as the current note
    // here, so the mapper answers with -2 instead of a note.
    note (ZelvIds::CURRENT_NOTE).setNote (71, true);
    detune.setDoubleValue (2.0, false, true);
    EXPECT_EQ (next.getNote(), -2);  // the note sounds already: stop it
}

TEST_F (MidiMapperStateTest, TheConfigurationChooserNamesTheStoredConfigurations)
{
    auto& chooser = choice (ZelvIds::MIDI_CURRENT_MIDI_CONFIGURATION);
    ASSERT_EQ (chooser.getNumItems(), 10);
    EXPECT_EQ (chooser.getSelectedValue(), 1000);

    configuration->confName->setValue ("Studio", false);
    // The label is renewed through the message loop, not inside setValue, so the test pumps
    // messages until it appears.
    ASSERT_TRUE (zelvtest::pumpUntil ([&] { return chooser.getItemLabelKey (0).startsWith ("Studio "); }));
    EXPECT_EQ (chooser.getItemLabelKey (0), "Studio " + context->translation->translate ("_default_midi_conf"));
    EXPECT_EQ (chooser.getItemValue (0), 1000);
    EXPECT_TRUE (configFileWritten());

    auto* third = MidiMapperCore::instance()->getConfiguration (2);
    // The stored configuration is changed without reactions, so its name and type can reach the
    // current one only through the chooser below.
    third->confName->setValue ("Session", true);
    third->chanterType->setSelectedValue (5, true);
    flag (ZelvIds::PRESET_MODIFIED).setBoolValue (false, true, true);
    // Chooser value 3 selects stored index 2, but the first entry has value 1000 instead of 1.
    chooser.setSelectedValue (3, false);
    EXPECT_EQ (configuration->confName->getText(), "Session");
    // The configuration object stays the same across the switch: it takes over the stored values
    // and remembers in source where they came from.
    EXPECT_EQ (configuration->source, third);
    EXPECT_EQ (mapper->getControllerIndex(), 1) << "the configuration's controller type applies";
    EXPECT_TRUE (flag (ZelvIds::PRESET_MODIFIED).getBoolValue());
}

TEST_F (MidiMapperStateTest, TheDronesFollowTheChanterSwitchAndTheDroneStartModeAgree)
{
    auto& follow = flag (ZelvIds::DRONE_AUTO_ON_OFF);
    auto& mode = *configuration->droneStartMode;
    mode.setSelectedValue (1, false);
    ASSERT_FALSE (follow.getBoolValue());

    // The switch and the start mode update each other: mode 2 goes with the switch on, mode 1 with
    // it off. The reaction to the new mode must not undo the change that caused it.
    follow.setBoolValue (true, false, true);
    EXPECT_TRUE (follow.getBoolValue()) << "not switched back by the configuration's drone start";
    EXPECT_EQ (mode.getSelectedValue(), 2);

    follow.setBoolValue (false, false, true);
    EXPECT_EQ (mode.getSelectedValue(), 1);

    mode.setSelectedValue (2, false);
    EXPECT_TRUE (follow.getBoolValue());
    // Mode 4 is the one a controller with its own drone note selects. It turns following off and
    // shows the drone note.
    mode.setSelectedValue (4, false);
    EXPECT_FALSE (follow.getBoolValue());
    EXPECT_FALSE (configuration->droneNote->isHidden());
}

TEST_F (MidiMapperStateTest, ReactionsToChangesFromOtherThreadsRunOnTheMessageThread)
{
    auto& modified = flag (ZelvIds::PRESET_MODIFIED);
    modified.setBoolValue (false, true, true);

    // As host automation does: the owner is told on the host's thread.
    std::thread host ([this] { flag (ZelvIds::MIDI_CHANTER_ALTERATION).setBoolValue (false, false, true); });
    host.join();
    // The change has been made, but its reaction still waits for the message thread, so the preset
    // doesn't count as modified yet.
    EXPECT_FALSE (modified.getBoolValue());

    // A flood of console lines leaves room for what must be done.
    flag (ZelvIds::MIDI_CONSOLE_ACTIVE).setBoolValue (true, true, true);
    std::thread audio ([this]
    {
        for (int i = 0; i < 3000; ++i)
        {
            auto m = juce::MidiMessage::controllerEvent (16, 7, i % 128);
            mapper->processMidiMessage (m);
        }

        // Called on the same thread after the loop, so the text shows the last of the 3000 events:
        // 2999 % 128 = 55, giving "CH16 CC7 55".
        mapper->publishLastEvent();
    });
    audio.join();

    runDeferredWork();
    EXPECT_TRUE (modified.getBoolValue());
    EXPECT_EQ (text (ZelvIds::MIDI_LAST_EVENT).getText(), "CH16 CC7 " + juce::String (2999 % 128));
}

// ---- the preset's MIDI child

TEST_F (MidiMapperStateTest, ThePresetKeepsTheCustomMapOnlyInTheCustomMode)
{
    // A reference into the mapper's own mapping, so the later checks on it see what reading a
    // preset does.
    auto& custom = mapper->getChanterMapping().getCustomMode();
    custom.clear();
    custom.setNote (1, 1);
    mapper->setChanterMode (-2);
    real (ZelvIds::PITCHBEND_EMPHASIZER).setDoubleValue (25.0, true, true);
    flag (ZelvIds::MIDI_CHANTER_PITCHBEND).setBoolValue (false, true, true);

    juce::XmlElement preset ("PRESET");
    // Takes index 0, so finding the MIDI child at index 1 shows that it is added after what the
    // preset already holds.
    preset.createNewChildElement ("GENERAL");
    mapper->writePresetMidiXml (preset);
    auto* midi = preset.getChildElement (1);
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getTagName(), "MIDI");
    EXPECT_EQ (midi->getAttributeName (0), "controlerType");
    EXPECT_EQ (midi->getIntAttribute ("controlerType"), -1);
    EXPECT_EQ (midi->getIntAttribute ("PitchBend"), 0);
    EXPECT_EQ (midi->getDoubleAttribute ("PitchbendEmphasizer"), 25.0);
    EXPECT_EQ (midi->getIntAttribute ("CurrentMidiConfiguration"), 1000);
    ASSERT_NE (midi->getChildByName ("Transposer"), nullptr);

    // Read back over other settings: the same pairs, in the custom mode.
    custom.clear();
    // The mode, bend and map are all moved away from the written values first; otherwise the
    // checks after reading would pass even if nothing were read.
    mapper->setChanterMode (0);
    flag (ZelvIds::MIDI_CHANTER_PITCHBEND).setBoolValue (true, true, true);
    mapper->resetChanterTransposer();
    mapper->readPresetMidiXml (*midi);
    EXPECT_EQ (mapper->getChanterModeId(), -2);
    EXPECT_EQ (custom.getOffset (1), 1);
    EXPECT_FALSE (flag (ZelvIds::MIDI_CHANTER_PITCHBEND).getBoolValue());
    EXPECT_EQ (real (ZelvIds::PITCHBEND_EMPHASIZER).getDoubleValue(), 25.0);

    // Another mode writes no map, and reading that leaves the custom map alone.
    mapper->setChanterMode (0);
    juce::XmlElement other ("PRESET");
    mapper->writePresetMidiXml (other);
    ASSERT_EQ (other.getChildByName ("MIDI")->getChildByName ("Transposer"), nullptr);
    mapper->readPresetMidiXml (*other.getChildByName ("MIDI"));
    // The offset restored by the first read survives, because a child without a Transposer leaves
    // the custom map untouched.
    EXPECT_EQ (custom.getOffset (1), 1);
    EXPECT_EQ (mapper->getChanterModeId(), 0);
}

TEST_F (MidiMapperStateTest, AnEmptyMidiChildSwitchesBendAndModesOn)
{
    // Each setting starts away from its default, so the checks show that missing attributes reset
    // values instead of keeping the previous preset's.
    choice (ZelvIds::MIDI_CURRENT_MIDI_CONFIGURATION).setSelectedValue (4, true);
    flag (ZelvIds::MIDI_CHANTER_PITCHBEND).setBoolValue (false, true, true);
    flag (ZelvIds::MIDI_CHANTER_ALTERATION).setBoolValue (false, true, true);
    real (ZelvIds::PITCHBEND_EMPHASIZER).setDoubleValue (40.0, true, true);

    mapper->readPresetMidiXml (juce::XmlElement ("MIDI"));
    EXPECT_EQ (choice (ZelvIds::MIDI_CURRENT_MIDI_CONFIGURATION).getSelectedValue(), 1000);
    EXPECT_TRUE (flag (ZelvIds::MIDI_CHANTER_PITCHBEND).getBoolValue());
    EXPECT_TRUE (flag (ZelvIds::MIDI_CHANTER_ALTERATION).getBoolValue());
    EXPECT_EQ (real (ZelvIds::PITCHBEND_EMPHASIZER).getDoubleValue(), 0.0);
}
}

namespace
{
// ---- instances sharing the stored configurations

class MidiSharedConfigurationTest : public zelvtest::TempFoldersTest
{
protected:
    MidiSharedConfigurationTest()
    {
        zelvtest::writeBytes (folders.factoryLibrary().getChildFile ("Controllers.ZVL"),
                              zelvtest::zipBytes ({ { "chanter.CTM", zelvtest::textBytes (
                                                          "<CONTROLLER name=\"Chanter\" id=\"2\" fondamental=\"70\">"
                                                          "<NOTE midi=\"68\"/><NOTE midi=\"70\"/><NOTE midi=\"72\"/>"
                                                          "</CONTROLLER>") } }));

        // Each context has its own mapper and its own current configuration, so the chanter has to
        // be switched on and given its channel in both.
        for (auto& context : contexts)
        {
            context = ZelvContext::createForTest ({});
            auto& configuration = *context->midiMapper->getCurrentConfiguration();
            configuration.chanterOn->setBoolValue (true, true, false);
            configuration.chanterChannel->setSelectedValue (2, true);  // MIDI channel 1
        }
    }

    // The note an instance's event path makes of a chanter note; -1 when it plays none.
    static int play (ZelvContext& context, int note)
    {
        // The mapper rewrites the message in place, so the note number is read after the call. -1
        // can't be mistaken for a note, as MIDI notes start at 0.
        auto message = juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
        return context.midiMapper->processMidiMessage (message) && message.isNoteOn() ? message.getNoteNumber() : -1;
    }

    // Declared in the derived class, so both contexts are destroyed before the TempFoldersTest
    // base is torn down.
    std::array<std::unique_ptr<ZelvContext>, 2> contexts;
};

TEST_F (MidiSharedConfigurationTest, AFundamentalLearnedInOneInstancePlaysTheSameNoteInTheOther)
{
    auto& learner = *contexts[0];
    auto& other = *contexts[1];
    const int before = play (other, 74);
    ASSERT_NE (before, -1);
    // Both instances must start from the same mapping, or the comparison at the end would prove
    // nothing.
    ASSERT_EQ (play (learner, 74), before);

    learner.getParameterRegistry()->getBoolParameter (ZelvIds::MIDI_CHANTER_LEARN)->setBoolValue (true, false, false);
    // The result is ignored: during learning the note serves as the new fundamental and is not
    // played.
    play (learner, 65);
    learner.midiMapper->handleDeferredWork();

    // Learn ends after its five seconds and writes the configuration every instance copies.
    for (int tick = 0; tick < 60; ++tick)
        learner.midiMapper->timerCallback();

    auto& otherConfiguration = *other.midiMapper->getCurrentConfiguration();
    EXPECT_EQ (otherConfiguration.forcedFundamental, 65);
    EXPECT_TRUE (otherConfiguration.bb3Forced->getBoolValue());
    EXPECT_EQ (other.getParameterRegistry()->getNoteParameter (ZelvIds::MIDI_CURRENT_BB3_EQUIV)->getNote(), 65);

    const int learned = play (learner, 74);
    // Note 74 was 4 above the fundamental 70 and is now 9 above 65, so it sounds 5 semitones
    // higher.
    EXPECT_EQ (learned, before + 5) << "the fundamental moved down from 70 to 65";
    // The test runs no deferred work or timer on the other instance, so the saved configuration
    // must have reached its event path through the learner's calls alone.
    EXPECT_EQ (play (other, 74), learned);
}
}
