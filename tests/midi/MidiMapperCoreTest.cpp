/*
 * Checks the MIDI core that the instances of a process share: its life from the first mapper to
 * the last, the assignments, the mapping editor and the two files in the user folder. A test joins
 * mappers, registers assignments where it needs them, then edits parameters or writes a file and
 * looks at the records, the file text and the mappers' counters. Files written by others reach the
 * core through readConfig or through runOneCheck, which stands in for eight timer ticks. The last
 * fixture takes the services from a real ZelvContext.
 */
#include "midi/MidiMapperCore.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "platform/ZelvVersionSource.h"

#include "MidiCoreFixture.h"
#include "MessagePump.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
using zelvtest::FixedPresetSource;
using zelvtest::RecordingMapper;

// Adds the id to each name, since two definitions may share a name, as "B/7" and "B/8" do below.
std::vector<juce::String> namesOf (const MidiMapperCore& core)
{
    std::vector<juce::String> names;
    for (int i = 0; i < core.getNumControllerDefinitions(); ++i)
        names.push_back (core.getControllerDefinition (i)->name + "/" + juce::String (core.getControllerDefinition (i)->id));
    return names;
}

std::vector<int> valuesOf (const ZelvEnumParameter& list)
{
    return { list.getValues().begin(), list.getValues().end() };
}

class MidiMapperCoreTest : public zelvtest::MidiCoreTest
{
protected:
    // These return the shared global settings themselves, with the core as their owner, so a
    // change made through them reaches it as a user's edit would.
    ZelvStringEnumParameter& choice (const char* id) { return *globalRegistry.getStringEnumParameter (id); }
    ZelvBoolParameter& flag (const char* id) { return *globalRegistry.getBoolParameter (id); }
    ZelvNoteParameter& note (const char* id) { return *globalRegistry.getNoteParameter (id); }

    // A mapping list of a switch and two continuous parameters, as the host table registers it.
    void registerAssignments (MidiMapperCore& core)
    {
        // The last two arguments are hidden and continuous. UNUSED1 is the only hidden one, so it
        // gets a record but no place in the editor's list, where VOLUME, DRONE_ON and GAIN become
        // values 1, 2 and 3.
        core.getOrCreateMidiAssignment ("VOLUME", "_volume", "_general", false, true);
        core.getOrCreateMidiAssignment ("DRONE_ON", "_drone_on_long", "_drones", false, false);
        core.getOrCreateMidiAssignment ("UNUSED1", "_unused", "_unused", true, false);
        core.getOrCreateMidiAssignment ("GAIN", "_gain", "_general", false, true);
        core.fillParameterList();
    }

    RecordingMapper first, second;
};

TEST_F (MidiMapperCoreTest, OneCorePerProcessGoesWithTheLastMapper)
{
    auto& core = join (first);
    EXPECT_EQ (&join (second), &core);
    EXPECT_EQ (MidiMapperCore::instance(), &core);

    leave (first);
    EXPECT_EQ (MidiMapperCore::instance(), &core);
    leave (second);
    EXPECT_EQ (MidiMapperCore::instance(), nullptr);

    // A new instance builds a new core, which reads the files again.
    zelvtest::writeText (configFile(), R"(<ZELV_CONFIG><MIDI ControlMidiChannel="4"/></ZELV_CONFIG>)");
    // The file stores 0 for "_all" while the list starts at value 1, so channel 4 in the file is
    // value 5 in the list. The same step of one returns in the tests below.
    auto& again = join (first);
    again.readConfig();
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 5);
}

TEST_F (MidiMapperCoreTest, InitialisingMakesTheStoredConfigurationsAndTheMappingEditor)
{
    auto& core = join (first);

    ASSERT_EQ (core.getNumConfigurations(), 10);
    EXPECT_EQ (core.getConfiguration (0)->confName->getText(), "configuration 1");
    EXPECT_EQ (core.getConfiguration (9)->confName->getText(), "configuration 10");
    // Indices start at 0 and the id suffixes at 1, so the configuration at index 9 has the
    // parameters ending in _10.
    EXPECT_EQ (core.getConfiguration (9)->velocity->getId(), "MIDI_VELOCITY_10");
    EXPECT_EQ (core.getConfiguration (9)->velocity->getOwner(), &core);

    EXPECT_THAT (valuesOf (choice ("MIDI_CONTROL_SWITCH_TYPE")), ElementsAre (1, 2, 3));
    EXPECT_EQ (choice ("MIDI_CONTROL_SWITCH_TYPE").getItemLabelKey (2), "_auto");
    EXPECT_EQ (choice ("MIDI_CONTROL_SWITCH_TYPE").getSelectedValue(), 1);
    EXPECT_THAT (valuesOf (choice ("MIDI_CONTROL_CC_NOTE")), ElementsAre (1, 2));
    EXPECT_EQ (choice ("MIDI_CONTROL_CC_NOTE").getItemLabelKey (1), "Note");
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getNumItems(), 16);  // "_all" and channels 1 to 15
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getItemLabelKey (15), "15");
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 1);
    EXPECT_TRUE (note ("MIDI_CONTROL_VALUE").isShowingNoteName());
    EXPECT_EQ (flag ("MIDI_CONTROL_LEARN").getOwner(), &core);

    // Without a controller definition of id 2 no type is selected.
    EXPECT_EQ (core.getConfiguration (0)->chanterType->getSelectedValue(), -1);
    EXPECT_FALSE (configFile().exists());  // setting up writes nothing
}

