// The engine over the factory library: notes, hold time, mixes, meters, the idle gate, the
// preset hand-over, the structural guard and the real-time rules of the render.
#include "engine/ZelvSource.h"

#include "platform/ZelvAudioThread.h"
#include "engine/ZelvChanterSource.h"
#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"
#include "engine/ZelvDroneSource.h"
#include "engine/SampleNote.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/PresetGroup.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "tools/zelvcontent/ZelvSampleChecks.h"
#include "tools/zelvpresets/ZelvFactoryPresets.h"

#include "LegatoLine.h"
#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "RealTimeCheck.h"
#include "effects/BothForms.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace ZelvIds;

namespace
{
// The sample counts in the tests below follow from these two: a block lasts 512 / 48000 s, about
// 10.67 ms.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// A fresh engine over the factory library for each test, already prepared, with helpers that
// render blocks and read parameters. The engine keeps its state between the calls of render, so
// the order of the calls within a test is part of what it checks.
class ZelvSourceTest : public ::testing::Test
{
protected:
    ZelvSourceTest()
    {
        context = ZelvContext::createForTest ({});
        source = context->getSource();
        registry = context->getParameterRegistry();
        source->prepareToPlay (blockSize, rate);
    }

    ~ZelvSourceTest() override
    {
        context.reset();
    }

    // The lookup's pointer is dereferenced unchecked, so the id must be one the instance registry
    // holds. Global settings such as the output type are reached through the context instead.
    ZelvBoolParameter& flag (const char* id) { return *registry->getBoolParameter (id); }
    ZelvDoubleParameter& number (const char* id) { return *registry->getDoubleParameter (id); }

    // Renders blocks; the events go into the first block. Returns the last block.
    juce::AudioBuffer<float> render (int blocks, std::initializer_list<juce::MidiMessage> events = {},
                                     int numChannels = 2, int n = blockSize)
    {
        juce::AudioBuffer<float> out (numChannels, n);

        // The events go in at sample 0 and later blocks get none, so a note started here goes on
        // sounding until a later call releases it.
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (auto& e : events)
                    midi.addEvent (e, 0);
            // Cleared before each block, so what is returned holds the last block's output alone
            // and not a sum.
            out.clear();
            source->processBlock (out, midi);
        }

        return out;
    }

    // The RMS of a channel over several blocks.
    double level (int channel, int blocks = 20)
    {
        // Renders further blocks, so a call moves the engine on by 20 × 512 samples, about 213 ms.
        // The result is the mean of the blocks' own RMS values, which is exactly 0 only if each of
        // those blocks was silent.
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            auto out = render (1);
            sum += out.getRMSLevel (channel, 0, blockSize);
        }
        return sum / blocks;
    }

    // Asks the chanter rather than fixing a key, since the range depends on the loaded instrument.
    // Returns the lowest key from 60 to 89 that it has, or -1 for none.
    int playableNote() const
    {
        for (int note = 60; note < 90; ++note)
            if (source->getChanter()->hasNote (note))
                return note;
        return -1;
    }

    static juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

    // Declared first, so that the folders are made before the context is created in the
    // constructor and removed after it is gone.
    zelvtest::FactoryLibraryFolders folders { "zelvsource" };
    std::unique_ptr<ZelvContext> context;
    ZelvSource* source = nullptr;
    ZelvInstanceParameterManager* registry = nullptr;
};

TEST_F (ZelvSourceTest, StartsWithTheDefaultPresetAndPlaysTheChanter)
{
    EXPECT_EQ (registry->getStringParameter (PRESET_NAME)->getText(), ZelvPresetSelection::defaultPresetName);
    EXPECT_FALSE (source->isRenderMuted());

    const auto note = playableNote();
    // Fatal, because a note of -1 would make every later check meaningless.
    ASSERT_GE (note, 0);
    render (1, { on (note) });
    EXPECT_EQ (source->getCurrentNote(), note);
    // The parameter that shows the note must agree with the engine's own state, right after the
    // block.
    EXPECT_EQ (registry->getNoteParameter (CURRENT_NOTE)->getNote(), note);
    EXPECT_GT (level (0), 0.01);
    EXPECT_GT (level (1), 0.01);
}

TEST_F (ZelvSourceTest, TheLastNoteOnOfABlockWinsAndAReleaseCountsOnlyBeforeIt)
{
    const auto a = playableNote();
    const auto b = a + 2;
    ASSERT_TRUE (source->getChanter()->hasNote (b));

    // Both events sit at sample 0, as render places them. The release comes second, yet the note
    // stays.
    render (1, { on (a), off (a) });
    EXPECT_EQ (source->getCurrentNote(), a) << "a release after a note-on of the same block is ignored";

    render (1, { on (a), on (b) });
    EXPECT_EQ (source->getCurrentNote(), b);

    render (1, { off (a) });
    EXPECT_EQ (source->getCurrentNote(), b) << "the release of another note changes nothing";

    // -1 stands for no note, in the engine and in the parameter alike.
    render (1, { off (b) });
    EXPECT_EQ (source->getCurrentNote(), -1);
    EXPECT_EQ (registry->getNoteParameter (CURRENT_NOTE)->getNote(), -1);
}

// Events at different samples of one block are taken in turn: a release after a note-on counts
// when it comes later, and the last note-on sounds.
TEST_F (ZelvSourceTest, EventsAtTheirOwnSamplesOfABlockAreTakenInTurn)
{
    const auto a = playableNote();
    const auto b = a + 2;

    struct Event
    {
        juce::MidiMessage message;
        int sample;
    };

    // sounding is the note expected after the block, or -1 for none.
    struct Case
    {
        const char* what;
        std::vector<Event> events;
        int sounding;
    };

    // The first two cases differ only in distance: a release 290 samples after its note-on ends
    // the note, one at the same sample does not. The last two show that order decides, not pitch,
    // and that releasing a note already replaced leaves the new one alone.
    const Case cases[] = {
        { "a release later than its note-on", { { on (a), 10 }, { off (a), 300 } }, -1 },
        { "a release at the note-on's own sample", { { on (a), 300 }, { off (a), 300 } }, a },
        { "two notes, the later one sounds", { { on (b), 10 }, { on (a), 300 } }, a },
        { "the release of the earlier note", { { on (a), 10 }, { on (b), 200 }, { off (a), 300 } }, b },
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        for (const auto& e : c.events)
            midi.addEvent (e.message, e.sample);

        juce::AudioBuffer<float> out (2, blockSize);
        out.clear();
        source->processBlock (out, midi);
        EXPECT_EQ (source->getCurrentNote(), c.sounding) << c.what;

        // Releases whichever note is left and renders 40 blocks, about 427 ms, so that a case does
        // not begin with the one before still held.
        render (1, { off (a), off (b) });
        render (40);
    }
}

