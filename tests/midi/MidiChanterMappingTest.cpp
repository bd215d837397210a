/*
 * Checks how notes from a chanter are moved by a scale mode, shifted to the instrument's reference
 * note and shown in two note lists. A note is first made relative to the fundamental, then moved
 * by the mode's offset for it, and last added to the fundamental for the lists or to the reference
 * for the sound. The expected results come from a rule table kept here, not from the embedded XML,
 * so that the two can be compared. In the fixture the mapping shares its parameters with the tests
 * through a registry. A test usually sets a controller first, then changes a mode or parameter and
 * reads the lists or the rewritten notes.
 */
#include "midi/MidiChanterMapping.h"

#include "midi/MidiControllerDefinition.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "TestDoubles.h"

#include <BinaryData.h>

#include <gmock/gmock.h>

#include <set>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// The scale-mode rule: the semitones by which each pitch class of a mode is moved.
struct ModeRule
{
    const char* name;
    // The mode list uses this id plus 10 as the item value, so dorian, id 1, is item value 11.
    int id;
    // Indexed by pitch class relative to the fundamental, not by absolute note: index 4 in dorian
    // is -1, so a chanter on 70 turns 74 into 73.
    int offsets[12];
};

const ModeRule modeRules[] = {
    { "_midi_chanter_scale", -1, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "_mode_mixolydian", 0, { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, -1 } },
    { "_mode_dorian", 1, { 0, 1, 0, 0, -1, 0, 1, 0, 1, 0, 0, -1 } },
    { "_mode_aeolian", 2, { 0, 1, 0, 0, -1, 0, 1, 0, 0, -1, 0, -1 } },
    { "_mode_ionian", 3, { 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0 } },
    { "_mode_aeolian_c", 4, { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, -1 } },
    { "_mode_phrygian", 5, { 0, 0, -1, 0, -1, 0, 1, 0, 0, -1, 0, -1 } },
    { "_mode_lydian", 6, { 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0 } },
    { "_mode_locrian", 7, { 0, 0, -1, 0, -1, 0, 0, -1, 0, -1, 0, -1 } },
    { "_mode_minor_harmonic", 8, { 0, 1, 0, 0, -1, 0, 1, 0, 0, -1, 1, 0 } },
    { "_mode_2_minor_harmonic", 9, { 0, 0, -1, 0, -1, 0, 0, -1, 1, 0, 0, -1 } },
    { "_mode_super_phrygian", 10, { 0, 0, -1, 1, 0, 0, 1, 0, 0, -1, 0, -1 } },
    { "_mode_minor_melodic", 11, { 0, 1, 0, 0, -1, 0, 1, 0, 1, 0, 1, 0 } },
    { "_mode_dorian_2b", 12, { 0, 0, -1, 0, -1, 0, 1, 0, 1, 0, 0, -1 } },
    { "_mode_lydian_7b", 13, { 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, -1 } },
    { "_mode_aeolian_gb", 14, { 0, 1, 0, 1, 0, 0, 1, 0, 0, -1, 0, -1 } },
    { "_mode_uillean_pipe", 15, { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0 } },
    { "_mode_gaita", 16, { 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0 } },
};

// The pairs a mode must hold: the notes 0..23 and then -12..-1, each moved by its pitch class's
// offset (pairs that do not move are not kept). In the octave below, the aeolian mode on C moves
// -2 and -1 both to -3.
std::vector<std::pair<int, int>> expectedPairs (const ModeRule& rule)
{
    std::vector<std::pair<int, int>> pairs;

    // Builds the pairs in the order in which the table has them, because the tests compare the
    // lists element by element.
    for (int k = 0; k < 36; ++k)
    {
        // k from 0 to 23 is the note itself, and 24 to 35 become -12 to -1.
        const int note = k < 24 ? k : k - 36;
        // In C++ the remainder keeps the sign of the left side: -1 % 12 is -1, and adding 12
        // before the second remainder gives 11.
        const int pitchClass = ((note % 12) + 12) % 12;
        int offset = rule.offsets[pitchClass];

        // The one exception to the repeating offsets: -2 moves by -1 and -1 by -2, so both reach
        // -3. In the upper octaves 10 stays and 11 moves to 10, as the table row says.
        if (rule.id == 4 && note < 0 && pitchClass >= 10)
            offset = pitchClass == 10 ? -1 : -2;

        if (offset != 0)
            pairs.emplace_back (note, note + offset);
    }

    return pairs;
}

