/*
 * Drives a chanter source through presets, parameters and note events, then checks its state or
 * the pitch of what it renders. The tests share a fixture that loads three small sine instruments;
 * a test reads a voice element to create the notes, then prepares and starts the source if it
 * needs sound. Row 0 holds the chanter's own notes and row 1 the second voice, whose note follows
 * from the selected harmony and the reference note. Edits go in through the parameters of the test
 * bed, and their effects are read back from the source or from other parameters.
 */
#include "engine/ZelvChanterSource.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "InstrumentFixtures.h"
#include "MessagePump.h"
#include "VoiceFixtures.h"

#include <gmock/gmock.h>

#include <cmath>
#include <thread>

using ::testing::ElementsAre;
using ::testing::EndsWith;

namespace
{
// Ascending, so a position here is also the note's index in a row once readPipes has run. The
// custom harmony test needs the 75, because it moves the second note of 72 up to it.
const std::vector<int> chanterNotes { 64, 67, 69, 71, 72, 74, 75, 76, 81, 87 };
constexpr int indexOf69 = 2;

// The load order below fixes the numbers the tests use: Pipes, NoFifth and Sparse have package
// indexes 0, 1 and 2, and stand in CHANTER_LIST under the values 1, 2 and 3.
class ZelvChanterSourceTest : public ::testing::Test
{
protected:
    ZelvChanterSourceTest()
        : package ({ zelvtest::sineChanter ("Pipes.CHT", "Pipes", chanterNotes, 58),
                     zelvtest::sineChanter ("NoFifth.CHT", "NoFifth", { 62, 64, 69, 71 }, 58),
                     zelvtest::sineChanter ("Sparse.CHT", "Sparse", { 60, 62, 64 }, 58) })
    {
        chanter = std::make_unique<ZelvChanterSource> (bed.context());
        chanter->loadInstrument ("Pipes.CHT", package);
        chanter->loadInstrument ("NoFifth.CHT", package);
        chanter->loadInstrument ("Sparse.CHT", package);
    }

    // Builds a preset voice by hand. The reference is an index into the notes, not a note number:
    // 2 with the Pipes notes means 69. Samples are found by name, "N" and the number.
    static juce::XmlElement voiceElement (const juce::String& instrument, const std::vector<int>& notes, int reference,
                                          bool mono = true)
    {
        juce::XmlElement voice ("VOICE");
        voice.setAttribute ("ISCHANTER", 1);
        voice.setAttribute ("MONO", mono ? 1 : 0);
        voice.setAttribute ("FONDAMENTALE", reference);

        // addChildElement takes ownership of the raw pointer, hence the release.
        for (const int note : notes)
            voice.addChildElement (zelvtest::noteElement (instrument, "N" + juce::String (note)).release());

        return voice;
    }

    // Creates the notes anew from the preset, so settings made on single notes before the call
    // have to be made again. A failed assertion leaves this helper but not the test that called
    // it.
    void readPipes (bool mono = true)
    {
        ASSERT_TRUE (chanter->readVoiceXml (voiceElement ("Pipes", chanterNotes, indexOf69, mono)));
    }

    // Returns the first match in row 0, or -1 if there is none. The tests use the result for row 1
    // as well, since both rows hold their notes in the same order.
    int indexOfNote (int number) const
    {
        for (int i = 0; i < chanter->getNumNotes (0); ++i)
            if (chanter->getNoteNumber (i) == number)
                return i;

        return -1;
    }

    // Expects the notes to have been read already. Preparing comes first because starting and
    // rendering rely on the sample rate.
    void start()
    {
        chanter->prepareToPlay (512, 48000.0);
        chanter->startVoice (true);
    }

    double rowFrequency (int row, int blocks = 60)
    {
        const auto out = zelvtest::renderBlocks (*chanter, row, blocks, 512);
        return zelvtest::zeroCrossingFrequency (out.left.data() + 4096, (int) out.left.size() - 4096, 48000.0);
    }