// The first note after silence starts on its note-on's sample and the hold time after its
// release ends on the sample it runs out, whatever the blocks, also in the later pieces of a
// block longer than the prepared one.
TEST_F (ZelvSourceTest, NotesStartAndTheHoldTimeEndsOnTheirSamplesWhateverTheBlocks)
{
    // Reverb and equaliser tails, the valve's noise and drones started by the note would all move
    // the first or last audible sample away from the chanter's own.
    for (auto* id : { REV_CHT_ON, EQ_CHT_ON, VALVE_ON, DRONE_AUTO_ON_OFF })
        flag (id).setBoolValue (false, false, false);
    number (MIDI_HOLDTIME).setDoubleValue (0.1, false, false);
    const auto note = playableNote();
    // 0.1 s is 4800 samples, and the hold time is over once the count exceeds it, hence 4801.
    const int holdSamples = (int) (0.1 * rate) + 1;       // the first count above the hold time
    // 0.0046 × 48000 = 220.8, cut to 220 samples.
    const int fade = (int) (0.0046f * (float) rate);      // the stop release

    struct Case
    {
        int blocks;
        int noteOn, noteOff;  // samples from the first block's start
    };

    // The blocks are shorter than, equal to, twice and four times the prepared 512. In the first
    // case the note-on at 1001 falls at offset 41 of the block starting at 960, and the sound
    // should end near 7777 + 4801 + 220 = 12798.
    for (const auto& c : { Case { 64, 1001, 7777 }, Case { 512, 2999, 9001 }, Case { 1024, 3333, 20000 },
                           Case { 4 * blockSize, 3000, 7000 } })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (c.blocks));
        std::vector<float> left;
        juce::AudioBuffer<float> out (2, c.blocks);

        // Runs four blocks past the end of the hold time. Even at 64 samples that is 256, enough
        // to hold the fade of 220.
        for (int start = 0; start < c.noteOff + holdSamples + 4 * c.blocks; start += c.blocks)
        {
            juce::MidiBuffer midi;
            if (c.noteOn >= start && c.noteOn < start + c.blocks)
                midi.addEvent (on (note), c.noteOn - start);
            if (c.noteOff >= start && c.noteOff < start + c.blocks)
                midi.addEvent (off (note), c.noteOff - start);
            out.clear();
            source->processBlock (out, midi);
            left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + c.blocks);
        }

        // A small threshold instead of a test for zero, so that the faint ends of the ramps do not
        // count as sound.
        const auto audible = [] (float v) { return std::abs (v) > 1.0e-5f; };
        const auto first = (int) (std::find_if (left.begin(), left.end(), audible) - left.begin());
        // The reverse search gives the place just after the last audible sample, so 1 is taken
        // off. With no sound at all, first would be the whole length and last -1, and both checks
        // would fail.
        const auto last = (int) (left.rend() - std::find_if (left.rbegin(), left.rend(), audible)) - 1;
        // Two samples of leeway, since the sound begins and ends near zero and may cross the
        // threshold slightly late or early.
        EXPECT_NEAR (first, c.noteOn, 2);
        EXPECT_NEAR (last, c.noteOff + holdSamples + fade, 2);
        render (40);
    }
}

TEST_F (ZelvSourceTest, TheHoldTimeEndsInTheTenthBlockAfterTheRelease)
{
    // Lets the chanter drive the drones, so their switch shows from outside when the hold time
    // runs out.
    flag (DRONE_AUTO_ON_OFF).setBoolValue (true, false, false);
    number (MIDI_HOLDTIME).setDoubleValue (0.1, false, false);
    const auto note = playableNote();

    render (3, { on (note) });
    EXPECT_TRUE (flag (DRONE_ON_GEN).getBoolValue()) << "the drones start with the first note";

    // The release is at sample 0, so this block counts in full. After nine blocks the count is
    // 4608, still below the 4800 samples of 0.1 s.
    render (1, { off (note) }); // block 1 of the count
    for (int block = 2; block <= 9; ++block)
    {
        render (1);
        ASSERT_TRUE (flag (DRONE_ON_GEN).getBoolValue()) << "block " << block;
    }
    render (1); // 10 × 512 = 5120 samples, the first count above 4800
    EXPECT_FALSE (flag (DRONE_ON_GEN).getBoolValue());
}

TEST_F (ZelvSourceTest, VelocityGivesTheChanterItsGainWhileSwitchedOn)
{
    auto& velocity = flag (MIDI_VELOCITY);
    velocity.setBoolValue (true, false, false);
    const auto note = playableNote();

    render (1, { on (note, 64) });
    // 64 / 127 ≈ 0.504: the gain is linear in the velocity.
    EXPECT_FLOAT_EQ (source->getVelocityGain(), 64.0f / 127.0f);

    velocity.setBoolValue (false, false, false);
    // Switching off must bring back full gain without a new note; the check runs the message loop
    // while it waits.
    ASSERT_TRUE (zelvtest::pumpUntil ([&] { return source->getVelocityGain() == 1.0f; }));
}