std::vector<std::pair<int, int>> pairsOf (const Transposer& map)
{
    std::vector<std::pair<int, int>> pairs;

    // noteIn and noteOut are parallel arrays, so one index gives a pair; stored order is kept.
    for (int i = 0; i < map.size(); ++i)
        pairs.emplace_back (map.noteIn[i], map.noteOut[i]);

    return pairs;
}

TEST (MidiChanterMappingTest, TheEmbeddedTableHoldsEveryModeOfTheRule)
{
    juce::OwnedArray<Transposer> modes;
    // The embedded bytes are passed with their length, so the text does not depend on a
    // terminating zero.
    MidiChanterMapping::buildModeList (juce::String::fromUTF8 (BinaryData::zelv_gamme_xml, BinaryData::zelv_gamme_xmlSize),
                                       modes);

    ASSERT_EQ (modes.size(), 1 + (int) std::size (modeRules));
    // "_custom" is put in front of the modes from the table, with no pairs. That is why rule i is
    // compared with mode i + 1.
    EXPECT_EQ (modes[0]->name, "_custom");
    EXPECT_EQ (modes[0]->id, -2);
    EXPECT_EQ (modes[0]->size(), 0);

    for (size_t i = 0; i < std::size (modeRules); ++i)
    {
        const auto& mode = *modes[(int) i + 1];
        EXPECT_EQ (mode.name, modeRules[i].name);
        EXPECT_EQ (mode.id, modeRules[i].id);
        EXPECT_EQ (pairsOf (mode), expectedPairs (modeRules[i])) << mode.name;
    }

    // The position is the id plus 2: dorian has id 1 and sits at 3, the aeolian mode on C has id 4
    // and sits at 6. Note 5 has no pair in dorian and maps to itself.
    const auto& dorian = *modes[3];
    EXPECT_EQ (dorian.map (4), 3);
    EXPECT_EQ (dorian.map (16), 15);
    EXPECT_EQ (dorian.map (5), 5);
    const auto& aeolianC = *modes[6];
    EXPECT_EQ (aeolianC.map (-1), -3);
    EXPECT_EQ (aeolianC.map (11), 10);
}

TEST (MidiChanterMappingTest, ReadingATableDropsPairsThatDoNotMove)
{
    juce::OwnedArray<Transposer> modes;
    // Note 0 maps to itself and leaves no pair. The second child counts as a mode whatever its tag
    // is, and without an id attribute it gets -2. With "_custom" in front this makes three modes.
    MidiChanterMapping::buildModeList (R"(<!-- a comment --><ZELV_GAMME>
        <TRANSPOSER name="_x" id="3"><NOTE noteIn="0" noteOut="0"/><NOTE noteIn="1" noteOut="2"/></TRANSPOSER>
        <other name="_y"/></ZELV_GAMME>)", modes);

    ASSERT_EQ (modes.size(), 3);
    EXPECT_EQ (pairsOf (*modes[1]), (std::vector<std::pair<int, int>> { { 1, 2 } }));
    EXPECT_EQ (modes[2]->name, "_y");
    EXPECT_EQ (modes[2]->id, -2);
}

// Records which parameters told their owner.
struct RecordingOwner : ZelvParameterOwner
{
    void parameterChanged (ZelvParameter* parameter) override { changed.push_back (parameter->getId()); }
    std::vector<juce::String> changed;
};