TEST_F (MidiMapperCoreTest, ControllerDefinitionsAreSortedByNameAndOfferedInEveryConfiguration)
{
    addControllers ({ { "b.CTM", zelvtest::textBytes (zelvtest::controllerText ("B", 7)) },
                      { "broken.CTM", zelvtest::textBytes ("<C name=\"Broken\" id=\"9\"><N midi=\"-1\"/></C>") },
                      { "a.CTM", zelvtest::textBytes (zelvtest::controllerText ("A", 2)) } });
    addControllers ({ { "b2.CTM", zelvtest::textBytes (zelvtest::controllerText ("B", 8)) },
                      { "lower.CTM", zelvtest::textBytes (zelvtest::controllerText ("a", 3)) } });

    // The packages are added first, because the core has already gathered its definitions when
    // join returns.
    auto& core = join (first);

    // The order is case-sensitive, so "a" follows "B". Broken is missing since its note -1 makes
    // it invalid, which is also why id 9 has no index.
    EXPECT_THAT (namesOf (core), ElementsAre ("A/2", "B/7", "B/8", "a/3"));
    EXPECT_EQ (core.indexOfController (8), 2);
    EXPECT_EQ (core.indexOfController (9), -1);

    for (int i = 0; i < 10; ++i)
    {
        const auto& types = *core.getConfiguration (i)->chanterType;
        // A type's value is the controller's id, not its place in the list, so a stored choice
        // still means the same controller after definitions are added.
        EXPECT_THAT (valuesOf (types), ElementsAre (2, 7, 8, 3));
        EXPECT_EQ (types.getItemLabelKey (1), "B");
        EXPECT_EQ (types.getSelectedValue(), 2);
    }
}

TEST_F (MidiMapperCoreTest, AssignmentsAreSharedByIdAndListedForTheMappingEditor)
{
    auto& core = join (first);
    registerAssignments (core);

    EXPECT_EQ (core.getNumMidiAssignments(), 3);
    EXPECT_EQ (core.getNumHiddenMidiAssignments(), 1);
    auto* drone = core.findMidiAssignment ("DRONE_ON");
    ASSERT_NE (drone, nullptr);
    EXPECT_EQ (drone->number, -1);
    EXPECT_EQ (drone->listIndex, 1);
    EXPECT_TRUE (drone->inList);
    EXPECT_FALSE (drone->isContinuous);
    // Both this record and DRONE_ON have index 1, so listIndex alone does not tell which record is
    // meant.
    EXPECT_EQ (core.findMidiAssignment ("UNUSED1")->listIndex, 1);
    EXPECT_EQ (core.findMidiAssignment ("volume"), nullptr);

    // A second instance gets the same records, and a second listing adds nothing.
    EXPECT_EQ (core.getOrCreateMidiAssignment ("DRONE_ON", "x", "y", true, true), drone);
    core.fillParameterList();
    const auto& list = choice ("MIDI_CONTROL_PARAMETER");
    EXPECT_THAT (valuesOf (list), ElementsAre (1, 2, 3));
    // Items are labelled with the id. GAIN is third although it was registered fourth, since the
    // hidden UNUSED1 takes no place.
    EXPECT_EQ (list.getItemLabelKey (2), "GAIN");
    EXPECT_EQ (list.getSelectedValue(), 1);
    EXPECT_EQ (core.getMidiAssignment (3), nullptr);
}