TEST_F (ZelvSourceTest, BalanceAndMuteDecideWhatTheDronesAdd)
{
    flag (CHT_MUTE).setBoolValue (true, false, false);
    flag (DRONE_ON_GEN).setBoolValue (true, false, false);

    // 0.1 is the floor of the range, and the result must be exactly 0, not merely quiet. A step
    // above it, at 0.11, the drones have to be heard again.
    number (BALANCE).setDoubleValue (0.1, false, false);
    EXPECT_EQ (level (0), 0.0) << "the balance floor silences the drones";

    number (BALANCE).setDoubleValue (0.11, false, false);
    EXPECT_GT (level (0), 0.001) << "muted chanter, drones audible";

    // The drone switch is still on here; it is the combination of a muted chanter and automatic
    // drones that silences the mix.
    flag (DRONE_AUTO_ON_OFF).setBoolValue (true, false, false);
    EXPECT_EQ (level (0), 0.0) << "a muted chanter that drives the drones silences both";
}

TEST_F (ZelvSourceTest, ChanterLeftDronesRightKeepsTheVoicesApart)
{
    auto* type = context->globalSettings->getStringEnumParameter (AUDIO_OUTPUT_TYPE);
    // Value 2 puts the chanter on the left and the drones on the right; value 1, set at the end,
    // is the ordinary stereo output.
    type->setSelectedValue (2, false);
    // The flag is static and shared by the notes of every engine, so the test waits for it here
    // and again after putting the type back.
    ASSERT_TRUE (zelvtest::pumpUntil ([] { return SampleNote::firstChannelOnly.load(); }));
    EXPECT_FALSE (registry->getBoolParameter (SPREAD_ON)->isEnabled());

    render (1, { on (playableNote()) });
    EXPECT_GT (level (0), 0.01);
    // Exactly 0: with the drones off nothing of the chanter may reach the right channel.
    EXPECT_EQ (level (1), 0.0);

    // The opposite case: the chanter is muted and the drones are on, so the left channel has to be
    // silent and the right one not.
    flag (CHT_MUTE).setBoolValue (true, false, false);
    flag (DRONE_ON_GEN).setBoolValue (true, false, false);
    EXPECT_EQ (level (0), 0.0);
    EXPECT_GT (level (1), 0.001);

    type->setSelectedValue (1, false);
    ASSERT_TRUE (zelvtest::pumpUntil ([] { return ! SampleNote::firstChannelOnly.load(); }));
    EXPECT_TRUE (registry->getBoolParameter (SPREAD_ON)->isEnabled());
}

// A user's preset may read the chanter as not mono: each row then plays its own note, once per
// block, the chanter's in row 0 and the second voice's in row 1, both at their pitches.
TEST_F (ZelvSourceTest, AChanterThatIsNotMonoPlaysItsNoteAndItsSecondVoiceAtTheirPitches)
{
    auto& presets = source->getPresetSelection();
    const auto* factory = presets.getList().getEntry (source->findPresetIdByName ("Highland Pipes"));
    ASSERT_NE (factory, nullptr);

    // A copy, so that the edits below leave the factory list's own entry as it is.
    juce::XmlElement preset (*factory);
    // The valve's noise and, further down, the reverbs are switched off because they would disturb
    // the pitch measurement.
    preset.setAttribute ("VALVEON", 0);
    for (auto* child : preset.getChildIterator())
    {
        if (child->getTagName() == "VOICE" && child->getBoolAttribute ("ISCHANTER"))
            child->setAttribute ("MONO", 0);
        if (child->getTagName() == "SECOND_VOICE")
            child->setAttribute ("ACTIVE", 1);
        if (child->getTagName().startsWith ("REVERB"))
            child->setAttribute ("ACTIVE", 0);
    }
    // Both conditions are fatal: if the edited preset were refused or the chanter were still mono,
    // the pitches below would be measured on the wrong set-up.
    ASSERT_TRUE (presets.getPresetXml().readPresetXml (preset, false));
    ASSERT_FALSE (source->getChanter()->isMono());
    number (BALANCE).setDoubleValue (0.1, false, false);  // no drones

    render (1, { on (playableNote()) });
    auto* chanter = source->getChanter();
    // Searches the chanter's notes by number; a note it does not have gives 0, which the checks
    // below turn into a failure.
    const auto frequencyOf = [chanter] (int note)
    {
        for (int i = 0; i < chanter->getNumNotes(); ++i)
            if (chanter->getNoteNumber (i) == note)
                return chanter->getNoteFrequency (i);
        return 0.0;
    };
    const auto chanterHz = frequencyOf (source->getCurrentNote());
    const auto secondHz = frequencyOf (chanter->harmonyNoteFor (source->getCurrentNote()));
    ASSERT_GT (chanterHz, 0.0);
    // The two pitches must differ, or one row could pass for both.
    ASSERT_GT (secondHz, chanterHz);

    std::vector<float> left;
    // 1.5 × 48000 / 512 = 140.6, so 140 blocks or 71680 samples are collected.
    for (int b = 0; b < (int) (1.5 * rate / blockSize); ++b)
    {
        const auto out = render (1);
        left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
    }

    // Each row's fundamental, alone where the other row has no harmonic.
    zelvtest::LegatoLine measure;
    measure.sampleRate = rate;
    // About 0.68 s. So long a window separates two close pitches well enough for a tolerance of 2
    // cents.
    measure.window = 32768;
    // The latest centre whose window still fits: 71680 - 16384 = 55296, covering samples 38912 to
    // 71680. The start of the notes stays outside.
    const int centre = (int) left.size() - measure.window / 2;
    const auto cents = [] (double hz, double expected) { return 1200.0 * std::log2 (hz / expected); };
    EXPECT_NEAR (cents (measure.pitchNear (left, centre, chanterHz, 1), chanterHz), 0.0, 2.0);
    EXPECT_NEAR (cents (measure.pitchNear (left, centre, secondHz, 1), secondHz), 0.0, 2.0);
    // At least a tenth of the chanter's level, or -20 dB: enough to show that row 1 sounds and
    // that the pitch above was not read from a trace of noise.
    EXPECT_GT (measure.levelAt (left, centre, secondHz), 0.1 * measure.levelAt (left, centre, chanterHz))
        << "the second voice is heard";
}