// The parameters the mapping binds, as an instance's registry holds them, and a controller with
// the fingerings of a Highland chanter on note 70.
class MidiChanterMappingFixture : public ::testing::Test
{
protected:
    MidiChanterMappingFixture()
    {
        // The registry hands out these parameters by id, and the mapping built below finds the
        // same ones there, so a test can steer it by setting them.
        mode = registry.getStringEnumParameter ("MIDI_CHANTER_MODE");
        alteration = registry.getBoolParameter ("MIDI_CHANTER_ALTERATION");
        modeManagement = registry.getBoolParameter ("MIDI_CHANTER_MODE_MGT_ON");
        chanterOn = registry.getBoolParameter ("MIDI_CHANTER_ON");
        inNotes = registry.getNoteEnumParameter ("MIDI_CHANTER_IN_NOTE");
        outNotes = registry.getNoteEnumParameter ("MIDI_CHANTER_OUT_NOTE");
        detune = registry.getDoubleParameter ("MIDI_CHANTER_DETUNE");
        presetName = registry.getStringParameter ("PRESET_NAME");
        bb3 = registry.getNoteParameter ("MIDI_CURRENT_BB3_EQUIV");
        reference = registry.getNoteParameter ("INSTBB3CORRESPONDANCE");

        // The casts are needed because a braced list must have one element type to loop over.
        // These four parameters are the ones whose notifications the tests can see.
        for (auto* p : { (ZelvParameter*) mode, (ZelvParameter*) alteration, (ZelvParameter*) outNotes,
                         (ZelvParameter*) detune })
            p->setOwner (&owner);

        // With all three on, the mode moves notes and the mode list is visible; tests switch them
        // off one at a time.
        for (auto* on : { alteration, modeManagement, chanterOn })
            on->setBoolValue (true, true, true);

        // With fundamental and reference equal, a note that the mode leaves alone sounds as it is
        // played. Tests that need a shift change one or both.
        bb3->setNote (70, true);
        reference->setNote (70, true);

        // The notes are given as absolute MIDI notes and kept relative to the fundamental: 68
        // becomes -2, 70 becomes 0 and 82 becomes 12.
        chanter.readXml (R"(<C name="Highland" id="2" fondamental="70">
            <N midi="68"/><N midi="70"/><N midi="72"/><N midi="74"/><N midi="75"/>
            <N midi="77"/><N midi="79"/><N midi="80"/><N midi="82"/></C>)");
        mapping = std::make_unique<MidiChanterMapping> (registry);
    }

    std::vector<int> itemNotes (const ZelvNoteEnumParameter& list) const
    {
        std::vector<int> notes;
        for (int i = 0; i < list.getNumItems(); ++i)
            notes.push_back (list.getItemNote (i));
        return notes;
    }

    std::vector<bool> itemFlags (const ZelvNoteEnumParameter& list) const
    {
        std::vector<bool> flags;
        // A set flag marks a note that the mode moves.
        for (int i = 0; i < list.getNumItems(); ++i)
            flags.push_back (list.getItemFlag (i));
        return flags;
    }

    void useChanter (int index = 1)
    {
        // The mapping gets a pointer to the fixture's own controller. Without this call both note
        // lists stay empty.
        mapping->setController (&chanter, index);
    }

    zelvtest::RecordingNotices notices;
    RecordingOwner owner;
    ZelvInstanceParameterManager registry { nullptr, nullptr };
    ZelvStringEnumParameter* mode = nullptr;
    ZelvBoolParameter* alteration = nullptr;
    ZelvBoolParameter* modeManagement = nullptr;
    ZelvBoolParameter* chanterOn = nullptr;
    ZelvNoteEnumParameter* inNotes = nullptr;
    ZelvNoteEnumParameter* outNotes = nullptr;
    ZelvDoubleParameter* detune = nullptr;
    ZelvStringParameter* presetName = nullptr;
    ZelvNoteParameter* bb3 = nullptr;
    ZelvNoteParameter* reference = nullptr;
    MidiControllerDefinition chanter;
    // Declared last, so it is destroyed before the controller and the registry it works with.
    std::unique_ptr<MidiChanterMapping> mapping;
};

TEST_F (MidiChanterMappingFixture, ListsTheModesAndStartsOnThePlainScale)
{
    ASSERT_EQ (mode->getNumItems(), 19);
    // Item values run from 8 to 26, the mode id plus 10: "_custom" with id -2 is 8 and
    // "_mode_gaita" with id 16 is 26.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ (mode->getItemValue (i), i + 8);

    EXPECT_EQ (mode->getItemLabelKey (0), "_custom");
    EXPECT_EQ (mode->getItemLabelKey (1), "_midi_chanter_scale");
    EXPECT_EQ (mode->getItemLabelKey (18), "_mode_gaita");
    EXPECT_EQ (mode->getSelectedValue(), 10);
    EXPECT_EQ (mapping->getScaleIndex(), 1);
    EXPECT_EQ (mapping->getSelectedModeIndex(), 1);
    EXPECT_EQ (mapping->getChanterModeId(), -1);
    // Filling the mode list in the constructor tells the owner nothing.
    EXPECT_THAT (owner.changed, IsEmpty());
}