TEST_F (MidiMapperCoreTest, TheMappingEditorShowsAndEditsTheSelectedAssignment)
{
    auto& core = join (first);
    registerAssignments (core);
    auto& drone = *core.findMidiAssignment ("DRONE_ON");
    auto& parameter = choice ("MIDI_CONTROL_PARAMETER");
    auto& switchType = choice ("MIDI_CONTROL_SWITCH_TYPE");
    auto& ccNote = choice ("MIDI_CONTROL_CC_NOTE");

    // A continuous parameter listens to controllers only and has no switch type.
    EXPECT_TRUE (switchType.isHidden());
    EXPECT_FALSE (ccNote.isEnabled());
    EXPECT_FALSE (note ("MIDI_CONTROL_VALUE").isShowingNoteName());

    // DRONE_ON is prepared while VOLUME is still selected, so the selection below has to load its
    // values into the editor.
    drone.setIsCC (false);
    drone.setNumber (36);
    drone.switchType = 2;
    parameter.setSelectedValue (2, false);
    EXPECT_FALSE (switchType.isHidden());
    EXPECT_TRUE (ccNote.isEnabled());
    EXPECT_EQ (switchType.getSelectedValue(), 2);
    EXPECT_EQ (ccNote.getSelectedValue(), 2);
    EXPECT_EQ (note ("MIDI_CONTROL_VALUE").getNote(), 36);
    EXPECT_TRUE (note ("MIDI_CONTROL_VALUE").isShowingNoteName());
    // Selecting only loads the editor; it takes an edit to write the file.
    EXPECT_FALSE (configFile().exists());

    // Every edit lands in the record and in the file.
    switchType.setSelectedValue (3, false);
    flag ("MIDI_CONTROL_INVERSED").setBoolValue (true, false, true);
    ccNote.setSelectedValue (1, false);
    note ("MIDI_CONTROL_VALUE").setNote (64, false);
    EXPECT_EQ (drone.switchType, 3);
    EXPECT_TRUE (drone.inversed);
    EXPECT_TRUE (drone.isCC);
    EXPECT_EQ (drone.number, 64);
    EXPECT_FALSE (note ("MIDI_CONTROL_VALUE").isShowingNoteName());  // shown as "CC n"

    const auto written = juce::parseXML (configFile());
    ASSERT_NE (written, nullptr);
    // VOLUME and GAIN still have the number -1 and get no element, so DRONE_ON comes first
    // although VOLUME was registered before it.
    const auto* param = written->getChildByName ("MIDI")->getChildByName ("MIDI_PARAM");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getStringAttribute ("name"), "DRONE_ON");
    EXPECT_EQ (param->getIntAttribute ("value"), 64);
    EXPECT_EQ (param->getIntAttribute ("CC"), 1);
    EXPECT_EQ (param->getIntAttribute ("inversed"), 1);
    // Stored one lower than the switch type in the record: 3 becomes 2, and reading adds the one
    // again.
    EXPECT_EQ (param->getIntAttribute ("toggle"), 2);

    // Returns the selected assignment to its unassigned state and writes at once, which removes
    // its element because the number is -1 again.
    core.resetMappingEditor();
    EXPECT_FALSE (drone.inversed);
    EXPECT_TRUE (drone.isCC);
    EXPECT_EQ (drone.number, -1);
    EXPECT_EQ (juce::parseXML (configFile())->getChildByName ("MIDI")->getChildByName ("MIDI_PARAM"), nullptr);
}

