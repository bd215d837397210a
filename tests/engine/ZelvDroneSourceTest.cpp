/*
 * Drives a drone source with generated sine samples and checks its sound together with the
 * parameters that show and edit it. A voice is read from XML and prepared, after which edits run
 * both ways: parameters change the drones, and tuning, transposition or alignment changes the
 * parameters. The chanter source supplies the reference pitch for the cent display and for
 * alignment. Tuning may be changed from the audio thread; the pitch then follows at once, while
 * the parameters wait for the message thread.
 */
#include "engine/ZelvDroneSource.h"

#include "platform/ZelvAudioThread.h"
#include "engine/ZelvChanterSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "InstrumentFixtures.h"
#include "MessagePump.h"
#include "RealTimeCheck.h"
#include "VoiceFixtures.h"

#include <gmock/gmock.h>

#include <cmath>
#include <thread>

using ::testing::EndsWith;

namespace
{
// The expected values come from the generated samples: Bass is note 45 at 110 Hz, Tenor 57 at 220
// Hz and High 64 at 330 Hz. Changing a sample here means recalculating the checks in the tests.
class ZelvDroneSourceTest : public ::testing::Test
{
protected:
    ZelvDroneSourceTest()
        : package ({ zelvtest::sineChanter ("Pipes.CHT", "Pipes", { 64, 69, 71, 76 }, 58),
                     { "Drones.DRO", "Drones", 58,
                       { zelvtest::loopedSine ("Bass", 45, 110.0), zelvtest::loopedSine ("Tenor", 57, 220.0),
                         zelvtest::loopedSine ("High", 64, 330.0) } },
                     { "Spare.DRO", "Spare", 58, { zelvtest::loopedSine ("Low", 40, 82.0) } } })
    {
        // The chanter has to exist first, because the drone source is given its address.
        chanter = std::make_unique<ZelvChanterSource> (bed.context());
        chanter->loadInstrument ("Pipes.CHT", package);
        drones = std::make_unique<ZelvDroneSource> (bed.context(), chanter.get());
        // The loading order decides the item values of the sample parameters. "Drones" comes first
        // and gives 101 for Bass and 102 for Tenor; "Spare" comes second and gives 201 for Low.
        drones->loadInstrument ("Drones.DRO", package);
        drones->loadInstrument ("Spare.DRO", package);

        juce::XmlElement voice ("VOICE");
        voice.setAttribute ("ISCHANTER", 1);
        // The index counts from 0, so 1 selects N69, the 440 Hz note that the drones are compared
        // with.
        voice.setAttribute ("FONDAMENTALE", 1);

        for (const char* sample : { "N64", "N69", "N71", "N76" })
            voice.addChildElement (zelvtest::noteElement ("Pipes", sample).release());

        EXPECT_TRUE (chanter->readVoiceXml (voice));
        chanter->prepareToPlay (512, 48000.0);
    }

    // Builds a voice whose drones follow the order of the names given. That order fixes the
    // numbers of their parameters.
    static juce::XmlElement droneVoice (std::vector<const char*> samples, bool mono = false)
    {
        juce::XmlElement voice ("VOICE");
        voice.setAttribute ("ISCHANTER", 0);
        voice.setAttribute ("MONO", mono ? 1 : 0);

        for (const auto* sample : samples)
            voice.addChildElement (zelvtest::noteElement ("Drones", sample, true).release());

        return voice;
    }

    // The voice is read before the source is prepared. ASSERT_TRUE returns from this helper alone,
    // which is why the helper returns void.
    void readThreeDrones()
    {
        ASSERT_TRUE (drones->readVoiceXml (droneVoice ({ "Bass", "Tenor", "High" })));
        drones->prepareToPlay (512, 48000.0);
    }

    // Parameter numbers count from 1, while getNote, getResampler and getNoteFrequency count from
    // 0. Drone 2 here is therefore getNote (1).
    template <typename ParameterType>
    ParameterType& drone (const char* base, int n) { return bed.get<ParameterType> (base + juce::String (n)); }