TEST (ZelvSourceMeter, LevelsMapToSevenStepsOfThreeDecibels)
{
    // Full scale is 7 and a step is 3 dB: 0.7071 (-3 dB) gives 6, 0.5 (-6 dB) gives 5, 0.1259 (-18
    // dB) gives 1 and 0.0891 (-21 dB) gives 0. Below that the meter stays at 0, also for a level
    // of 0, whose logarithm has no finite value. Above full scale it goes on: 2.0 (+6 dB) gives 9.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f },      { 1.0e-7f, 0.0f }, { 0.0891f, 0.0f },
                                              { 0.7071f, 6.0f },   { 1.0f, 7.0f },    { 0.5f, 5.0f },
                                              { 2.0f, 9.0f },      { 0.1259f, 1.0f } };
    for (auto [level, meter] : cases)
        EXPECT_EQ (ZelvSource::levelToMeter (level), meter) << level;
}

TEST_F (ZelvSourceTest, MetersShowTheLoudestBlockOfEachTenthOfASecond)
{
    render (1, { on (playableNote()) });
    auto& left = number (LEVEL_LEFT);
    // 0.1 s is 9.375 blocks: the tenth block publishes.
    left.setDoubleValue (0.0, true, false);
    // Twelve blocks are 6144 samples, more than the 4800 of one tenth, so at least one value is
    // published wherever the count stood.
    render (12);
    EXPECT_GT (left.getDoubleValue(), 0.0);
}

TEST_F (ZelvSourceTest, SilenceBecomesIdleAndAPresetChosenThenStillLoads)
{
    // 10.5 × 48000 / 512 = 984.4, so 984 blocks or about 10.496 s without a note.
    render ((int) (10.5 * rate / blockSize));
    auto out = render (1);
    // render clears the buffer beforehand, and JUCE drops the cleared mark as soon as a write
    // pointer is taken. The mark still standing shows that the idle engine left the block
    // untouched, not just that it is quiet.
    EXPECT_TRUE (out.hasBeenCleared()) << "idle after more than 10 s of silence";
    EXPECT_EQ (number (LEVEL_LEFT).getDoubleValue(), 0.0);

    auto& presets = source->getPresetSelection();
    const auto other = source->findPresetIdByName ("Highland Practice");
    // Above 0, not just found: an id of -1 means no such preset.
    ASSERT_GT (other, 0);
    presets.requestPreset (other);

    // The request needs a rendered block to go on, and the engine is idle at this point; the
    // hand-over must happen all the same.
    render (1);
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (zelvtest::pumpUntil ([&] { return registry->getStringParameter (PRESET_NAME)->getText() == "Highland Practice"; }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u); // about 100 ms, with room for a loaded machine
    // The lower bound shows that the preset is handed over after a wait and not at once; it is 90
    // instead of 100 to allow for the clock's coarse steps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 90u);
}

TEST_F (ZelvSourceTest, BlocksDuringAStructuralChangeAreSilent)
{
    render (1, { on (playableNote()) });
    juce::AudioBuffer<float> out (2, blockSize);

    {
        // The change lasts as long as this object, so the block below falls inside it and the
        // render after the brace outside.
        const ZelvSource::StructuralChange change (*source);
        juce::MidiBuffer midi;
        out.clear();
        // A sample already in the buffer shows that the engine writes silence over the block;
        // merely returning early would leave the 1 in place.
        out.setSample (0, 3, 1.0f);
        source->processBlock (out, midi);
        EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    }

    // The note was started before the change and no new note-on is sent: it must sound again by
    // itself. The second block is the one looked at.
    out = render (2);
    EXPECT_GT (out.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (ZelvSourceTest, AReloadKeepsTheStateAndRendersAgain)
{
    // A value unlike the stored one, so that the check after the reload can tell a kept state from
    // a fresh preset.
    number (VOLUME).setDoubleValue (0.4, false, false);
    source->reloadInstruments (false);
    // The mute is in force as soon as the call returns, while the rest of the reload follows with
    // the message loop.
    EXPECT_TRUE (source->isRenderMuted());
    render (1);
    ASSERT_TRUE (zelvtest::pumpUntil ([&] { return ! source->isRenderMuted(); }));
    EXPECT_NEAR (number (VOLUME).getDoubleValue(), 0.4, 1.0e-9);
    render (1, { on (playableNote()) });
    EXPECT_GT (level (0), 0.001);
}

TEST_F (ZelvSourceTest, OneChannelAndLongBlocksAreServedWithoutOverrun)
{
    render (1, { on (playableNote()) });
    auto mono = render (10, {}, 1);
    EXPECT_GT (mono.getMagnitude (0, blockSize), 0.0f);

    // 2048 samples in one call, four times the prepared size. The check reads the second channel,
    // so both channels must be served along the way.
    auto longer = render (2, {}, 2, 4 * blockSize); // longer than prepared
    EXPECT_GT (longer.getMagnitude (1, 0, 4 * blockSize), 0.0f);

    // From a single sample to eight times the prepared block. Every sample must be finite, since
    // one NaN in a filter's or reverb's memory would spoil all later output.
    for (int n : { 1, 3, 64, 4096 })
    {
        auto out = render (3, {}, 2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));
    }
}

TEST_F (ZelvSourceTest, TuningFollowsTheA3ReferenceAndTheTransposition)
{
    auto& la3 = number (LA3_FREQUENCY);
    auto& la440 = flag (LA440);

    // Close enough counts as 440: a difference of 0.0005 Hz keeps the switch on, 2 Hz turns it
    // off. The two parameters follow each other, here from frequency to switch.
    la3.setDoubleValue (440.0005, false, false);
    EXPECT_TRUE (la440.getBoolValue());
    la3.setDoubleValue (442.0, false, false);
    EXPECT_FALSE (la440.getBoolValue());

    // Now from switch to frequency: turning it on sets the override and brings the reference back
    // from 442 to 440.
    la440.setBoolValue (true, false, false);
    EXPECT_TRUE (flag (OVERRIDE).getBoolValue());
    EXPECT_NEAR (la3.getDoubleValue(), 440.0, 0.01);

    la440.setBoolValue (false, false, false);
    EXPECT_FALSE (flag (OVERRIDE).getBoolValue());
    // With the override off the factor is 1, so the instruments sound at their own tuning.
    EXPECT_NEAR (source->getTuningFactor(), 1.0, 1.0e-6);

    // The fraction is cut towards zero: 2.7 gives 2, and -2.7 gives -2 where rounding down would
    // give -3.
    number (TONE).setDoubleValue (2.7, false, false);
    EXPECT_EQ (source->getChanter()->getTransposition(), 2);
    number (TONE).setDoubleValue (-2.7, false, false);
    EXPECT_EQ (source->getChanter()->getTransposition(), -2);
}

// Host automation on the audio thread reaches the voices at once, except while the message
// thread replaces them: the reaction then follows on the message thread once the change is over.
TEST_F (ZelvSourceTest, AutomationOnTheAudioThreadWaitsForAStructuralChangeToEnd)
{
    auto& tone = number (TONE);
    // Sets the value from a thread marked as the audio thread and waits for that thread to end, so
    // the caller sees whatever the change did at once and nothing runs beside it.
    const auto automate = [&] (double semitones)
    {
        std::thread audio ([&]
        {
            const ZelvAudioThread::Scope audioThread;
            tone.setDoubleValue (semitones, false, true);  // as a host's value arrives
        });
        audio.join();
    };

    automate (3.0);
    EXPECT_EQ (source->getChanter()->getTransposition(), 3) << "at once, between blocks";

    {
        const ZelvSource::StructuralChange change (*source);
        automate (5.0);
        // The parameter already holds 5 while the chanter is still at 3; touching the voices now
        // would race with the thread that replaces them.
        EXPECT_EQ (source->getChanter()->getTransposition(), 3) << "not while the structure changes";
    }

    // The value is not sent again: the reaction put off above must arrive by itself.
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return source->getChanter()->getTransposition() == 5; }));
}