TEST_F (MidiMapperCoreTest, TheConfigurationFileKeepsEveryConfigurationTheChannelAndTheAssignments)
{
    addControllers ({ { "a.CTM", zelvtest::textBytes (zelvtest::controllerText ("A", 2)) },
                      { "w.CTM", zelvtest::textBytes (zelvtest::controllerText ("W", 5, 62)) } });
    auto& core = join (first);
    registerAssignments (core);
    FixedPresetSource presets;
    presets.groups = { { "Factory", { "Reel" } } };
    core.addSource (&presets);

    // Each configuration gets values of its own, so two that were swapped or written twice would
    // show. For i = 4 these are Set 4, type 5, detune 1, drone note 44 and velocity on.
    for (int i = 0; i < 10; ++i)
    {
        auto& c = *core.getConfiguration (i);
        c.confName->setValue ("Set " + juce::String (i), true);
        c.chanterType->setSelectedValue (i % 2 == 0 ? 5 : 2, true);
        c.keyboardDetune->setDoubleValue (i - 3, true, true);
        c.droneNote->setNote (40 + i, true);
        c.velocity->setBoolValue (i == 4, true, true);
    }

    choice ("MIDI_CONTROL_CHANNEL").setSelectedValue (12, true);
    core.findMidiAssignment ("GAIN")->setNumber (7);
    core.findMidiAssignment ("DRONE_ON")->setNumber (36);
    core.findMidiAssignment ("DRONE_ON")->setIsCC (false);
    core.findMidiAssignment ("DRONE_ON")->switchType = 3;
    core.writeConfig();

    const auto text = configFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With each CRLF removed, a line feed left over would betray a mixed line ending.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (programListFile().existsAsFile());  // written with the configuration when missing

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZELV_CONFIG");
    EXPECT_EQ (root->getStringAttribute ("version"), "04010599");
    const auto* midi = root->getChildByName ("MIDI");
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getIntAttribute ("ControlMidiChannel"), 11);
    std::vector<juce::String> children;
    for (auto* child : midi->getChildIterator())
        children.push_back (child->getTagName() + " " + child->getStringAttribute ("name"));
    // The configurations come in number order, then the assignments. VOLUME has no number and is
    // not written.
    EXPECT_THAT (children, ElementsAre ("MIDI_CONF_1 Set 0", "MIDI_CONF_2 Set 1", "MIDI_CONF_3 Set 2", "MIDI_CONF_4 Set 3",
                                        "MIDI_CONF_5 Set 4", "MIDI_CONF_6 Set 5", "MIDI_CONF_7 Set 6", "MIDI_CONF_8 Set 7",
                                        "MIDI_CONF_9 Set 8", "MIDI_CONF_10 Set 9", "MIDI_PARAM DRONE_ON", "MIDI_PARAM GAIN"));

    // Another process (here: this one, started again) reads it all back.
    leave (first, &presets);
    RecordingMapper later;
    // This is a new core, since the last mapper has left, so the assignments are registered again
    // before readConfig fills them.
    auto& reborn = join (later);
    registerAssignments (reborn);
    reborn.readConfig();

    for (int i = 0; i < 10; ++i)
    {
        const auto& c = *reborn.getConfiguration (i);
        EXPECT_EQ (c.confName->getText(), "Set " + juce::String (i));
        EXPECT_EQ (c.chanterType->getSelectedValue(), i % 2 == 0 ? 5 : 2);
        EXPECT_EQ (c.keyboardDetune->getDoubleValue(), i - 3);
        EXPECT_EQ (c.droneNote->getNote(), 40 + i);
        EXPECT_EQ (c.velocity->getBoolValue(), i == 4);
    }

    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 12);
    EXPECT_EQ (reborn.findMidiAssignment ("GAIN")->number, 7);
    EXPECT_EQ (reborn.findMidiAssignment ("DRONE_ON")->number, 36);
    EXPECT_FALSE (reborn.findMidiAssignment ("DRONE_ON")->isCC);
    EXPECT_EQ (reborn.findMidiAssignment ("DRONE_ON")->switchType, 3);
    EXPECT_EQ (reborn.findMidiAssignment ("VOLUME")->number, -1);
    EXPECT_EQ (later.droneStartModes, 1);
    EXPECT_EQ (later.configurationLists, 1);
}

TEST_F (MidiMapperCoreTest, AfterReadingOrWritingEveryMapperCopiesItsSourceAgain)
{
    auto& core = join (first);
    join (second);
    addMidiParameterDescriptions ({}, globalRegistry, nullptr, nullptr);  // an instance's current set
    MidiChanterConfiguration current ("edited", {}, nullptr, &globalRegistry);
    // This makes configuration 0 the source of current, and first.current lets the core reach the
    // copy.
    current.copyFrom (*core.getConfiguration (0));
    first.current = &current;

    // Changes the source only: current still has the old value until writeConfig copies the source
    // into it again.
    core.getConfiguration (0)->velocity->setBoolValue (true, true, true);
    core.writeConfig();

    EXPECT_TRUE (current.velocity->getBoolValue());
    EXPECT_EQ (first.droneStartModes, 1);
    // second offers no current configuration, so there is nothing to copy for it, but its other
    // hooks are still called.
    EXPECT_EQ (second.droneStartModes, 1);
    EXPECT_EQ (second.configurationLists, 1);
}