TEST_F (MidiChanterMappingFixture, EveryModeRewritesTheFingeringsByItsRule)
{
    useChanter();

    // Last first: the plain scale, which is in use at the start, is then chosen like the others.
    for (auto it = std::rbegin (modeRules); it != std::rend (modeRules); ++it)
    {
        const auto& rule = *it;
        mapping->setChanterMode (rule.id);
        EXPECT_EQ (mode->getSelectedValue(), rule.id + 10);

        std::vector<int> expectedOut;
        std::vector<bool> expectedAltered;

        for (int n : chanter.notes)
        {
            const int pitchClass = ((n % 12) + 12) % 12;
            // Repeats the exception from expectedPairs, which matters here because the lowest
            // fingering is relative note -2: on C the aeolian mode takes it to -3, so 68 gives 67.
            const int offset = (rule.id == 4 && n < 0 && pitchClass >= 10) ? (pitchClass == 10 ? -1 : -2)
                                                                           : rule.offsets[pitchClass];
            // Adds the fundamental of 70 back. Dorian moves relative note 4 to 3, so the fingering
            // 74 is expected to give 73.
            expectedOut.push_back (n + offset + 70);
            expectedAltered.push_back (offset != 0);
        }

        // The in list keeps the fingered notes whatever the mode is; only its flags follow the
        // mode.
        EXPECT_THAT (itemNotes (*inNotes), ElementsAre (68, 70, 72, 74, 75, 77, 79, 80, 82)) << rule.name;
        EXPECT_EQ (itemNotes (*outNotes), expectedOut) << rule.name;
        EXPECT_EQ (itemFlags (*outNotes), expectedAltered) << rule.name;
        EXPECT_EQ (itemFlags (*inNotes), expectedAltered) << rule.name;

        for (int i = 0; i < chanter.notes.size(); ++i)
        {
            // The first call takes the fingering's position, the other two the played note. All
            // three agree because reference and fundamental are both 70 and no playable test is
            // set.
            EXPECT_EQ (mapping->getControllerOutNote (i), expectedOut[(size_t) i]);
            EXPECT_EQ (mapping->getSoundingNote (chanter.notes[i] + 70), expectedOut[(size_t) i]);
            EXPECT_EQ (mapping->rewriteChanterNote (chanter.notes[i] + 70), expectedOut[(size_t) i]);
        }
    }

    // Choosing a mode selects it silently: its owner hears nothing of the mode list.
    EXPECT_THAT (owner.changed, ::testing::Not (::testing::Contains ("MIDI_CHANTER_MODE")));
}

TEST_F (MidiChanterMappingFixture, UnknownOrCurrentModesChangeNothing)
{
    useChanter();
    mapping->setChanterMode (1);
    // The version serves as a witness for a rebuild: as long as it stays the same, the items were
    // not filled again.
    const int version = outNotes->getItemsVersion();

    mapping->setChanterMode (1);
    EXPECT_EQ (outNotes->getItemsVersion(), version);  // not rebuilt
    EXPECT_THAT (notices.notices(), IsEmpty());

    // No mode has id 99. The user gets a notice, and mode, selection and lists stay as they were.
    mapping->setChanterMode (99);
    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_EQ (notices.notices()[0].title, "Zelvane");
    EXPECT_EQ (notices.notices()[0].text, "Chanter mode not found");
    EXPECT_EQ (mapping->getChanterModeId(), 1);
    EXPECT_EQ (mode->getSelectedValue(), 11);
    EXPECT_EQ (outNotes->getItemsVersion(), version);
}