TEST_F (ZelvSourceTest, TheRenderNeitherAllocatesNorLocksWhilePlaying)
{
    // Without the counting hooks the counts would mean nothing, so the test is skipped and not
    // passed.
    if (! zelvtest::ScopedRealTimeCheck::isAvailable())
        GTEST_SKIP() << "no real-time check in this build";

    flag (DRONE_ON_GEN).setBoolValue (true, false, false);
    flag (VALVE_ON).setBoolValue (true, false, false);
    const auto a = playableNote();
    render (20, { on (a) }); // warm up: every voice and effect has run once
    zelvtest::pumpMessages (100); // nothing left pending that would hide a message posted below

    // The render runs on its own thread, as it does in a host.
    auto& volume = number (VOLUME);
    // Without a listener the volume changes might take a shorter path; with one, the test covers
    // the notification too.
    zelvtest::ChangeCounter volumeWidget (volume);  // a bound widget: changes are broadcast
    juce::AudioBuffer<float> out (2, blockSize);
    juce::MidiBuffer midi;
    // Reserved here, since adding events inside the counted part would otherwise allocate and be
    // counted against the engine.
    midi.ensureSize (1024);

    // The host sets parameters between blocks too.
    const auto counted = zelvtest::countOnAudioThread ([&]
    {
        // 200 blocks are about 2.1 s of sound.
        for (int b = 0; b < 200; ++b)
        {
            midi.clear();
            // A new note every tenth block, in turn a, a + 2 and a + 4, so that note changes are
            // counted as well as held notes.
            if (b % 10 == 0)
                midi.addEvent (on (a + (b / 10) % 3 * 2), 5);
            // The wheel runs from its centre 8192 up to 8192 + 19 × 300 = 13892, inside the 14-bit
            // limit of 16383, so the pitch changes in almost every block.
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (b % 20) * 300), 7);
            volume.setDoubleValue (0.5 + (b % 5) * 0.1, true, false);
            out.clear();
            source->processBlock (out, midi);
        }
    });

    EXPECT_EQ (counted.allocations, 0);
    EXPECT_EQ (counted.locks, 0);
    // The change must still reach the widget, only later and on the message thread: avoiding
    // allocations and locks by dropping the notification would fail here.
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return volumeWidget.take() > 0; })) << "the widget hears of the change";
}
}
namespace
{
TEST_F (ZelvSourceTest, AFreshStartIsNotAModifiedPreset)
{
    EXPECT_FALSE (flag (PRESET_MODIFIED).getBoolValue());
    // Asked again after the pending messages have run, because a late reaction of a parameter
    // could mark the preset as modified only then.
    zelvtest::pumpMessages (100);
    EXPECT_FALSE (flag (PRESET_MODIFIED).getBoolValue());
}
}
namespace
{
TEST_F (ZelvSourceTest, TheRecordSwitchRecordsTheMixAndAnotherThreadLeavesTheFileToTheMessageThread)
{
    auto& record = flag (AUDIO_RECORDER_ISRECORDING);
    // Set on the message thread, so the recording runs as soon as the call returns.
    record.setBoolValue (true, false, false);
    EXPECT_TRUE (source->getRecorder().isAudioRecording());
    render (1, { on (playableNote()) });
    render (60);

    // Switched off from the audio thread: nothing happens there; the message thread stops it.
    std::thread audio ([&] { record.setBoolValue (false, false, false); });
    audio.join();
    // Still recording although the switch is off: the stop waits for the message loop, which has
    // not run since. Closing a file can block, which the audio thread must not do.
    EXPECT_TRUE (source->getRecorder().isAudioRecording());
    ASSERT_TRUE (zelvtest::pumpUntil ([&] { return ! source->getRecorder().isAudioRecording(); }));
    // Asked after the stop, so it shows that the recording was kept.
    EXPECT_TRUE (source->hasAudioRecording());
}
}
namespace
{
TEST_F (ZelvSourceTest, EveryFactoryPresetLoadsAndPlays)
{
    auto& presets = source->getPresetSelection();
    const auto& list = presets.getList();
    int loaded = 0;
    std::set<juce::String> groups;

    for (int g = 0; g < list.getNumGroups(); ++g)
        for (int e = 0; e < list.getGroup (g)->entries.size(); ++e)
        {
            // An id is built from the group and the place within it, so the two loops visit each
            // listed preset once.
            const auto id = ZelvPresetList::makeId (g, e);
            const auto name = PresetGroup::entryName (*list.getEntry (id));
            SCOPED_TRACE (name);
            EXPECT_TRUE (list.isPresetFactory (id));
            presets.loadPreset (id);
            EXPECT_EQ (registry->getStringParameter (PRESET_NAME)->getText(), name);
            // Checked before and after the messages run: loading sets many parameters, and neither
            // their direct nor their delayed reactions may count as a change by the user.
            EXPECT_FALSE (flag (PRESET_MODIFIED).getBoolValue());
            zelvtest::pumpMessages();
            EXPECT_FALSE (flag (PRESET_MODIFIED).getBoolValue()) << "the engine changed the preset while taking it";

            render (1, { on (playableNote()) });
            EXPECT_GT (level (0), 0.005);
            // Released and rendered on for about 427 ms, so that this preset's note is not still
            // held when the next one is loaded.
            render (1, { off (source->getCurrentNote()) });
            render (40);
            groups.insert (list.getGroup (g)->name);
            ++loaded;
        }

    // Lower bounds only, so that a longer list passes; they catch a list that came up empty, for
    // which the loops would check nothing.
    EXPECT_GE (loaded, 6);
    EXPECT_GE (groups.size(), 2u);
}

// Each factory preset, as listed, gives the engine the instruments, drones, reverb and
// equaliser of its set-up.
TEST_F (ZelvSourceTest, EveryFactoryPresetSoundsAsItsSetUp)
{
    auto& presets = source->getPresetSelection();
    const auto& setUps = ZelvFactoryPresets::setUps();
    int listed = 0;

    for (int g = 0; g < presets.getList().getNumGroups(); ++g)
        listed += presets.getList().getGroup (g)->entries.size();

    // Equal counts, together with finding each set-up by its name below, leave no listed preset
    // unaccounted for as long as the names differ.
    EXPECT_EQ (listed, (int) setUps.size());

    for (auto& s : setUps)
    {
        SCOPED_TRACE (s.name);
        const auto id = source->findPresetIdByName (s.name);
        ASSERT_GE (id, 0);
        EXPECT_EQ (presets.getList().getGroup (ZelvPresetList::groupOf (id))->name, s.group);
        presets.loadPreset (id);
        // The reactions to the load run first, so the values below are those the engine settles
        // on.
        zelvtest::pumpMessages();

        const auto* chanterList = registry->getStringEnumParameter (CHANTER_LIST);
        // The parameter holds a value, not a position: the value is turned into its index and the
        // index into the text shown.
        EXPECT_EQ (chanterList->getItemText (chanterList->indexOfValue (chanterList->getSelectedValue())), s.chanter);
        EXPECT_EQ (registry->getStringParameter (PRESET_IMAGE)->getText(), s.image);
        EXPECT_EQ (flag (VALVE_ON).getBoolValue(), s.valveOn);

        // The set-up counts its drones from 0, the parameter ids from 1.
        for (int d = 0; d < 3; ++d)
        {
            // The text of a drone sample joins the instrument's name and the sample's own with " :
            // " between them, so the right sample of a wrong instrument fails too.
            const auto* sample = registry->getStringEnumParameter (droneId (DRONE_SAMPLE_, d + 1));
            EXPECT_EQ (sample->getItemText (sample->indexOfValue (sample->getSelectedValue())),
                       juce::String (s.drones) + " : " + s.drone[d].sample);
            EXPECT_EQ (flag (droneId (DRONE_ON_DR_, d + 1).toRawUTF8()).getBoolValue(), s.drone[d].on);
            EXPECT_NEAR (number (droneId (DRONE_GAIN_, d + 1).toRawUTF8()).getDoubleValue(), s.drone[d].gain, 1e-6);
            EXPECT_NEAR (number (droneId (DRONE_PAN_, d + 1).toRawUTF8()).getDoubleValue(), s.drone[d].pan, 1e-6);
        }

        // Pairs the expected values with the parameter ids of one voice group, so that the same
        // eight checks serve the chanter and the drones. The reference points into the set-up
        // being looped over, which outlives it.
        struct Colour
        {
            const ZelvFactoryPresets::Colour& expected;
            const char *eqOn, *bass, *mid, *treble, *reverbOn, *amount, *width, *size;
        };

        for (const Colour& c : { Colour { s.chanterColour, EQ_CHT_ON, EQ_CHT_BASS, EQ_CHT_MID, EQ_CHT_TREB, REV_CHT_ON, REV_CHT_QTY, REV_CHT_WIDTH, REV_CHT_SIZE },
                                 Colour { s.droneColour, EQ_DRO_ON, EQ_DRO_BASS, EQ_DRO_MID, EQ_DRO_TREB, REV_DRO_ON, REV_DRO_QTY, REV_DRO_WIDTH, REV_DRO_SIZE } })
        {
            SCOPED_TRACE (c.eqOn);
            EXPECT_EQ (flag (c.eqOn).getBoolValue(), c.expected.eqOn);
            EXPECT_NEAR (number (c.bass).getDoubleValue(), c.expected.bass, 1e-6);
            EXPECT_NEAR (number (c.mid).getDoubleValue(), c.expected.mid, 1e-6);
            EXPECT_NEAR (number (c.treble).getDoubleValue(), c.expected.treble, 1e-6);
            EXPECT_EQ (flag (c.reverbOn).getBoolValue(), c.expected.reverbOn);
            EXPECT_NEAR (number (c.amount).getDoubleValue(), c.expected.reverbAmount, 1e-6);
            EXPECT_NEAR (number (c.width).getDoubleValue(), c.expected.reverbWidth, 1e-6);
            EXPECT_NEAR (number (c.size).getDoubleValue(), c.expected.reverbSize, 1e-6);
        }

        EXPECT_FALSE (flag (PRESET_MODIFIED).getBoolValue());
    }
}
}
namespace
{
// The engine of the standalone program over the factory library, prepared for rendering.
class StandaloneEngine
{
public:
    StandaloneEngine()
    {
        context = ZelvContext::createForTest ({});
        source = context->getSource();
        registry = context->getParameterRegistry();
        source->prepareToPlay (blockSize, rate);
    }