TEST_F (MidiMapperCoreTest, OlderFilesAndHandEditsAreRead)
{
    auto& core = join (first);
    registerAssignments (core);
    core.findMidiAssignment ("VOLUME")->setNumber (3);
    // The file below has no element for configuration 2, which must leave it as it is.
    core.getConfiguration (1)->confName->setValue ("kept", true);

    // Configuration 1 in the "MIDI" element itself, with the older drone switch; no control channel.
    zelvtest::writeText (configFile(), R"(<?xml version="1.0"?>
        <OTHER_ROOT droneOnOff="1">
          <MIDI name="Old" KeyboardMidiChannel="6" chanterFondamental="64">
            <MIDI_PARAM name="GAIN"/>
            <MIDI_PARAM name="NOT_A_PARAMETER" value="9"/>
            <MIDI_PARAM name="DRONE_ON" value="40" CC="0" toggle="7" inversed="1"/>
          </MIDI>
        </OTHER_ROOT>)");
    // The root's name does not stop the reading here, as the document holds a MIDI element.
    core.readConfig();

    const auto& one = *core.getConfiguration (0);
    EXPECT_EQ (one.confName->getText(), "Old");
    // droneOnOff="1" sits on the root and becomes value 2 of the start mode.
    EXPECT_EQ (one.droneStartMode->getSelectedValue(), 2);
    // chanterFondamental="64" sets two things: the forcing flag and the equivalent note.
    EXPECT_TRUE (one.bb3Forced->getBoolValue());
    EXPECT_EQ (one.bb3Equivalent->getNote(), 64);
    EXPECT_EQ (core.getConfiguration (1)->confName->getText(), "kept");
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 7);  // from the keyboard channel

    EXPECT_EQ (core.findMidiAssignment ("GAIN")->number, 0);  // named without a value
    EXPECT_EQ (core.findMidiAssignment ("DRONE_ON")->number, 40);
    // A toggle of 7 would be type 8, while the highest type is 3.
    EXPECT_EQ (core.findMidiAssignment ("DRONE_ON")->switchType, 3);  // kept to the known types
    EXPECT_TRUE (core.findMidiAssignment ("DRONE_ON")->inversed);
    EXPECT_THAT (notices.notices(), IsEmpty());
}

TEST_F (MidiMapperCoreTest, WellFormedFilesAreReadWhateverTheirSpacingAndComments)
{
    auto& core = join (first);
    const juce::String conf = R"(<MIDI ControlMidiChannel="3"><MIDI_CONF_1 name="Spaced"/></MIDI>)";

    for (const auto& text : { "<ZELV_CONFIG>" + conf + "</ZELV_CONFIG >",
                              "<ZELV_CONFIG>\r\n  <!-- edited -->\r\n  " + conf + "\r\n</ZELV_CONFIG>\r\n<!-- end -->" })
    {
        SCOPED_TRACE (text);
        // Put back before each pass, so that "Spaced" can only come from reading this pass's text.
        core.getConfiguration (0)->confName->setValue ("before", true);
        zelvtest::writeText (configFile(), text);
        core.readConfig();

        EXPECT_EQ (core.getConfiguration (0)->confName->getText(), "Spaced");
        EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 4);
        EXPECT_EQ (configFile().loadFileAsString(), text);
    }

    EXPECT_THAT (notices.notices(), IsEmpty());
}

TEST_F (MidiMapperCoreTest, ChannelsTheListsDoNotOfferFallBackAndTheUserIsToldOnce)
{
    auto& core = join (first);
    const juce::String text = R"(<ZELV_CONFIG><MIDI ControlMidiChannel="16">
        <MIDI_CONF_1 name="Mine" ChanterMidiChannel="2" KeyboardMidiChannel="99"/></MIDI></ZELV_CONFIG>)";
    zelvtest::writeText (configFile(), text);

    core.readConfig();

    // The channels fall back in a chain, so each depends on the one before: chanter 2 gives value
    // 3, keyboard 99 does not exist and takes the chanter's 3, control 16 does not exist and takes
    // the keyboard's 3.
    const auto& one = *core.getConfiguration (0);
    EXPECT_EQ (one.chanterChannel->getSelectedValue(), 3);
    EXPECT_EQ (one.keyboardChannel->getSelectedValue(), 3);  // the chanter's channel, as when absent
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 3);  // the keyboard channel, as when absent
    // One notice covers the whole file and names each bad attribute with its value.
    ASSERT_EQ (notices.notices().size(), 1u);
    const auto told = notices.notices()[0].text;
    EXPECT_TRUE (told.contains (configFile().getFullPathName())) << told;
    EXPECT_TRUE (told.contains ("KeyboardMidiChannel=\"99\"")) << told;
    EXPECT_TRUE (told.contains ("ControlMidiChannel=\"16\"")) << told;

    // The same file read again tells nothing new, and the next write stores real channels.
    zelvtest::writeText (configFile(), text + " ");
    core.readConfig();
    EXPECT_EQ (notices.notices().size(), 1u);
    core.writeConfig();
    const auto written = juce::parseXML (configFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getChildByName ("MIDI")->getIntAttribute ("ControlMidiChannel"), 2);
    EXPECT_EQ (written->getChildByName ("MIDI")->getChildByName ("MIDI_CONF_1")->getIntAttribute ("KeyboardMidiChannel"), 2);
}