    template <typename ParameterType>
    ParameterType& parameter (const char* id) { return bed.get<ParameterType> (id); }

    // The bed and the package are declared before the chanter, so they are built before it and
    // destroyed after it. The chanter is constructed with the bed's context and must not outlive
    // it.
    zelvtest::VoiceTestBed bed;
    zelvtest::FixturePackage package;
    std::unique_ptr<ZelvChanterSource> chanter;
};

TEST_F (ZelvChanterSourceTest, StartsWithTheTableAfterTheCustomEntryAndTheFifthSelected)
{
    const auto& harmonies = chanter->getHarmonies();
    // The custom harmony is entry 0 and ten table entries follow it.
    ASSERT_EQ (harmonies.size(), 11);
    EXPECT_EQ (harmonies[0]->id, -2);
    EXPECT_EQ (harmonies[1]->name, "Simple quinte/5th");
    EXPECT_EQ (harmonies[10]->name, "Sixte/6th Inf");
    EXPECT_EQ (chanter->getSelectedHarmony(), 1);

    auto& harmony = parameter<ZelvStringEnumParameter> ("CHANTER_SECOND_HARMONY");
    // The parameter's values are harmony ids plus 10: the custom id -2 has value 8, and the
    // fifth's id 0 has value 10. The selected index, 1, is a third numbering and counts positions
    // in the list.
    EXPECT_EQ (harmony.getSelectedValue(), 10);
    const auto& values = harmony.getValues();
    EXPECT_THAT (std::vector<int> (values.begin(), values.end()), ElementsAre (8, 10, 11, 21, 22, 23, 24, 25, 26, 27, 28));
    EXPECT_EQ (harmony.getItemLabelKey (0), "_custom");

    EXPECT_EQ (parameter<ZelvStringEnumParameter> ("CHANTER_LIST").getNumItems(), 3);
    EXPECT_FLOAT_EQ (chanter->getAttackTime(), 0.0046f);
    // The fast release is half the attack: 4.6 ms gives 2.3 ms here, and 10 ms gives 5 ms in the
    // preset test further down.
    EXPECT_FLOAT_EQ (chanter->getFastReleaseTime(), 0.0023f);
}

TEST_F (ZelvChanterSourceTest, SecondVoiceNoteForEveryChanterNote)
{
    readPipes();
    EXPECT_EQ (parameter<ZelvNoteParameter> ("FONDAMENTAL").getNote(), 69);

    // The harmony is a table by distance from the reference, not a constant shift: 69 gets the
    // note 7 above, 76 the one 7 below, and 71 and 72 share the 76.
    const std::pair<int, int> expected[] = { { 69, 76 }, { 76, 69 }, { 81, 76 }, { 87, 81 }, { 71, 76 }, { 72, 76 } };

    for (const auto& [note, second] : expected)
        EXPECT_EQ (chanter->harmonyNoteFor (note), second) << "chanter note " << note;

    // The second notes are listed per chanter note for the keyboards.
    auto& secondNotes = parameter<ZelvNoteEnumParameter> ("CHANTER_SECOND_NOTE");
    // Values of this parameter count from 1, as 0 means no note, so index 2 is value 3.
    EXPECT_EQ (secondNotes.getNoteOfValue (indexOf69 + 1), 76);

    // Without a 76, the octave below stands in.
    ASSERT_TRUE (chanter->readVoiceXml (voiceElement ("NoFifth", { 62, 64, 69, 71 }, 2)));
    EXPECT_EQ (chanter->harmonyNoteFor (69), 64);

    // A note the harmony cannot place in any octave gets none.
    ASSERT_TRUE (chanter->readVoiceXml (voiceElement ("Sparse", { 60, 62, 64 }, 0)));
    EXPECT_EQ (chanter->harmonyNoteFor (60), -1);
}

TEST_F (ZelvChanterSourceTest, SecondVoiceSoundsAtTheHarmonyInterval)
{
    readPipes();
    start();
    // Tempered tuning puts 69 at 440 Hz and 76 exactly 700 cents higher, which are the figures
    // measured at the end.
    chanter->setTempered (true);
    chanter->noteOn (69, 0);

    // getCurrentNote returns an index within the row, not a note number. One note-on sets both
    // rows.
    EXPECT_EQ (chanter->getCurrentNote (0), indexOf69);
    EXPECT_EQ (chanter->getCurrentNote (1), indexOfNote (76));

    // Render both rows side by side, as the engine does.
    std::vector<float> chanterOut, secondOut;
    juce::AudioBuffer<float> first (2, 512), second (2, 512);

    for (int block = 0; block < 60; ++block)
    {
        chanter->renderRow (first, 0, 512, 0);
        chanter->renderRow (second, 0, 512, 1);
        chanterOut.insert (chanterOut.end(), first.getReadPointer (0), first.getReadPointer (0) + 512);
        secondOut.insert (secondOut.end(), second.getReadPointer (0), second.getReadPointer (0) + 512);
    }

    // The first 4096 samples are left out so that the attack does not disturb the zero crossings.
    // Of 60 * 512 = 30720 samples, 26624 remain.
    const double f0 = zelvtest::zeroCrossingFrequency (chanterOut.data() + 4096, (int) chanterOut.size() - 4096, 48000.0);
    const double f1 = zelvtest::zeroCrossingFrequency (secondOut.data() + 4096, (int) secondOut.size() - 4096, 48000.0);
    EXPECT_NEAR (zelvtest::centsBetween (f0, 440.0), 0.0, 1.0);
    EXPECT_NEAR (zelvtest::centsBetween (f1, f0), 700.0, 1.0);
}

TEST_F (ZelvChanterSourceTest, SecondVoiceOfAChanterThatIsNotMonoRendersItsOwnRow)
{
    readPipes (false);
    start();
    chanter->noteOn (69, 0);

    // Rendering row 0 and then row 1 plays each row once: the chanter at its pitch, the second
    // voice at its own.
    juce::AudioBuffer<float> first (2, 512), second (2, 512);
    std::vector<float> secondOut;

    for (int block = 0; block < 60; ++block)
    {
        chanter->renderRow (first, 0, 512, 0);
        chanter->renderRow (second, 0, 512, 1);
        secondOut.insert (secondOut.end(), second.getReadPointer (0), second.getReadPointer (0) + 512);
    }

    // Row 0 must have moved 60 * 512 = 30720 samples. Had rendering row 1 moved it as well, it
    // would stand at 61440 % 48000 = 13440. The tolerance of 3 allows for the resampler's
    // rounding.
    EXPECT_NEAR (chanter->getNote (indexOf69, 0)->getPosition() % 48000, 60 * 512 % 48000, 3);
    const double f1 = zelvtest::zeroCrossingFrequency (secondOut.data() + 4096, (int) secondOut.size() - 4096, 48000.0);
    EXPECT_NEAR (zelvtest::centsBetween (f1, 659.0), 0.0, 1.0);

    // Its note-off cuts both rows' notes at once.
    chanter->noteOff (69, 0);
    // No block is rendered after the note-off, so both notes must be off as soon as the call
    // returns.
    EXPECT_EQ (chanter->getNote (indexOf69, 0)->getState(), NoteEnvelopeState::Off);
    EXPECT_EQ (chanter->getNote (indexOfNote (76), 1)->getState(), NoteEnvelopeState::Off);
}

TEST_F (ZelvChanterSourceTest, SecondVoiceKeepsItsNoteAcrossChanterNotesThatShareIt)
{
    readPipes();
    start();
    // The fifth gives 76 to both 71 and 72, so the change of chanter note below leaves the second
    // voice on the same note.
    chanter->noteOn (71, 0);
    // 4 * 512 = 2048 samples are about 43 ms, well past the 4.6 ms attack, so the note has reached
    // its held state.
    zelvtest::renderBlocks (*chanter, 1, 4, 512);

    auto* second = chanter->getNote (indexOfNote (76), 1);
    ASSERT_EQ (second->getState(), NoteEnvelopeState::Held);
    const int position = second->getPosition();

    // Nothing is rendered between the note-off and the next note-on. The second note must carry on
    // through the pair at full level, with its position moving by just the one block rendered
    // afterwards.
    chanter->noteOff (71, 0);
    chanter->noteOn (72, 0);
    zelvtest::renderBlocks (*chanter, 1, 1, 512);
    EXPECT_EQ (second->getState(), NoteEnvelopeState::Held);
    EXPECT_FLOAT_EQ (second->getLevel(), 1.0f);
    EXPECT_NEAR (second->getPosition(), position + 512, 3) << "no new attack, no restart";
}

TEST_F (ZelvChanterSourceTest, DetuningTheSecondVoiceMakesTheCustomHarmony)
{
    readPipes();
    auto& selected = parameter<ZelvNoteEnumParameter> ("CHANTER_NOTE");
    // The detune applies to the selected chanter note, so the selection has to come first.
    selected.setSelectedValue (indexOfNote (72) + 1, false);

    parameter<ZelvDoubleParameter> ("CHANTER_SECOND_DETUNE").setDoubleValue (3.0, false, false);

    EXPECT_EQ (parameter<ZelvStringEnumParameter> ("CHANTER_SECOND_HARMONY").getSelectedValue(), 8);
    EXPECT_EQ (chanter->getSelectedHarmony(), 0);
    // The two threes differ in meaning: the argument is the distance of 72 from the reference 69,
    // and the result is the detune in semitones. Together they give 72 + 3 = 75.
    EXPECT_EQ (chanter->getCustomHarmony().getOffset (3), 3);
    EXPECT_EQ (chanter->harmonyNoteFor (72), 75);
    EXPECT_EQ (chanter->harmonyNoteFor (69), 76) << "the pairs of the fifth were kept";
    EXPECT_TRUE (parameter<ZelvBoolParameter> ("PRESET_MODIFIED").getBoolValue());

    // The custom map goes into the preset and comes back from it.
    juce::XmlElement preset ("PRESET");
    chanter->writeXml (preset);
    // The voice is written first and the second voice after it, and the children are read by
    // position below.
    ASSERT_EQ (preset.getNumChildElements(), 2);
    const auto* voice = preset.getChildElement (0);
    EXPECT_EQ (voice->getTagName(), "VOICE");
    // The preset holds the attack in milliseconds, while getAttackTime returns seconds: 4.6 here
    // is 0.0046 there.
    EXPECT_DOUBLE_EQ (voice->getDoubleAttribute ("ATTACK"), 4.6);
    const auto* second = preset.getChildElement (1);
    EXPECT_EQ (second->getTagName(), "SECOND_VOICE");
    // The preset stores the harmony's id, -2, not the parameter's value, 8.
    EXPECT_EQ (second->getIntAttribute ("HARMONY"), -2);
    ASSERT_NE (second->getChildByName ("Transposer"), nullptr);

    // A null element resets the second voice to the fifth. Without this step the 75 below could be
    // left over from the edit instead of coming from the preset.
    ASSERT_TRUE (chanter->readXml (nullptr));
    EXPECT_EQ (chanter->harmonyNoteFor (72), 76);

    ASSERT_TRUE (chanter->readXml (second));
    EXPECT_EQ (chanter->harmonyNoteFor (72), 75);
    EXPECT_EQ (parameter<ZelvStringEnumParameter> ("CHANTER_SECOND_HARMONY").getSelectedValue(), 8);
}

TEST_F (ZelvChanterSourceTest, PresetWithoutSecondVoiceResetsIt)
{
    readPipes();
    parameter<ZelvBoolParameter> ("CHANTER_SECOND_ACTIVE").setBoolValue (true, true, false);
    parameter<ZelvStringEnumParameter> ("CHANTER_SECOND_HARMONY").setSelectedValue (23, false);
    // Value 23 less 10 is the id 13.
    EXPECT_EQ (chanter->getHarmonies()[chanter->getSelectedHarmony()]->id, 13);

    ASSERT_TRUE (chanter->readXml (nullptr));
    EXPECT_FALSE (parameter<ZelvBoolParameter> ("CHANTER_SECOND_ACTIVE").getBoolValue());
    EXPECT_NEAR (parameter<ZelvDoubleParameter> ("CHANTER_SECOND_PRESENCE").getDoubleValue(), 0.316228, 1e-6);
    EXPECT_EQ (parameter<ZelvStringEnumParameter> ("CHANTER_SECOND_HARMONY").getSelectedValue(), 10);

    juce::XmlElement unknown ("SECOND_VOICE");
    unknown.setAttribute ("HARMONY", 99);
    // Cleared so that the comparison below sees just what the next read sends. The message arrives
    // through the message queue, so the queue has to be pumped before looking.
    bed.hub.messages.clear();
    chanter->readXml (&unknown);
    zelvtest::pumpMessages (5);
    EXPECT_THAT (bed.hub.messages, ElementsAre ("Zelvane: Chanter harmony not found"));
    EXPECT_EQ (chanter->getHarmonies()[chanter->getSelectedHarmony()]->id, 0) << "the selection stays";
}

TEST_F (ZelvChanterSourceTest, NoteEditorFollowsTheSelectedNote)
{
    readPipes();
    start();
    auto& selected = parameter<ZelvNoteEnumParameter> ("CHANTER_NOTE");
    auto& tuning = parameter<ZelvDoubleParameter> ("CHANTER_TUNING");
    auto& cents = parameter<ZelvStringParameter> ("CHANTER_TUNING_CENT");

    EXPECT_EQ (selected.getNumItems(), (int) chanterNotes.size());
    // After reading a preset the first note is selected, which is value 1.
    EXPECT_EQ (selected.getSelectedValue(), 1);

    selected.setSelectedValue (indexOf69 + 1, false);
    EXPECT_FALSE (parameter<ZelvDoubleParameter> ("CHANTER_GAIN").isHidden());
    EXPECT_NEAR (tuning.getDoubleValue(), 440.0, 0.005);
    // The range is five percent either way of the note's frequency: 440 * 0.95 = 418 and 440 *
    // 1.05 = 462.
    EXPECT_NEAR (tuning.getMinimum(), 418.0, 1e-9);
    EXPECT_NEAR (tuning.getMaximum(), 462.0, 1e-9);
    EXPECT_THAT (cents.getText().toStdString(), EndsWith (" +0.0 ct"));

    // Tuning a note 1.5 cents flat of tempered shows it; a deviation below 0.04 cents shows none.
    const int e = indexOfNote (76);
    selected.setSelectedValue (e + 1, false);
    // 76 lies 7 semitones above 69, which gives about 659.26 Hz.
    const double temperedE = 440.0 * std::pow (2.0, 7.0 / 12.0);

    for (const auto& [deviation, text] : { std::pair (-1.5, " -1.5 ct"), std::pair (-0.03, " +0.0 ct"), std::pair (3.2, " +3.2 ct") })
    {
        // An octave has 1200 cents, so -1.5 cents is a factor of about 0.99913 and puts the note
        // near 658.68 Hz. The small negative deviation must show as "+0.0", without a minus sign.
        chanter->setNaturalFrequency (e, temperedE * std::pow (2.0, deviation / 1200.0));
        EXPECT_THAT (chanter->formatDeviation (e).toStdString(), EndsWith (text)) << deviation;
    }

    // Editing the tuning moves the note's frequency.
    tuning.setDoubleValue (650.0, false, false);
    // 650 Hz is within five percent of the note, so the range does not clip the edit.
    EXPECT_NEAR (chanter->getNoteFrequency (e), 650.0, 1e-9);

    // No note selected: the editor hides and its edits do nothing.
    selected.setSelectedValue (0, false);
    EXPECT_TRUE (parameter<ZelvDoubleParameter> ("CHANTER_GAIN").isHidden());
    // Note 0 is the one to watch: value 0 selects nothing, and an edit that took it for an index
    // would change this note's sample.
    const auto sampleBefore = chanter->getNote (0)->getSampleName();
    parameter<ZelvStringEnumParameter> ("CHANTER_SAMPLE").setSelectedValue (3, false);
    EXPECT_EQ (chanter->getNote (0)->getSampleName(), sampleBefore);
}

TEST_F (ZelvChanterSourceTest, NotesPlayedOnTheAudioThreadUpdateTheEditorOnTheMessageThread)
{
    readPipes();
    start();
    auto& cents = parameter<ZelvStringParameter> ("CHANTER_TUNING_CENT");
    auto& selected = parameter<ZelvNoteEnumParameter> ("CHANTER_NOTE");
    const auto before = cents.getText();

    // The join makes sure noteOn has returned before anything is checked. The test itself runs on
    // the message thread and does not pump it until later, so the text cannot change in between.
    std::thread audio ([this] { chanter->noteOn (76, 0); });
    audio.join();

    EXPECT_EQ (selected.getSelectedValue(), indexOfNote (76) + 1) << "the selection follows at once";
    EXPECT_EQ (cents.getText(), before) << "the texts wait for the message thread";

    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return cents.getText() != before; }));
    EXPECT_THAT (cents.getText().toStdString(), EndsWith (" ct"));
}