TEST_F (MidiChanterMappingFixture, WithoutModeManagementOnlyTheFundamentalAndReferenceMoveNotes)
{
    useChanter();
    mapping->setChanterMode (1);  // dorian moves relative note 4
    // Changing these parameters silently does not refill the lists; updateChanterMapping in the
    // loop does. A relative note n is now listed as 60 + n and sounds as 67 + n.
    bb3->setNote (60, true);
    reference->setNote (67, true);

    for (auto* off : { modeManagement, alteration })
    {
        off->setBoolValue (false, true, true);
        mapping->updateChanterMapping();

        EXPECT_EQ (mapping->getWorkingMap().size(), 0);
        EXPECT_THAT (itemNotes (*inNotes), ElementsAre (58, 60, 62, 64, 65, 67, 69, 70, 72));
        EXPECT_THAT (itemNotes (*outNotes), ElementsAre (58, 60, 62, 64, 65, 67, 69, 70, 72));
        EXPECT_THAT (itemFlags (*outNotes), ::testing::Each (false));
        // 64 is relative note 4 and sounds as 67 + 4 = 71. With dorian still applied it would be
        // 70.
        EXPECT_EQ (mapping->getSoundingNote (64), 71);
        EXPECT_TRUE (mode->isHidden());

        // Switched on again, so that the second pass tests the other switch alone.
        off->setBoolValue (true, true, true);
    }

    // The last update ran with mode management on and alteration off, so the alteration switch has
    // to stay visible, or it could not be turned on again.
    EXPECT_FALSE (alteration->isHidden());
    modeManagement->setBoolValue (false, true, true);
    mapping->updateChanterMapping();
    EXPECT_TRUE (alteration->isHidden());
    // Turning the chanter off hides both controls too, but unlike the other two switches it does
    // not empty the working map.
    chanterOn->setBoolValue (false, true, true);
    modeManagement->setBoolValue (true, true, true);
    mapping->updateChanterMapping();
    EXPECT_TRUE (alteration->isHidden());
    EXPECT_TRUE (mode->isHidden());
    EXPECT_EQ (pairsOf (mapping->getWorkingMap()), expectedPairs (modeRules[2]));  // hidden, still mapped
}

TEST_F (MidiChanterMappingFixture, TheRebuildKeepsTheSelectedOutNoteAndClearsItsDetune)
{
    useChanter();
    mapping->updateChanterMapping();
    // Selects an item and gives it a detune, so that the rebuild has something to keep and
    // something to clear. The recorded changes are then dropped, to leave those of the mode change
    // alone.
    outNotes->setSelectedValue (4, true);
    detune->setDoubleValue (3, true, true);
    owner.changed.clear();

    mapping->setChanterMode (1);

    EXPECT_EQ (outNotes->getSelectedValue(), 4);
    EXPECT_EQ (detune->getDoubleValue(), 0.0);
    // The detune goes back to 0 without a notification, although it has the same owner.
    EXPECT_THAT (owner.changed, ElementsAre ("MIDI_CHANTER_OUT_NOTE"));  // re-selected with notification
}

TEST_F (MidiChanterMappingFixture, NoControllerMeansEmptyNoteLists)
{
    mapping->setChanterMode (1);
    EXPECT_EQ (inNotes->getNumItems(), 0);
    EXPECT_EQ (outNotes->getNumItems(), 0);
    EXPECT_EQ (pairsOf (mapping->getWorkingMap()), expectedPairs (modeRules[2]));  // the mode still applies
}

TEST_F (MidiChanterMappingFixture, ACustomMapFollowsEditsAndSwitchesToCustom)
{
    useChanter();
    mapping->setChanterMode (0);
    owner.changed.clear();

    // Position 2 in the controller is also relative note 2, so the same number fits the calls that
    // take a position and those that take a relative note. The mixolydian mode has no offset
    // there, which makes the edit a new pair.
    mapping->setControllerNoteMapping (2, 1, true);  // relative note 2 up a semitone

    EXPECT_EQ (mapping->getChanterModeId(), -2);
    EXPECT_EQ (mode->getSelectedValue(), 8);
    EXPECT_EQ (mapping->getControllerNoteOffset (2), 1);
    // The fingering 72 goes out as 70 + 2 + 1 = 73, while getControllerSoundingNote still gives
    // the unmoved 72.
    EXPECT_EQ (mapping->getControllerOutNote (2), 73);
    EXPECT_EQ (mapping->getControllerInNote (2), 72);
    EXPECT_EQ (mapping->getControllerSoundingNote (2), 72);
    EXPECT_EQ (mapping->rewriteChanterNote (72), 73);
    EXPECT_EQ (mapping->getCustomMode().getOffset (2), 1);
    EXPECT_EQ (itemNotes (*outNotes)[2], 73);
    EXPECT_TRUE (itemFlags (*outNotes)[2]);

    // "_custom" took a copy of the mode the edit started from, with the edit added.
    auto expected = expectedPairs (modeRules[1]);
    // The edit comes after the copied pairs, and since order counts in the comparison it is
    // appended here too.
    expected.emplace_back (2, 3);
    EXPECT_EQ (pairsOf (mapping->getCustomMode()), expected);
    EXPECT_EQ (pairsOf (mapping->getWorkingMap()), expected);

    // An offset of 0 takes the move back, so 72 comes out as 72 again.
    mapping->setControllerNoteMapping (2, 0, false);
    EXPECT_EQ (mapping->rewriteChanterNote (72), 72);
    EXPECT_EQ (mapping->getCustomMode().getOffset (2), 0);
}