TEST_F (MidiMapperCoreTest, AnAssignmentClearedElsewhereStaysCleared)
{
    auto& core = join (first);
    registerAssignments (core);
    core.findMidiAssignment ("GAIN")->setNumber (7);
    core.findMidiAssignment ("VOLUME")->setNumber (1);
    core.findMidiAssignment ("VOLUME")->inversed = true;
    core.writeConfig();

    // The other process cleared VOLUME: its file no longer names it.
    zelvtest::writeText (configFile(), R"(<ZELV_CONFIG><MIDI><MIDI_PARAM name="GAIN" value="7" CC="1"/></MIDI></ZELV_CONFIG>)");
    runOneCheck (core);

    // An assignment the file does not name is cleared, unlike a configuration, which keeps its
    // values when its element is absent.
    EXPECT_EQ (core.findMidiAssignment ("VOLUME")->number, -1);
    EXPECT_FALSE (core.findMidiAssignment ("VOLUME")->inversed);
    EXPECT_EQ (core.findMidiAssignment ("GAIN")->number, 7);

    // So this process's next write does not bring it back.
    core.writeConfig();
    EXPECT_FALSE (configFile().loadFileAsString().contains ("VOLUME"));
}

TEST_F (MidiMapperCoreTest, TheWatchReadsOtherWritesOnTheEighthTickAndNotItsOwn)
{
    auto& core = join (first);
    FixedPresetSource presets;
    core.addSource (&presets);
    core.writeConfig();
    // The write itself refreshes the mappers once; reading it back would make it twice.
    EXPECT_EQ (first.droneStartModes, 1);

    runOneCheck (core);
    EXPECT_EQ (first.droneStartModes, 1);  // our own write is not read back

    // Another process writes as many bytes within the same second: the nanosecond stamp tells.
    const auto ours = configFile().loadFileAsString();
    // One digit for another keeps the byte count, so the size cannot reveal the change. The
    // assertions make sure that the text was found and replaced and that the size is the same.
    const auto theirs = ours.replace ("ControlMidiChannel=\"0\"", "ControlMidiChannel=\"2\"");
    ASSERT_NE (theirs, ours);
    zelvtest::writeText (configFile(), theirs);
    ASSERT_EQ (configFile().getSize(), (juce::int64) ours.getNumBytesAsUTF8());

    // The check above ended on a multiple of eight ticks, so the next one is due on the eighth
    // from here; the seventh must not read.
    for (int tick = 1; tick <= 7; ++tick)
        core.timerCallback();
    EXPECT_EQ (first.droneStartModes, 1);
    core.timerCallback();
    EXPECT_EQ (first.droneStartModes, 2);
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 3);

    runOneCheck (core);
    EXPECT_EQ (first.droneStartModes, 2);  // read once
}

TEST_F (MidiMapperCoreTest, TheRunningTimerPicksUpAnEditWithinOneCheck)
{
    auto& core = join (first);
    FixedPresetSource presets;
    core.addSource (&presets);
    EXPECT_TRUE (core.isTimerRunning());
    EXPECT_EQ (core.getTimerInterval(), 200);

    zelvtest::writeText (configFile(), R"(<ZELV_CONFIG><MIDI ControlMidiChannel="9"/></ZELV_CONFIG>)");
    // JUCE timers call back on the message thread, so messages have to be pumped. Eight ticks of
    // 200 ms make one check of 1600 ms; the other 600 ms are slack.
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return choice ("MIDI_CONTROL_CHANNEL").getSelectedValue() == 10; }, 1600 + 200 + 400));
}

TEST_F (MidiMapperCoreTest, AConfigurationFileThatIsNotOursIsKeptAsideAndTheSettingsStay)
{
    // At start: the defaults are used.
    zelvtest::writeText (configFile(), "<ZELV_CONFIG version=\"04010599\"><MIDI ControlMidiChannel=\"3\"><MIDI_CONF_1 name=\"Cut");
    auto& core = join (first);
    core.readConfig();
    // The file is renamed rather than deleted, and the notice names the copy.
    EXPECT_FALSE (configFile().exists());
    EXPECT_EQ (choice ("MIDI_CONTROL_CHANNEL").getSelectedValue(), 1);
    EXPECT_EQ (core.getConfiguration (0)->confName->getText(), "configuration 1");
    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_TRUE (notices.notices()[0].text.contains ("zelv_config.xml.bad-"));

    registerAssignments (core);
    core.findMidiAssignment ("GAIN")->setNumber (5);
    // Makes a good file again: the first bad text is cut from it, and GAIN = 5 is the setting that
    // must outlast the bad files.
    core.writeConfig();
    const auto good = configFile().loadFileAsString();

    const juce::String unreadable[] = {
        good.substring (0, good.length() / 2),                      // cut short
        "<?xml version=\"1.0\"?><SOMETHING_ELSE a=\"1\"/>",        // another program's document
        "volume=3\nbalance=4\n",                                     // not XML
    };

    for (const auto& text : unreadable)
    {
        zelvtest::writeText (configFile(), text);
        // The watch finds the bad file this time. Had it been read as an empty configuration, GAIN
        // would have been cleared to -1.
        runOneCheck (core);

        EXPECT_FALSE (configFile().exists());
        EXPECT_EQ (core.findMidiAssignment ("GAIN")->number, 5);
        EXPECT_EQ (core.getConfiguration (0)->confName->getText(), "configuration 1");
    }

    const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zelv_config.xml.bad-*");
    // One from the start and three from the loop; each gets a name of its own, so none replaces
    // another.
    ASSERT_EQ (aside.size(), 4);
    EXPECT_EQ (notices.notices().size(), 4u);

    // One that appears between two checks is kept aside before it is written over.
    zelvtest::writeText (configFile(), "not ours");
    core.writeConfig();
    EXPECT_EQ (folders.userData().findChildFiles (juce::File::findFiles, false, "zelv_config.xml.bad-*").size(), 5);
    EXPECT_NE (juce::parseXML (configFile()), nullptr);
}