    ~StandaloneEngine() { context.reset(); }

    // The members are destroyed in reverse order, so the forced kind is lifted last, after the
    // context and the folders.
    const ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
    const zelvtest::FactoryLibraryFolders folders { "zelvstandalone" };
    std::unique_ptr<ZelvContext> context;
    ZelvSource* source = nullptr;
    ZelvInstanceParameterManager* registry = nullptr;
};

TEST (ZelvSourceStandalone, TheMetronomeIsHeardButNotRecorded)
{
    StandaloneEngine engine;
    auto* source = engine.source;
    // Without the writer thread nothing would reach the file, and an empty recording could not
    // show that the metronome is missing from it.
    EXPECT_TRUE (source->getRecorder().isWriterThreadRunning());

    engine.registry->getBoolParameter (AUDIO_RECORDER_ISRECORDING)->setBoolValue (true, false, false);
    engine.context->globalSettings->getBoolParameter (METRONOME_ON)->setBoolValue (true, false, false);

    float heard = 0.0f;
    juce::AudioBuffer<float> out (2, blockSize);
    // 2 × 48000 / 512 = 187.5, so 187 blocks, nearly two seconds. No note is played, so the
    // metronome is what the test expects to hear.
    for (int b = 0; b < (int) (2 * rate / blockSize); ++b)
    {
        juce::MidiBuffer midi;
        out.clear();
        source->processBlock (out, midi);
        heard = juce::jmax (heard, out.getMagnitude (0, 0, blockSize));
    }
    EXPECT_GT (heard, 0.001f);

    // Switched off on the message thread, which stops the recording at once, so the file can be
    // opened straight after.
    engine.registry->getBoolParameter (AUDIO_RECORDER_ISRECORDING)->setBoolValue (false, false, false);
    const auto file = source->getRecorder().getAudioFile();
    juce::WavAudioFormat wav;
    // The format takes over the stream: true has it deleted if the file cannot be opened, and
    // otherwise the reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    // Rendered faster than real time, the writer's buffer may have dropped some of it.
    EXPECT_GT (reader->lengthInSamples, 0);
    juce::Range<float> range[2];
    reader->readMaxLevels (0, reader->lengthInSamples, range, 2);
    // Both ends of the range are 0, so the samples read are silent, above and below. The length
    // check before it keeps an empty file from passing.
    EXPECT_EQ (range[0].getEnd(), 0.0f);
    EXPECT_EQ (range[0].getStart(), 0.0f);
}

// How the factory drones begin after a switch is turned on in the standalone program (where
// both switches act at once): every 50 ms over the first half second, the level of the mix over
// the next 50 ms and its pitch over the next 100 ms, against the steady tone it settles into
// (1.0 to 1.5 s).
struct DroneStart
{
    // Level and pitch are relative to the steady tone, in dB and cents, so 0 means settled and a
    // negative pitch is flat. The steady values themselves are absolute.
    std::vector<double> levelDb, cents;
    double steadyRms = 0, steadyHz = 0, steadyCentroid = 0;
};

// Renders 1.5 s with the given switch turned on before the first block, then measures the start
// against the last half second.
DroneStart startDrones (const char* droneSwitch)
{
    std::vector<float> mix;
    double bassHz = 0;
    {
        // The inner braces end the engine before the measuring begins, so a later call starts with
        // a new one.
        StandaloneEngine engine;
        // The bag's valve noise comes at random moments: not part of the drones' start.
        engine.registry->getBoolParameter (VALVE_ON)->setBoolValue (false, false, false);
        // The tuning of drone 1 tells the pitch measurement where to look.
        bassHz = engine.registry->getDoubleParameter (juce::String (DRONE_TUNING_) + "1")->getDoubleValue();
        engine.registry->getBoolParameter (droneSwitch)->setBoolValue (true, false, false);

        juce::AudioBuffer<float> out (2, blockSize);

        // Whole blocks until 72000 samples are reached: 141 blocks, or 72192 samples.
        while (mix.size() < (size_t) (1.5 * rate))
        {
            juce::MidiBuffer midi;
            out.clear();
            engine.source->processBlock (out, midi);

            for (int i = 0; i < blockSize; ++i)
                mix.push_back (0.5f * (out.getSample (0, i) + out.getSample (1, i)));
        }
    }

    DroneStart start;
    // Samples 48000 to 72000, that is from 1.0 to 1.5 s.
    const auto steadyFrom = (int) rate, steadyLength = (int) (0.5 * rate);
    start.steadyRms = ZelvSampleChecks::rmsOf (mix.data() + steadyFrom, steadyLength);
    start.steadyHz = ZelvSampleChecks::measurePitch (mix.data() + steadyFrom, steadyLength, rate, bassHz);
    start.steadyCentroid = ZelvSampleChecks::measureTimbre (mix.data() + steadyFrom, steadyLength, rate, start.steadyHz).centroidOverF0;

    // 2400 samples (50 ms) for the level and 4800 (100 ms) for the pitch, which needs more periods
    // of a low tone to be exact.
    const auto step = (int) (0.05 * rate), pitchWindow = 2 * step;

    // The pitch window must end within the first half second, so the starts run from 0 to 400 ms:
    // nine windows, numbered 0 to 8.
    for (int from = 0; from + pitchWindow <= (int) (0.5 * rate); from += step)
    {
        start.levelDb.push_back (ZelvSampleChecks::decibels (ZelvSampleChecks::rmsOf (mix.data() + from, step) / start.steadyRms));
        start.cents.push_back (1200.0 * std::log2 (ZelvSampleChecks::measurePitch (mix.data() + from, pitchWindow, rate, start.steadyHz)
                                                   / start.steadyHz));
    }

    return start;
}

// Lists the windows as text for the failure messages, so a failing run shows the whole course of
// the start and not one number.
juce::String trace (const DroneStart& s)
{
    juce::String text;

    for (size_t w = 0; w < s.levelDb.size(); ++w)
        text << (int) (w * 50) << " ms: " << juce::String (s.levelDb[w], 1) << " dB " << juce::String (s.cents[w], 1) << " ct; ";

    return text;
}

TEST (ZelvSourceStandalone, AFullDroneStartStrikesInWhereAShortOneBeginsInTheSteadyTone)
{
    const auto full = startDrones (DRONE_ON);
    const auto quick = startDrones (DRONE_ON_SHORT);
    SCOPED_TRACE ("full start: " + trace (full).toStdString());
    SCOPED_TRACE ("short start: " + trace (quick).toStdString());
    // Fatal: with silent drones the ratios to the steady tone would have no meaning.
    ASSERT_GT (full.steadyRms, 0.01);

    // The reeds catch: the level rises from well below the steady tone and the pitch settles
    // from a little flat over a third of a second.
    EXPECT_LT (full.levelDb[0], -6.0);
    // Windows 1 to 3, starting at 50, 100 and 150 ms. The flattest of them must lie between 6 and
    // 40 cents flat: enough to be heard as a reed catching, not so much as to sound like another
    // note. Window 0 is left out, where the tone is still too weak for a sure pitch.
    EXPECT_LT (*std::min_element (full.cents.begin() + 1, full.cents.begin() + 4), -6.0);
    EXPECT_GT (*std::min_element (full.cents.begin() + 1, full.cents.begin() + 4), -40.0);

    // Window 7 begins at 350 ms, just after the third of a second in which the start settles.
    for (size_t w = 7; w < full.levelDb.size(); ++w)
    {
        EXPECT_NEAR (full.levelDb[w], 0.0, 2.0) << "window " << w;
        EXPECT_NEAR (full.cents[w], 0.0, 2.0) << "window " << w;
    }

    // The short start is the steady tone from its first window on.
    for (size_t w = 0; w < quick.levelDb.size(); ++w)
    {
        // Checked from window 0, unlike the full start: this is the difference between the two
        // switches.
        EXPECT_NEAR (quick.levelDb[w], 0.0, 1.5) << "window " << w;
        EXPECT_NEAR (quick.cents[w], 0.0, 2.0) << "window " << w;
    }

    // Both end in the same tone.
    EXPECT_NEAR (ZelvSampleChecks::decibels (full.steadyRms / quick.steadyRms), 0.0, 0.3);
    EXPECT_NEAR (1200.0 * std::log2 (full.steadyHz / quick.steadyHz), 0.0, 0.3);
    EXPECT_NEAR (full.steadyCentroid / quick.steadyCentroid, 1.0, 0.03);
}
}