    // Declared in order of dependence: the sources use the bed's context and the drones use the
    // chanter. Members are destroyed in reverse, so the drones go first.
    zelvtest::VoiceTestBed bed;
    zelvtest::FixturePackage package;
    std::unique_ptr<ZelvChanterSource> chanter;
    std::unique_ptr<ZelvDroneSource> drones;
};

TEST_F (ZelvDroneSourceTest, ThreeDronesSoundWithTheirOwnNotesGainsAndPans)
{
    readThreeDrones();
    drone<ZelvDoubleParameter> ("DRONE_GAIN_", 1).setDoubleValue (0.5, false, false);
    drone<ZelvDoubleParameter> ("DRONE_PAN_", 2).setDoubleValue (1.0, false, false);
    drone<ZelvDoubleParameter> ("DRONE_PAN_", 3).setDoubleValue (-1.0, false, false);
    drones->startVoice (true);

    zelvtest::renderBlocks (*drones, 0, 4, 512); // past the attack
    // 94 blocks of 512 give 48128 samples, just enough for the one second that is analysed. In one
    // second 110, 220 and 330 Hz all complete whole cycles, so the tones do not leak into each
    // other's measurement.
    const auto out = zelvtest::renderBlocks (*drones, 0, 94, 512);
    const int n = 48000;

    // Each drone at its own pitch; the sines have amplitude 0.5.
    const auto amplitude = [&] (const std::vector<float>& channel, double frequency)
    {
        return zelvtest::toneAmplitude (channel.data(), n, 48000.0, frequency);
    };

    // The amplitude 0.5 times the gain 0.5 gives 0.25 on both sides: a centred drone is not
    // attenuated.
    EXPECT_NEAR (amplitude (out.left, 110.0), 0.25, 0.002);  // gain 0.5, centred
    EXPECT_NEAR (amplitude (out.right, 110.0), 0.25, 0.002);
    // At full pan the near side keeps 0.5 and the far side is reduced to 0.7 of it, 0.35, rather
    // than to silence.
    EXPECT_NEAR (amplitude (out.left, 220.0), 0.35, 0.002);  // pan right: left at 0.7
    EXPECT_NEAR (amplitude (out.right, 220.0), 0.5, 0.002);
    EXPECT_NEAR (amplitude (out.left, 330.0), 0.5, 0.002);   // pan left: right at 0.7
    EXPECT_NEAR (amplitude (out.right, 330.0), 0.35, 0.002);

    EXPECT_TRUE (bed.get<ZelvBoolParameter> ("PRESET_MODIFIED").getBoolValue()) << "a pan change marks the preset";
}

TEST_F (ZelvDroneSourceTest, ParametersFollowTheDronesVoice)
{
    readThreeDrones();
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 1).getNote(), 45);
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 3).getNote(), 64);
    EXPECT_TRUE (drone<ZelvBoolParameter> ("DRONE_ON_DR_", 2).getBoolValue());
    EXPECT_EQ (drone<ZelvStringEnumParameter> ("DRONE_SAMPLE_", 2).getSelectedValue(), 102);
    EXPECT_NEAR (drone<ZelvDoubleParameter> ("DRONE_TUNING_", 2).getDoubleValue(), 220.0, 1e-9);

    // The items list every sample of every drone instrument.
    auto& samples = drone<ZelvStringEnumParameter> ("DRONE_SAMPLE_", 2);
    // Three samples from "Drones" and one from "Spare", so drone 2 may also take a sample from
    // another instrument.
    ASSERT_EQ (samples.getNumItems(), 4);
    EXPECT_EQ (samples.getItemValue (0), 101);
    EXPECT_EQ (samples.getItemLabelKey (0), "Drones : Bass");
    EXPECT_EQ (samples.getItemValue (3), 201);

    // A drone exactly two octaves below the chanter's reference (440 Hz) shows no deviation.
    EXPECT_THAT (drone<ZelvStringParameter> ("DRONE_TUNING_CENT_", 1).getText().toStdString(), EndsWith (" +0.0 ct"));

    // Another sample for drone 2: the first sample of the second instrument.
    samples.setSelectedValue (201, false);
    EXPECT_EQ (drones->getNote (1)->getInstrumentName(), "Spare");
    EXPECT_EQ (drones->getNote (1)->getSampleName(), "Low");
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 2).getNote(), 40);

    // A detune is taken in whole semitones.
    drone<ZelvDoubleParameter> ("DRONE_DETUNE_", 1).setDoubleValue (2.7, false, false);
    // The fraction is cut off, not rounded: 2.7 becomes 2, and note 45 becomes 47.
    EXPECT_EQ (drones->getNote (0)->getTransposition(), 2);
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 1).getNote(), 47);
    // The tuning range moves with the detune. Two semitones above 110 Hz is about 123.47 Hz, and
    // the lower limit lies 5 percent below that, at about 117.30 Hz.
    EXPECT_NEAR (drone<ZelvDoubleParameter> ("DRONE_TUNING_", 1).getMinimum(), 110.0 * std::pow (2.0, 2.0 / 12.0) * 0.95, 1e-9);

    // A tuning edit sets the drone's frequency.
    drone<ZelvDoubleParameter> ("DRONE_TUNING_", 3).setDoubleValue (331.5, false, false);
    EXPECT_NEAR (drones->getNoteFrequency (2), 331.5, 1e-9);
    EXPECT_THAT (drone<ZelvStringParameter> ("DRONE_TUNING_CENT_", 3).getText().toStdString(), EndsWith (" ct"));

    // Switching a drone off cuts it (the voice is not mono).
    drones->startVoice (true);
    drone<ZelvBoolParameter> ("DRONE_ON_DR_", 3).setBoolValue (false, false, false);
    // The state is Off straight after the edit, with no block rendered in between, so there is no
    // release phase to wait for.
    EXPECT_EQ (drones->getNote (2)->getState(), NoteEnvelopeState::Off);
    EXPECT_FALSE (drones->getNote (2)->isActiveAtStart());
}