TEST_F (MidiChanterMappingFixture, FingeringsTheInstrumentCannotSoundGoToTheHighestPlayableNote)
{
    useChanter();
    reference->setNote (72, true);  // the instrument is transposed two semitones up
    std::set<int> playableNotes;
    for (int n = 70; n <= 80; ++n)
        playableNotes.insert (n);
    // The set is captured by reference, so erasing a note later changes the answer the next time a
    // mode is applied.
    mapping->setPlayableTest ([&] (int note) { return playableNotes.count (note) > 0; });

    // The playable test takes effect while a mode is applied. As choosing the current mode does
    // nothing, each step of this test picks a different one: 0, 1 and 2.
    mapping->setChanterMode (0);

    // Sounded as 70 72 74 76 77 79 81 82 84: the last three go to 79; none is wrapped or lost.
    EXPECT_THAT (itemNotes (*outNotes), ElementsAre (68, 70, 72, 74, 75, 77, 77, 77, 77));
    for (int i = 0; i < chanter.notes.size(); ++i)
        EXPECT_TRUE (playableNotes.count (mapping->rewriteChanterNote (chanter.notes[i] + 70)) > 0) << i;
    // 82 is relative note 12 and would sound as 84; it goes to 79, an offset of -5, which the
    // custom mode holds. The list shows 77 for it because its notes are two below the sounding
    // ones. 80 is playable as well, but no fingering sounds it.
    EXPECT_EQ (mapping->rewriteChanterNote (82), 79);
    EXPECT_EQ (mapping->getCustomMode().getOffset (12), -5);

    // A low fingering without a playable note before it goes to the next playable one.
    playableNotes.erase (70);
    // 68 would sound as 70, which is now gone. There is nothing lower to fall back on, so it takes
    // 72, the sound of the next fingering.
    mapping->setChanterMode (1);
    EXPECT_EQ (mapping->rewriteChanterNote (68), 72);

    // Nothing is re-mapped before a preset is loaded.
    presetName->setValue ("no_preset_loaded", true);
    mapping->setChanterMode (2);
    // The played 82 sounds as 12 + 72 = 84 again, although the playable test is still set and
    // refuses 84.
    EXPECT_EQ (mapping->rewriteChanterNote (82), 84);
    EXPECT_EQ (mapping->getSoundingNote (82), 84);
}

TEST_F (MidiChanterMappingFixture, RewrittenNotesOutsideTheMidiRangeAreDropped)
{
    useChanter();
    mapping->setChanterMode (0);
    // The reference is used when a note is rewritten, so setting it is enough and no update call
    // is needed. 77 is relative note 7 and gives 127, the highest MIDI note.
    reference->setNote (120, true);
    EXPECT_EQ (mapping->rewriteChanterNote (77), 127);
    EXPECT_EQ (mapping->rewriteChanterNote (78), -1);  // 128, not 0
    reference->setNote (2, true);
    // At the low end 68 is relative note -2 and gives exactly 0, which is still a valid note; -1
    // is the result for a dropped one.
    EXPECT_EQ (mapping->rewriteChanterNote (68), 0);
    EXPECT_EQ (mapping->rewriteChanterNote (67), -1);
}
}