TEST_F (ZelvChanterSourceTest, AnotherInstrumentTakesTheNearestSampleForEveryNote)
{
    // Builds a note whose number is the sample's note plus the transposition: N62 with 1 is a 63.
    // The raw pointer goes straight to addChildElement, which takes ownership.
    const auto note = [] (const char* instrument, const char* sample, int transposition)
    {
        auto element = zelvtest::noteElement (instrument, sample);
        element->setAttribute ("TRANSPOSITION", transposition);
        return element.release();
    };

    // Two notes 63 (a 62 moved up, a 64 moved down), a 67 and a 64.
    juce::XmlElement voice ("VOICE");
    voice.setAttribute ("ISCHANTER", 1);
    voice.addChildElement (note ("NoFifth", "N62", 1));
    voice.addChildElement (note ("NoFifth", "N64", -1));
    voice.addChildElement (note ("Pipes", "N67", 0));
    voice.addChildElement (note ("NoFifth", "N64", 0));
    ASSERT_TRUE (chanter->readVoiceXml (voice));
    chanter->prepareToPlay (512, 48000.0);

    // Taken before the instrument changes, as the notes must keep these frequencies while the
    // samples beneath them are replaced.
    std::vector<double> before;

    for (int i = 0; i < 4; ++i)
        before.push_back (chanter->getNoteFrequency (i));

    // To the instrument of 60, 62 and 64.
    parameter<ZelvStringEnumParameter> ("CHANTER_LIST").setSelectedValue (3, false);

    // A 63 takes the nearest (the 64, last of the two nearest) unless its own sample's note is
    // there; 67 takes the nearest; 64 is there.
    const char* const expected[] = { "N62", "N64", "N64", "N64" };

    // The first 63 came from a 62, which the new instrument has, so it keeps N62. The second came
    // from a 64 and keeps N64. 67 is 3 away from 64 and further from 62 and 60, so it takes N64.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (chanter->getNote (i)->getSampleName(), expected[i]) << i;
        EXPECT_EQ (chanter->getNote (i)->getPackageIndex(), 2) << i;
        EXPECT_NEAR (chanter->getNoteFrequency (i), before[(size_t) i], 1e-9) << "note " << i << " keeps its frequency";
    }

    // The note numbers stay although the samples differ: the 67 now plays the N64 sample, three
    // semitones up.
    EXPECT_EQ (chanter->getNoteNumber (0), 63);
    EXPECT_EQ (chanter->getNoteNumber (1), 63);
    EXPECT_EQ (chanter->getNoteNumber (2), 67);
    // The sample list now offers the three samples of the new instrument.
    EXPECT_EQ (parameter<ZelvStringEnumParameter> ("CHANTER_SAMPLE").getNumItems(), 3);
}