TEST_F (ZelvDroneSourceTest, TuningFactorRefreshesTheTuningsEvenWhenItBarelyMoves)
{
    readThreeDrones();
    auto& tuning = drone<ZelvDoubleParameter> ("DRONE_TUNING_", 1);
    // Puts a value in the parameter that differs from the drone's 110 Hz, so the test can tell
    // whether the parameter was refreshed.
    tuning.setDoubleValue (112.0, true, false);

    const double ratio = drones->getResampler (0)->getResamplingRatio();
    // The step is too small to change the resampling ratio, which must stay exactly equal. The
    // parameter is refreshed all the same and goes from 112 back to 110.
    drones->setTuningFactor (1.0 + 1e-7);
    EXPECT_EQ (drones->getResampler (0)->getResamplingRatio(), ratio);
    EXPECT_NEAR (tuning.getDoubleValue(), 110.0, 1e-9);

    drones->setTuningFactor (1.01);
    EXPECT_NEAR (tuning.getDoubleValue(), 111.1, 0.006); // on the step grid of its range
    // The upper limit follows the factor as well: 110 times 1.01 is 111.1 Hz, and 5 percent above
    // that is 116.655 Hz.
    EXPECT_NEAR (tuning.getMaximum(), 110.0 * 1.01 * 1.05, 1e-9);
}

TEST_F (ZelvDroneSourceTest, TuningFromTheAudioThreadRefreshesTheTextsOnTheMessageThread)
{
    readThreeDrones();
    auto& tuning = drone<ZelvDoubleParameter> ("DRONE_TUNING_", 2);

    // The plain thread is neither the message thread nor marked as the audio thread. The drone's
    // pitch becomes 220 times 1.02, or 224.4 Hz, by the time the call returns.
    std::thread audio ([this] { drones->setTuningFactor (1.02); });
    audio.join();

    EXPECT_NEAR (drones->getNoteFrequency (1), 224.4, 1e-9) << "the pitch follows at once";
    EXPECT_NEAR (tuning.getDoubleValue(), 220.0, 1e-9) << "the parameters wait for the message thread";
    // The update happens inside the pump, so the parameter is polled until it comes within 0.006
    // of the new value.
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return std::abs (tuning.getDoubleValue() - 224.4) < 0.006; }));

    // From the rendering thread itself the hand-over posts nothing: the running timer picks it up.
    int locks = -1;
    // Starts at -1, so a check that never ran could not pass as zero locks.
    std::thread render ([&]
    {
        // Marks this thread as the audio thread for as long as the object lives, unlike the plain
        // thread used above.
        const ZelvAudioThread::Scope audioThread;
        const zelvtest::ScopedRealTimeCheck check;
        drones->setTuningFactor (1.0);
        locks = check.getLocks();
    });
    render.join();

    // The lock count means something just where the checker is available; the hand-over itself is
    // tested either way.
    if (zelvtest::ScopedRealTimeCheck::isAvailable())
    {
        EXPECT_EQ (locks, 0);
    }
    EXPECT_NEAR (tuning.getDoubleValue(), 224.4, 0.006) << "the parameters wait for the message thread";
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return std::abs (tuning.getDoubleValue() - 220.0) < 0.006; }));
}

TEST_F (ZelvDroneSourceTest, TranspositionMovesTheDroneNotes)
{
    readThreeDrones();
    drones->setTransposition (-3);
    // Three semitones down from the sample notes: 45 becomes 42 and 64 becomes 61.
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 1).getNote(), 42);
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 3).getNote(), 61);
}