namespace
{
// The whole instrument with every voice and effect on, in short blocks of an odd length (so that
// every kernel meets its tails), playing notes through the valve's first noise; the meters' last
// steps with it.
zelvtest::Stereo renderEveryEffect()
{
    // Everything is built anew in each call, so two calls start from the same state and can be
    // compared sample by sample.
    const zelvtest::FactoryLibraryFolders folders { "zelvforms" };
    auto context = ZelvContext::createForTest ({});
    auto* source = context->getSource();
    auto* registry = context->getParameterRegistry();
    // Not a multiple of 2, 4, 8 or 16, so a loop that handles several samples at once has some
    // left over in each block.
    constexpr int block = 61;
    source->prepareToPlay (block, rate);

    for (auto* id : { CHANTER_SECOND_ACTIVE, VALVE_ON, DRONE_ON_GEN, REV_CHT_ON, REV_DRO_ON, EQ_CHT_ON, EQ_DRO_ON,
                      SPREAD_ON, DELAY_ON, FLANGER_ON, VIBRATO_ON, HUMANIZE_ON })
        registry->getBoolParameter (id)->setBoolValue (true, false, false);

    const int notes[] { 70, 72, 74, 75, 71 };
    const int length = (int) (5.5 * rate);
    // Two places more than the render needs; the last one of each channel carries its meter value.
    zelvtest::Stereo out ((size_t) length + 2);
    juce::AudioBuffer<float> buffer (2, block);

    // Whole blocks only: 4327 of them, 263947 samples. The short rest of the 264000 is not
    // rendered.
    for (int done = 0, b = 0; done + block <= length; done += block, ++b)
    {
        juce::MidiBuffer midi;
        // A new note in blocks 1, 701, 1401 and so on, 700 × 61 = 42700 samples or about 0.89 s
        // apart. The offset b % 37 stays below the block length of 61 and differs between them: 1
        // in block 1, 35 in block 701. No releases are sent, so the notes follow one another
        // without a gap.
        if (b % 700 == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, notes[(b / 700) % 5], (juce::uint8) 100), b % 37);

        buffer.clear();
        source->processBlock (buffer, midi);
        std::copy_n (buffer.getReadPointer (0), block, out.left.begin() + done);
        std::copy_n (buffer.getReadPointer (1), block, out.right.begin() + done);
    }

    // Stored as the last sample, so that comparing the audio compares the meters with it.
    out.left.back() = (float) registry->getDoubleParameter (LEVEL_LEFT)->getDoubleValue();
    out.right.back() = (float) registry->getDoubleParameter (LEVEL_RIGHT)->getDoubleValue();
    return out;
}

TEST (ZelvSourceForms, EveryEffectRendersTheSameSamplesInTheWideAndThePlainForms)
{
    // The function itself is passed, not its result, because the helper has to run it once for
    // each form.
    zelvtest::expectBothFormsAlike (renderEveryEffect, "every voice and effect on");
}
}