TEST_F (ZelvChanterSourceTest, SideWeightingIsSetInPercent)
{
    readPipes();
    parameter<ZelvDoubleParameter> ("CHANTER_SIDE").setDoubleValue (20.0, false, false);

    // The control's 20 percent is stored as 0.2 in the notes of both rows.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < chanter->getNumNotes (row); ++i)
            ASSERT_FLOAT_EQ (chanter->getNote (i, row)->getSide(), 0.2f);

    // The lowest note then plays at 0.8 of its gain, the highest at 1.2.
    const auto* lowest = chanter->getNote (0);
    const auto* highest = chanter->getNote ((int) chanterNotes.size() - 1);
    // The spread position is -1 for the lowest note and 1 for the highest, so the factors are 1 -
    // 0.2 and 1 + 0.2.
    EXPECT_FLOAT_EQ (1.0f + lowest->getSide() * lowest->getSpreadPosition(), 0.8f);
    EXPECT_FLOAT_EQ (1.0f + highest->getSide() * highest->getSpreadPosition(), 1.2f);

    // New notes of a preset take the weighting too.
    readPipes();
    EXPECT_FLOAT_EQ (chanter->getNote (0)->getSide(), 0.2f);
}

TEST_F (ZelvChanterSourceTest, AttackAndReleaseComeFromThePresetAndTheControls)
{
    auto voice = voiceElement ("Pipes", chanterNotes, indexOf69);
    voice.setAttribute ("ATTACK", 10.0);
    voice.setAttribute ("RELEASE", 250.0);
    ASSERT_TRUE (chanter->readVoiceXml (voice));
    // 10 ms becomes 0.010 s, and the fast release follows as half of it. The stop release has its
    // own attribute: 250 ms becomes 0.25 s.
    EXPECT_FLOAT_EQ (chanter->getAttackTime(), 0.010f);
    EXPECT_FLOAT_EQ (chanter->getFastReleaseTime(), 0.005f);
    EXPECT_FLOAT_EQ (chanter->getStopReleaseTime(), 0.25f);

    parameter<ZelvDoubleParameter> ("CHANTER_ATTACK").setDoubleValue (20.0, false, false);
    EXPECT_FLOAT_EQ (chanter->getAttackTime(), 0.020f);
}