TEST_F (MidiMapperCoreTest, TheProgramChangeListIsReadWhenTheFirstEngineJoinsAndWrittenByGroup)
{
    // The first two lines are a heading and carry no assignment; then each line is
    // number;preset;group. Gone is not among the presets below and drops out of the list.
    zelvtest::writeText (programListFile(), "a\nb\n5;Reel;Factory\n9;Gone;Factory\n");
    auto& core = join (first);
    // The list stays empty until addSource brings the presets that its lines are matched with.
    EXPECT_EQ (core.getProgramChangeList().size(), 0);

    FixedPresetSource presets;
    presets.groups = { { "Factory", { "Reel", "March" } }, { "Mine", { "Air" } } };
    core.addSource (&presets);
    EXPECT_EQ (core.getPresetForProgramChange (5), "Reel");
    EXPECT_EQ (first.programChangeClears, 1);
    EXPECT_EQ (first.programChangeDisplays, 1);

    // A number belongs to one preset at most, so Air takes 5 and Reel falls to -1. The next call
    // passes true, and the file then holds both changes.
    core.setProgramChange ("Air", 5, false);  // takes 5 from Reel
    core.setProgramChange ("March", 12, true);
    // The group decides the order before the number does: Factory's -1 stands ahead of Mine's 5.
    EXPECT_EQ (programListFile().loadFileAsString(),
               "_pc_list_format1\n_pc_list_format2\n12;March;Factory\n-1;Reel;Factory\n5;Air;Mine\n");

    // Clears the number of the preset at this index; its row stays and is written with -1.
    core.removeProgramChangeAt (core.indexOfPreset ("Air"));
    EXPECT_EQ (first.programChangeDisplays, 2);
    EXPECT_EQ (core.getProgramChangeForPreset ("Air"), -1);
    EXPECT_TRUE (programListFile().loadFileAsString().contains ("-1;Air;Mine"));

    // Our own write is not read back; an edit by hand is.
    runOneCheck (core);
    EXPECT_EQ (first.programChangeClears, 1);
    zelvtest::writeText (programListFile(), "a\nb\n3;Air;Mine\n");
    runOneCheck (core);
    EXPECT_EQ (first.programChangeClears, 2);
    EXPECT_EQ (core.getPresetForProgramChange (3), "Air");
    // A read replaces the earlier numbers: March had 12 and is not in the new text.
    EXPECT_EQ (core.getProgramChangeForPreset ("March"), -1);
}

TEST_F (MidiMapperCoreTest, TheProgramChangeListIsNotWipedWhileNoPresetIsKnown)
{
    const juce::String assigned = "a\nb\n5;Reel;Factory\n";
    zelvtest::writeText (programListFile(), assigned);
    auto& core = join (first);
    FixedPresetSource presets;  // its preset list is not loaded yet
    core.addSource (&presets);

    // With no presets known, the list would be written without its assignments, so both calls must
    // leave the file alone.
    core.writeProgramChangeList();
    core.setProgramChange ("Reel", 6, true);
    EXPECT_EQ (programListFile().loadFileAsString(), assigned);

    // The source is asked again for its groups at the next write. The 6 set earlier was kept in
    // memory and is stored now.
    presets.groups = { { "Factory", { "Reel" } } };
    core.writeProgramChangeList();
    EXPECT_TRUE (programListFile().loadFileAsString().endsWith ("\n6;Reel;Factory\n"));
}