TEST_F (ZelvDroneSourceTest, AlignsToTheChanterAsAnotherPresetHadThem)
{
    readThreeDrones();

    // The other preset: its chanter's reference 69, its drones 45 and 57 at 110 and 220 Hz.
    juce::XmlElement otherChanter ("VOICE");
    otherChanter.setAttribute ("FONDAMENTALE", 0);
    otherChanter.addChildElement (zelvtest::noteElement ("Pipes", "N69").release());
    ASSERT_TRUE (chanter->readNotesXml (otherChanter));
    // This reads the other preset's notes for comparison and leaves the current voice in place,
    // which is why the third drone still sounds after the alignment.
    ASSERT_TRUE (drones->readNotesXml (droneVoice ({ "Bass", "Tenor" })));

    // This chanter's fundamental is 71, sounding at 495 Hz.
    bed.get<ZelvNoteParameter> ("FONDAMENTAL").setNote (71, true);
    bed.get<ZelvDoubleParameter> ("FOND_TUNING").setDoubleValue (495.0, true, false);

    // The other preset's drones lie 24 and 12 semitones below its reference 69, so below 71 they
    // become 47 and 59. Their frequency ratios 110/440 and 220/440 turn 495 Hz into 123.75 and
    // 247.5 Hz.
    drones->alignToChanter (*chanter);

    // Two octaves and one octave below the fundamental, at the other preset's ratios; the third
    // drone (the other preset had two) stays as it was.
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 1).getNote(), 47);
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 2).getNote(), 59);
    EXPECT_NEAR (drones->getNoteFrequency (0), 495.0 / 4.0, 0.005);
    EXPECT_NEAR (drones->getNoteFrequency (1), 495.0 / 2.0, 0.005);
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 3).getNote(), 64);
    EXPECT_NEAR (drones->getNoteFrequency (2), 330.0, 1e-9);
}

TEST_F (ZelvDroneSourceTest, FewerDronesThanTheOtherPresetHad)
{
    // One current drone against three in the other preset, the reverse of the test above. The
    // alignment must stop at the drones that exist.
    ASSERT_TRUE (drones->readVoiceXml (droneVoice ({ "Bass" })));
    drones->prepareToPlay (512, 48000.0);

    juce::XmlElement otherChanter ("VOICE");
    otherChanter.addChildElement (zelvtest::noteElement ("Pipes", "N69").release());
    ASSERT_TRUE (chanter->readNotesXml (otherChanter));
    ASSERT_TRUE (drones->readNotesXml (droneVoice ({ "Bass", "Tenor", "High" })));

    drones->alignToChanter (*chanter);
    // The chanter's fundamental is still 69 here, so 24 semitones below it gives 45, the note the
    // drone already had.
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 1).getNote(), 45);
    EXPECT_EQ (drone<ZelvNoteParameter> ("DRONE_NOTE_", 2).getNote(), 69) << "no drone 2 to place";

    // Parameters of drones that do not exist change nothing.
    drone<ZelvDoubleParameter> ("DRONE_GAIN_", 3).setDoubleValue (0.2, false, false);
    drone<ZelvStringEnumParameter> ("DRONE_SAMPLE_", 2).setSelectedValue (102, false);
    // The one drone is still the only one: neither the gain nor the sample parameter of a missing
    // drone creates a note.
    EXPECT_EQ (drones->getNumNotes (0), 1);
}

TEST_F (ZelvDroneSourceTest, MonoDronesFadeIntoTheOneSwitchedOn)
{
    ASSERT_TRUE (drones->readVoiceXml (droneVoice ({ "Bass", "Tenor" }, true)));
    drones->prepareToPlay (512, 48000.0);
    drones->startVoice (true);
    // Two drones were read but a mono voice has a single current note, here index 1, the second
    // drone.
    EXPECT_EQ (drones->getCurrentNote (0), 1);
    // Two blocks let the second drone begin to sound, so that there is something to fade from.
    zelvtest::renderBlocks (*drones, 0, 2, 512);

    // Switching drone 1 off and on again makes it the latest one chosen. The voice passes from
    // index 1, which goes into its legato release, to index 0, which begins its attack.
    drone<ZelvBoolParameter> ("DRONE_ON_DR_", 1).setBoolValue (false, false, false);
    drone<ZelvBoolParameter> ("DRONE_ON_DR_", 1).setBoolValue (true, false, false);
    EXPECT_EQ (drones->getNote (1)->getState(), NoteEnvelopeState::LegatoRelease);
    EXPECT_EQ (drones->getNote (0)->getState(), NoteEnvelopeState::Attack);
}
}