TEST_F (ZelvChanterSourceTest, TranspositionMovesNotesFundamentalAndLists)
{
    readPipes();
    // Everything moves by two semitones: the fundamental from 69 to 71, the Bb3 from 58 to 60 and
    // the first listed note from 64 to 66. The 71 is now the former 69, so its second note is 76 +
    // 2 = 78, where an untransposed 71 would get 76.
    chanter->setTransposition (2);
    EXPECT_EQ (parameter<ZelvNoteParameter> ("FONDAMENTAL").getNote(), 71);
    EXPECT_EQ (parameter<ZelvNoteParameter> ("INSTBB3CORRESPONDANCE").getNote(), 60);
    EXPECT_EQ (parameter<ZelvNoteEnumParameter> ("CHANTER_NOTE").getItemNote (0), 66);
    EXPECT_TRUE (chanter->hasNote (71));
    EXPECT_EQ (chanter->harmonyNoteFor (71), 78);
}

TEST_F (ZelvChanterSourceTest, TakesOverTheTuningOfAnotherChanter)
{
    readPipes();
    chanter->prepareToPlay (512, 48000.0);

    // The other chanter: its reference 64 (Bb3 58, so 6 above), its 71 a quarter tone sharp.
    juce::XmlElement other ("VOICE");
    // An index into this element's own notes, so the 64 added next is the reference.
    other.setAttribute ("FONDAMENTALE", 0);
    other.addChildElement (zelvtest::noteElement ("NoFifth", "N64").release());
    auto sharp = zelvtest::noteElement ("NoFifth", "N71");
    // PITCH is a frequency ratio: half a semitone is about 1.0293.
    sharp->setAttribute ("PITCH", std::pow (2.0, 0.5 / 12.0));
    other.addChildElement (sharp.release());
    ASSERT_TRUE (chanter->readNotesXml (other));

    chanter->matchFundamental();

    // The note 6 above this chanter's Bb3 (58) is 64: it becomes the reference.
    EXPECT_EQ (chanter->getReferenceIndex(), 0);
    EXPECT_EQ (parameter<ZelvNoteParameter> ("FONDAMENTAL").getNote(), 64);

    // 71 lies 7 above: it takes the other's 71 / 64 ratio.
    const double ratio = chanter->getNote (indexOfNote (71))->getNaturalFrequency() / chanter->getNote (0)->getNaturalFrequency();
    // The samples of 64 and 71 are at 330 and 494 Hz, so the expected ratio is 494 * 1.0293 / 330,
    // about 1.541. It is compared as a ratio because the tuning is taken over relative to the
    // reference.
    EXPECT_NEAR (ratio, (494.0 * std::pow (2.0, 0.5 / 12.0)) / 330.0, 1e-9);
}
}