TEST_F (MidiMapperCoreTest, AMissingProgramChangeListClearsTheDisplaysAtEveryCheck)
{
    auto& core = join (first);
    FixedPresetSource presets;
    core.addSource (&presets);
    // Joining without a file clears nothing; from then on each check that misses the file does.
    EXPECT_EQ (first.programChangeClears, 0);

    runOneCheck (core);
    runOneCheck (core);
    EXPECT_EQ (first.programChangeClears, 2);
}

TEST_F (MidiMapperCoreTest, AProgramChangeListThatIsNotOursIsKeptAside)
{
    zelvtest::writeText (programListFile(), "name,value\nvolume,3\nbalance,4\n");
    auto& core = join (first);
    FixedPresetSource presets;
    presets.groups = { { "Factory", { "Reel" } } };
    core.addSource (&presets);

    // The text lacks the number;preset;group form, so the file is renamed as soon as the first
    // source joins.
    EXPECT_FALSE (programListFile().exists());
    EXPECT_EQ (folders.userData().findChildFiles (juce::File::findFiles, false, "zv_shared_pc_list.csv.bad-*").size(), 1);
    EXPECT_EQ (notices.notices().size(), 1u);

    // A new list can be written now, since the foreign file no longer stands at that path.
    core.setProgramChange ("Reel", 4, true);
    EXPECT_TRUE (programListFile().loadFileAsString().endsWith ("\n4;Reel;Factory\n"));
}
}

namespace
{
// The core as an instance's context sets it up: the real global settings, the context's library
// and the user folder.
class MidiMapperCoreContextTest : public zelvtest::TempFoldersTest
{
protected:
    // Answers with an empty version text, so that a context made in the test does not depend on a
    // server.
    struct NoVersionServer final : ZelvVersionSource
    {
        juce::String readVersionText() override { return {}; }
    };

    NoVersionServer noServer;
    // Takes a reference to noServer, so it must be declared after it.
    ZelvVersionSource::ScopedOverride noServerInstalled { noServer };
    zelvtest::RecordingNotices notices;
    RecordingMapper mapper;
};

TEST_F (MidiMapperCoreContextTest, TheFirstContextGivesTheSettingsTheLibraryAndTheFolder)
{
    // The library file has to be in place before the context is created, because the core takes
    // its definitions from the context's library.
    zelvtest::writeBytes (folders.factoryLibrary().getChildFile ("Controllers.ZVL"),
                          zelvtest::zipBytes ({ { "chanter.CTM", zelvtest::textBytes (zelvtest::controllerText ("Chanter", 2)) } }));
    auto context = ZelvContext::createForTest ({});
    auto& settings = *context->globalSettings;

    auto* core = MidiMapperCore::getInstance (mapper, *context);

    ASSERT_EQ (core->getNumControllerDefinitions(), 1);
    EXPECT_EQ (settings.getStringEnumParameter ("MIDI_CHANTER_TYPE_DEFAULT_4")->getSelectedValue(), 2);
    EXPECT_EQ (settings.getStringEnumParameter ("MIDI_CONTROL_CHANNEL")->getOwner(), core);
    EXPECT_EQ (core->getConfigFile(), folders.userData().getChildFile ("zelv_config.xml"));

    // Ending the first-run set-up writes both files, the configuration with the program's version.
    settings.getBoolParameter ("NEED_INIT")->setBoolValue (false, false, true);
    // Gives the message loop 50 ms, so that work left to it is done before the files are looked
    // for.
    zelvtest::pumpMessages (50);
    ASSERT_TRUE (core->getConfigFile().existsAsFile());
    EXPECT_EQ (juce::parseXML (core->getConfigFile())->getStringAttribute ("version"),
               ZelvCommonParameterManager::getCurrentVersionCode());
    EXPECT_TRUE (core->getProgramListFile().existsAsFile());

    MidiMapperCore::removeMapper (&mapper, nullptr);

    // The context may have joined a mapper of its own, which then counts as a user of the core.
    if (context->midiMapper != nullptr)
    {
        // The context's own mapper keeps the core until the context goes.
        EXPECT_EQ (MidiMapperCore::instance(), core);
        // The settings reference comes from the context, so it must not be used after this; hence
        // the early return.
        context.reset();
        EXPECT_EQ (MidiMapperCore::instance(), nullptr);
        return;
    }

    EXPECT_EQ (MidiMapperCore::instance(), nullptr);
    // The settings outlive the core here, so it must have taken itself off as their owner;
    // otherwise the next edit would call a deleted object.
    EXPECT_EQ (settings.getStringEnumParameter ("MIDI_CONTROL_CHANNEL")->getOwner(), nullptr);
}
}