TEST_F (ZelvChanterSourceTest, ASecondVoiceThatOnlyMovedOnComesInAsIfItHadBeenRendered)
{
    // The second voice's row, moved on unheard through note changes and then rendered, against
    // the same row rendered all along: the same samples, with and without the resampler's
    // low-pass filter (a tuning above the recording).
    readPipes();
    start();
    // Plays the same 40 blocks on each call and returns the second voice from block 12 on. Reading
    // the preset and starting the voice again gives both runs the same starting state, and this
    // has to come before the pan, which is set on the new notes.
    const auto secondVoice = [this] (double tuning, bool heardFromStart)
    {
        readPipes();
        for (int i = 0; i < chanter->getNumNotes (1); ++i)
            chanter->getNote (i, 1)->setPan (0.5f);  // the two channels apart
        chanter->setTuningFactor (tuning);
        chanter->startVoice (true);
        chanter->noteOn (69, 0);
        juce::AudioBuffer<float> first (2, 500), second (2, 500);
        std::vector<float> out;

        for (int block = 0; block < 40; ++block)
        {
            // 69, 71 and 72 share the second note 76, so row 1 goes through both changes on one
            // note, in one run rendered and in the other moved on.
            if (block == 9)
                chanter->noteOn (71, 0);
            if (block == 10)
                chanter->noteOn (72, 0);

            chanter->renderRow (first, 0, 500, 0);

            // Samples are collected from block 12 in both runs, so the results have the same
            // length: 28 blocks of 500 samples for two channels, 28000 in all.
            if (heardFromStart || block >= 12)
            {
                chanter->renderRow (second, 0, 500, 1);
                if (block >= 12)
                    for (int ch = 0; ch < 2; ++ch)
                        out.insert (out.end(), second.getReadPointer (ch), second.getReadPointer (ch) + 500);
            }
            else
            {
                // Each skipped block must still move the row by its 500 samples. After 12 blocks
                // it stands 6000 samples on, where the rendered row stands too.
                chanter->advanceRow (500, 1);
            }
        }

        return out;
    };

    // 0.9 reads the recording more slowly than it was made and 1.5 faster; the latter brings in
    // the low-pass filter, whose state must match as well.
    for (const double tuning : { 1.0, 0.9, 1.5 })
    {
        const auto rendered = secondVoice (tuning, true);
        const auto movedOn = secondVoice (tuning, false);
        ASSERT_EQ (rendered.size(), movedOn.size());
        // Two silent results would be equal too, so the rendered one has to contain sound.
        EXPECT_GT (*std::max_element (rendered.begin(), rendered.end()), 0.1f) << tuning;
        // Exact equality, with no tolerance: a small difference in position, envelope or filter
        // state would show up here.
        EXPECT_EQ (rendered, movedOn) << tuning;
    }
}
