/*
 * Tests a voice source by building it on a test bed and a fixture package, feeding it a VOICE
 * element, and reading back its states, frequencies and rendered audio. Most sound tests follow
 * one order: readVoiceXml, prepareToPlay, startVoice, then render in blocks, since note levels and
 * positions advance only as blocks are rendered. Constant samples expose the envelope directly,
 * sines are measured for pitch, and a ramp shows which sample position was played. The remaining
 * tests cover reading and writing XML, failed reads, and the instruments held by the voice.
 */
#include "engine/ZelvVoiceSource.h"

#include "InstrumentFixtures.h"
#include "MessagePump.h"
#include "VoiceFixtures.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::ElementsAre;

namespace
{
using State = NoteEnvelopeState;

// With a constant value the output is that value times the envelope gain, so a test can compare
// single samples: at full level a 0.5 sample must give exactly 0.5. The audio runs two samples
// past the end mark, 10002 against 10000.
zelvtest::FixtureSample constantSample (const juce::String& name, int note, float value, double rate)
{
    zelvtest::FixtureSample sample;
    sample.name = name;
    sample.audio.setSize (1, 10002);
    juce::FloatVectorOperations::fill (sample.audio.getWritePointer (0), value, 10002);
    sample.fileRate = rate;
    sample.note = note;
    sample.end = 10000;
    return sample;
}

class ZelvVoiceSourceTest : public ::testing::Test
{
protected:
    // The order of the samples matters, because tests address them by index: "A" is sample 3 of
    // "Tones" and the count is 6. The two instruments carry different fundamentals, 58 and 65, so
    // a test can tell which one a value came from. "E" is a pure fifth above "A" (440 x 1.5 =
    // 660), slightly off its tempered pitch, which the chanter test relies on.
    ZelvVoiceSourceTest()
        : package ({ { "Tones.CHT", "Tones", 58,
                       { constantSample ("dc0", 60, 0.5f, 44100.0), constantSample ("dc1", 62, 0.5f, 44100.0),
                         constantSample ("dc2", 64, 0.5f, 44100.0),
                         zelvtest::loopedSine ("A", 69, 440.0, 48000.0), zelvtest::loopedSine ("E", 76, 660.0, 48000.0),
                         zelvtest::loopedRamp ("ramp", 72, 20002, 0, 20000, 0, 44100.0) } },
                     { "Other.CHT", "Other", 65, { zelvtest::loopedSine ("B", 71, 494.0, 48000.0) } } })
    {
    }

    // Loads the instruments in a fixed order, giving "Tones" index 0 and "Other" index 1. The
    // voice keeps working with the context of the bed, so it must not outlive the fixture; as a
    // local of the test body it is destroyed first.
    std::unique_ptr<ZelvVoiceSource> makeVoice (bool chanter = false, int rows = 1)
    {
        auto voice = std::make_unique<ZelvVoiceSource> (&bed.context(), chanter, rows);
        voice->loadInstrument ("Tones.CHT", package);
        voice->loadInstrument ("Other.CHT", package);
        return voice;
    }

    // The defaults let a test write just { "dc0" } for a note of "Tones" that is not marked to
    // sound at the start.
    struct NoteSpec
    {
        const char* sample;
        bool activeAtStart = false;
        const char* instrument = "Tones";
    };

    // The order of the specs becomes the note index used by getNote and noteOnAt. The reference is
    // an index into that list, not a note number, and is written unchecked so that a test can pass
    // one out of range.
    static juce::XmlElement voiceElement (std::vector<NoteSpec> notes, int mono = 0, int reference = 0, bool chanter = false)
    {
        juce::XmlElement voice ("VOICE");
        voice.setAttribute ("ISCHANTER", chanter ? 1 : 0);

        // A negative value leaves the attribute out, which is how a test reaches the reader's
        // default for MONO.
        if (mono >= 0)
            voice.setAttribute ("MONO", mono);

        voice.setAttribute ("FONDAMENTALE", reference);

        // addChildElement takes ownership of a raw pointer, hence the release.
        for (const auto& spec : notes)
            voice.addChildElement (zelvtest::noteElement (spec.instrument, spec.sample, spec.activeAtStart).release());

        return voice;
    }

    zelvtest::VoiceTestBed bed;
    zelvtest::FixturePackage package;
};

TEST_F (ZelvVoiceSourceTest, AttackReachesItsLevelAfterTheAttackTimeInWholeSamples)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0", true } })));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);
    auto* note = voice->getNote (0);

    // 4.6 ms at 44100 Hz is 202 samples: three blocks of 64 rise, the fourth ramps over 10.
    const auto out = zelvtest::renderBlocks (*voice, 0, 4, 64);
    EXPECT_EQ (note->getState(), State::Held);
    EXPECT_FLOAT_EQ (note->getLevel(), 1.0f);

    // The ramp of the first block starts at the gain before it, which is 0, so the first sample is
    // silent.
    EXPECT_EQ (out.left[0], 0.0f);

    for (size_t i = 1; i < 192 + 10; ++i)
        ASSERT_GT (out.left[i], out.left[i - 1] - 1e-7f) << "the attack rises, sample " << i;

    // 4.6 ms x 44100 = 202.86, cut to 202 whole samples. Three blocks cover 192, so the last ramp
    // covers samples 192 to 201: sample 200 is still below the target and 201 is the first to
    // reach it.
    EXPECT_LT (out.left[192 + 8], 0.5f);
    EXPECT_EQ (out.left[192 + 9], 0.5f) << "the ramp's last sample is at the new level";

    for (size_t i = 192 + 10; i < 256; ++i)
        ASSERT_EQ (out.left[i], 0.5f) << "full level after the ramp, sample " << i;

    // The envelope curve goes from 0 to 1 and passes 0.7 half-way.
    EXPECT_EQ (voice->getEnvelopeGain (0), 0.0f);
    EXPECT_FLOAT_EQ (voice->getEnvelopeGain (1439), 1.0f);
    // Indices run from 0 to 1439, so the middle falls between 719 and 720 and the two are
    // averaged.
    EXPECT_NEAR ((voice->getEnvelopeGain (719) + voice->getEnvelopeGain (720)) / 2.0f, 0.7f, 1e-3f);
}

TEST_F (ZelvVoiceSourceTest, StopFadesEveryNoteAndSilencesTheVoiceInTheBlockTheLastOneEnds)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0", true } })));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);
    zelvtest::renderBlocks (*voice, 0, 4, 64);

    voice->stopAllNotes();
    voice->getNote (0)->setLevel (1.0f);
    voice->stopAllNotes(); // changes nothing more
    EXPECT_EQ (voice->getNote (0)->getState(), State::StopRelease);

    // 202 samples again: three blocks still sound, the fourth fades its last 10 samples.
    const auto fading = zelvtest::renderBlocks (*voice, 0, 3, 64);
    EXPECT_TRUE (voice->isSounding());
    EXPECT_GT (fading.left[191], 0.0f);

    // The fade ends at sample 201, which is index 9 of this block. The note's state and the
    // voice's sounding flag must both change within this render, without one more silent block to
    // notice it.
    const auto last = zelvtest::renderBlocks (*voice, 0, 1, 64);
    EXPECT_FALSE (voice->isSounding());
    EXPECT_EQ (voice->getNote (0)->getState(), State::Off);
    EXPECT_GT (last.left[8], 0.0f);

    for (size_t i = 10; i < 64; ++i)
        ASSERT_EQ (last.left[i], 0.0f);
}

// Rows render one after the other, and a row with nothing left to sound does not silence the
// voice while another row's notes still fade.
TEST_F (ZelvVoiceSourceTest, AStoppingVoiceSoundsUntilTheNotesOfEveryRowHaveEnded)
{
    auto voice = makeVoice (false, 2);
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0", true } })));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);

    juce::AudioBuffer<float> first (2, 64), second (2, 64);
    // Both rows have to be rendered in each round, because a note's envelope moves on only when
    // its own row is rendered.
    const auto renderBoth = [&]
    {
        voice->renderRow (first, 0, 64, 0);
        voice->renderRow (second, 0, 64, 1);
    };

    for (int block = 0; block < 4; ++block)
        renderBoth();

    // Cutting the second row's note leaves that row empty before the stop. It renders after the
    // first row, so if an empty row could silence the voice, the loop below would end after one
    // round instead of four.
    voice->getNote (0, 1)->cut();
    voice->stopAllNotes();

    // The first row's note fades over 202 samples: four blocks of 64.
    int heard = 0;
    // The limit of 8 keeps the test from looping forever if the voice does not fall silent.
    for (; heard < 8 && voice->isSounding(); ++heard)
        renderBoth();

    EXPECT_EQ (heard, 4);
    EXPECT_EQ (voice->getNote (0, 0)->getState(), State::Off);
}

TEST_F (ZelvVoiceSourceTest, MonoRowCrossFadesAndAThirdNoteMakesTheFirstFallTwiceAsFast)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0" }, { "dc1" }, { "dc2" } }, 1)));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);
    zelvtest::renderBlocks (*voice, 0, 4, 64);
    // No note is marked as active at the start, yet the first one has started and finished its
    // attack.
    ASSERT_EQ (voice->getNote (0)->getState(), State::Held);

    voice->noteOnAt (1, 0);
    EXPECT_EQ (voice->getNote (0)->getState(), State::LegatoRelease);
    EXPECT_EQ (voice->getNote (1)->getState(), State::Attack);

    // One block of the legato fall (4.6 ms) from level 1.
    zelvtest::renderBlocks (*voice, 0, 1, 64);
    // Levels fall linearly with time: one block lasts 1.451 ms, which is 0.315 of 4.6 ms, so the
    // level is about 0.685.
    const float afterOneBlock = 1.0f - (64.0f / 44100.0f) / 0.0046f;
    EXPECT_NEAR (voice->getNote (0)->getLevel(), afterOneBlock, 1e-5f);

    // The third note: the second falls with the attack time, the first now twice as fast.
    voice->noteOnAt (2, 0);
    EXPECT_EQ (voice->getNote (0)->getState(), State::FastRelease);
    EXPECT_EQ (voice->getNote (1)->getState(), State::LegatoRelease);
    EXPECT_EQ (voice->getNote (2)->getState(), State::Attack);
    EXPECT_EQ (voice->getCurrentNote (0), 2);

    zelvtest::renderBlocks (*voice, 0, 1, 64);
    // At 2.3 ms for a full fall, a block takes off 0.631, leaving about 0.054. The next block
    // would go below zero, so the note ends there.
    EXPECT_NEAR (voice->getNote (0)->getLevel(), afterOneBlock - (64.0f / 44100.0f) / 0.0023f, 1e-5f);
    zelvtest::renderBlocks (*voice, 0, 1, 64);
    EXPECT_EQ (voice->getNote (0)->getState(), State::Off);

    // Played again while falling, a note rises from where it is.
    voice->noteOnAt (0, 0);
    // One block of attack from silence brings the level to about 0.315, just over the 0.3 required
    // below. That is enough to tell a note that resumes from its level from one that restarts at
    // 0.
    zelvtest::renderBlocks (*voice, 0, 1, 64);
    voice->noteOnAt (1, 0);
    const float level = voice->getNote (0)->getLevel();
    ASSERT_EQ (voice->getNote (0)->getState(), State::LegatoRelease);
    ASSERT_GT (level, 0.3f);
    voice->noteOnAt (0, 0);
    EXPECT_EQ (voice->getNote (0)->getState(), State::Attack);
    EXPECT_FLOAT_EQ (voice->getNote (0)->getLevel(), level);

    // A note-off does nothing on a mono row.
    voice->noteOffAt (0, 0);
    EXPECT_EQ (voice->getNote (0)->getState(), State::Attack);
    EXPECT_TRUE (voice->getNote (0)->isPlaying());
}

TEST_F (ZelvVoiceSourceTest, NoteOffCutsANoteOfARowThatIsNotMono)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0" }, { "dc1" } }, 0)));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);
    voice->noteOnAt (1, 0);
    EXPECT_EQ (voice->getNote (0)->getState(), State::Attack) << "only the note asked for starts";

    // noteOff takes a note number, unlike noteOffAt, which takes an index: 62 is "dc1", at index
    // 1. The note is off at once, with no release and no block rendered.
    voice->noteOff (62, 0);
    EXPECT_EQ (voice->getNote (1)->getState(), State::Off);
    EXPECT_FALSE (voice->getNote (1)->isPlaying());

    // Out-of-range requests do nothing.
    voice->noteOnAt (7, 0);
    voice->noteOnAt (0, 3);
    voice->noteOffAt (-1, 0);
}

TEST_F (ZelvVoiceSourceTest, VoiceElementDefaultsAndItsWrittenForm)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0" }, { "dc1", true } }, -1, 1)));
    EXPECT_TRUE (voice->isMono()) << "a VOICE without MONO is mono";
    EXPECT_TRUE (voice->isLoaded());
    EXPECT_EQ (voice->getReferenceIndex(), 1);
    // 58 is the fundamental of "Tones", the instrument both notes come from.
    EXPECT_EQ (voice->getFundamentalNote(), 58);
    EXPECT_TRUE (voice->hasNote (62));
    EXPECT_FALSE (voice->hasNote (63));
    EXPECT_EQ (voice->getNote (0)->getInstrumentName(), "Tones");

    juce::XmlElement preset ("PRESET");
    voice->writeVoiceXml (preset);
    const auto* written = preset.getChildElement (0);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "VOICE");
    // Attributes are checked by position, so their written order is part of the format these tests
    // hold fixed. MONO is written out even though the element read had none.
    EXPECT_EQ (written->getAttributeName (0), "ISCHANTER");
    EXPECT_EQ (written->getAttributeName (1), "MONO");
    EXPECT_EQ (written->getAttributeName (2), "FONDAMENTALE");
    EXPECT_EQ (written->getIntAttribute ("MONO"), 1);
    EXPECT_EQ (written->getIntAttribute ("FONDAMENTALE"), 1);
    ASSERT_EQ (written->getNumChildElements(), 2);
    EXPECT_EQ (written->getChildElement (1)->getIntAttribute ("ACTIVEATSTART"), 1);

    // A reference index that lies outside the notes is taken as the first note.
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0" } }, 1, 5)));
    EXPECT_EQ (voice->getReferenceIndex(), 0);

    // A VOICE without children leaves the rows empty and the fundamental as it was.
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({}, 1)));
    EXPECT_EQ (voice->getNumNotes (0), 0);
    EXPECT_EQ (voice->getFundamentalNote(), 58);
    EXPECT_TRUE (voice->hasNote (-1));
    EXPECT_FALSE (voice->hasNote (60));
}

TEST_F (ZelvVoiceSourceTest, FailedReadKeepsThePreviousNotesPlaying)
{
    auto fresh = makeVoice();
    // The first note is valid and the second is not, so this shows that a failed read leaves no
    // partial list behind.
    EXPECT_FALSE (fresh->readVoiceXml (voiceElement ({ { "dc0" }, { "dc0", false, "Missing" } })));
    EXPECT_FALSE (fresh->isLoaded());
    EXPECT_EQ (fresh->getNumNotes (0), 0);

    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0", true }, { "dc1" } })));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);
    zelvtest::renderBlocks (*voice, 0, 4, 64);

    bed.hub.messages.clear();
    // The bad note stands between two good ones, so neither the notes read before it nor those
    // after it may replace the current ones.
    EXPECT_FALSE (voice->readVoiceXml (voiceElement ({ { "dc2" }, { "dc2", false, "Missing" }, { "dc1" } })));
    // The message arrives through the message loop, so it has to be pumped before the hub is
    // examined.
    zelvtest::pumpMessages (5);
    EXPECT_THAT (bed.hub.messages, ElementsAre ("_instrument_not_found: _instrument Missing"));

    // A sample that the instrument lacks fails the same way.
    EXPECT_FALSE (voice->readVoiceXml (voiceElement ({ { "nothing" } })));

    EXPECT_TRUE (voice->isLoaded());
    ASSERT_EQ (voice->getNumNotes (0), 2);
    EXPECT_EQ (voice->getNote (0)->getSampleName(), "dc0");

    for (int i = 0; i < 2; ++i)
        EXPECT_NE (voice->getResampler (i), nullptr);

    EXPECT_TRUE (voice->isSounding());
    const auto out = zelvtest::renderBlocks (*voice, 0, 1, 64);
    // Full level at sample 10 proves that the note was not restarted: a new attack would have
    // covered only about 10 of its 202 samples by then.
    EXPECT_EQ (out.left[10], 0.5f) << "the voice goes on as it was";
}

TEST_F (ZelvVoiceSourceTest, ReadWhileSoundingPutsTheNewNotesInAndGoesOnSounding)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0", true } })));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);
    zelvtest::renderBlocks (*voice, 0, 4, 64);

    // Neither prepareToPlay nor startVoice is called again, so the read itself must make the new
    // notes ready and start the marked one.
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0" }, { "dc2", true } })));
    EXPECT_TRUE (voice->isSounding());
    EXPECT_EQ (voice->getNote (1)->getState(), State::Attack);
    EXPECT_EQ (voice->getNote (0)->getState(), State::Off);
    EXPECT_EQ (voice->getCurrentNote (0), 1);
    EXPECT_EQ (voice->getNote (1)->getPosition(), 0) << "started as a short start, at the loop start (0)";

    const auto out = zelvtest::renderBlocks (*voice, 0, 4, 64);
    EXPECT_EQ (out.left[255], 0.5f);
}

TEST_F (ZelvVoiceSourceTest, PitchFollowsFileRateTuningTranspositionAndNoteFrequency)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "A", true } })));
    voice->prepareToPlay (512, 44100.0);
    voice->startVoice (true);

    // Renders 88 x 512 = 45056 samples, about one second, and skips the first 2048 so that the
    // attack or a pitch change just made does not disturb the count. The voice plays on between
    // calls, so each measurement continues from the last.
    const auto measure = [&]
    {
        const auto out = zelvtest::renderBlocks (*voice, 0, 88, 512);
        return zelvtest::zeroCrossingFrequency (out.left.data() + 2048, (int) out.left.size() - 2048, 44100.0);
    };

    // Recorded at 48 kHz, played at 44.1 kHz: still 440 Hz.
    EXPECT_NEAR (zelvtest::centsBetween (measure(), 440.0), 0.0, 1.0);
    EXPECT_DOUBLE_EQ (voice->getNoteFrequency (0), 440.0);

    voice->setTuningFactor (std::pow (2.0, 1.0 / 12.0));
    EXPECT_NEAR (zelvtest::centsBetween (measure(), 440.0), 100.0, 1.0);
    EXPECT_NEAR (voice->getNoteFrequency (0), 466.1638, 1e-3);

    // The ratio is compared exactly, so even a tiny recalculation would show.
    const double ratio = voice->getResampler (0)->getResamplingRatio();
    voice->setTuningFactor (voice->getTuningFactor() + 1e-7);
    EXPECT_EQ (voice->getResampler (0)->getResamplingRatio(), ratio) << "a change within 1e-6 changes nothing";

    // The tuning factor of one semitone is still in force, so the result is -1200 + 100 = -1100
    // cents. Note numbers follow the transposition but not the tuning: 69 - 12 = 57.
    voice->setTransposition (-12);
    EXPECT_NEAR (zelvtest::centsBetween (measure(), 440.0), -1100.0, 1.0);
    EXPECT_EQ (voice->getNoteNumber (0), 57);
    EXPECT_TRUE (voice->hasNote (57));
    EXPECT_EQ (voice->getFundamentalNote(), 58 - 12);

    // Both are reset so that the next measurements depend on the note's own frequency alone.
    voice->setTransposition (0);
    voice->setTuningFactor (1.0);
    voice->setNaturalFrequency (0, 450.0);
    EXPECT_NEAR (zelvtest::centsBetween (measure(), 450.0), 0.0, 1.0);

    voice->setTemperedFrequency (0, 430.0);
    voice->setTempered (true);
    EXPECT_NEAR (zelvtest::centsBetween (measure(), 430.0), 0.0, 1.0);
    EXPECT_DOUBLE_EQ (voice->getNoteFrequency (0), 430.0);

    // Transposing a single note switches tempering off for the voice, and its number becomes 69 +
    // 12 = 81.
    voice->setNoteTransposition (0, 12);
    EXPECT_FALSE (voice->isTempered());
    EXPECT_EQ (voice->getNoteNumber (0), 81);
}

// The same call with 450 Hz takes effect in the pitch test, where the voice was prepared first.
// The only note is also the reference, so both frequencies must stay at 440.
TEST_F (ZelvVoiceSourceTest, FrequencyEditsBeforePreparingAreIgnored)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "A" } })));
    voice->setNaturalFrequency (0, 450.0);
    EXPECT_DOUBLE_EQ (voice->getNoteFrequency (0), 440.0);
    EXPECT_DOUBLE_EQ (voice->getReferenceFrequency(), 440.0);
}

TEST_F (ZelvVoiceSourceTest, AnotherSampleOfAnotherRateKeepsItsPitch)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "dc0", true } })));
    voice->prepareToPlay (512, 44100.0);
    voice->startVoice (true);

    // "A" was recorded at 48 kHz where "dc0" was at 44.1 kHz.
    voice->setNoteSample (0, 0, 3);
    EXPECT_EQ (voice->getNote (0)->getSampleName(), "A");

    const auto out = zelvtest::renderBlocks (*voice, 0, 88, 512);
    EXPECT_NEAR (zelvtest::centsBetween (zelvtest::zeroCrossingFrequency (out.left.data() + 2048, (int) out.left.size() - 2048, 44100.0),
                                         440.0),
                 0.0, 1.0);
}

TEST_F (ZelvVoiceSourceTest, EachRowRendersItsOwnNotes)
{
    auto voice = makeVoice (false, 2);
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "ramp", true } }, 0)));
    voice->prepareToPlay (64, 44100.0);
    voice->startVoice (true);

    juce::AudioBuffer<float> first (2, 64), second (2, 64);

    // Five blocks take the render past the 202-sample attack, so the last block carries the ramp
    // at full level.
    for (int block = 0; block < 5; ++block)
    {
        voice->renderRow (first, 0, 64, 0);
        voice->renderRow (second, 0, 64, 1);
    }

    // Each row's note advanced by five blocks only (and the resampler's look-ahead).
    for (int row = 0; row < 2; ++row)
        EXPECT_NEAR (voice->getNote (0, row)->getPosition(), 320, 3) << "row " << row;

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (first.getSample (0, i), second.getSample (0, i));

    // File and output rates are equal, so the last output sample, 5 x 64 - 1 = 319, is ramp sample
    // 319.
    EXPECT_FLOAT_EQ (first.getSample (0, 63), zelvtest::rampValue (319));
}

TEST_F (ZelvVoiceSourceTest, ChanterVoiceSpreadsItsNotesAndTemperesThemAtStart)
{
    auto voice = makeVoice (true, 1);
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "A" }, { "dc2" }, { "E" } }, 1, 0, true)));
    // The lowest note sits at -1 and the highest at 1, with the rest placed by note number: (69 -
    // 64) / (76 - 64) x 2 - 1 = -1/6. The order of the notes in the element plays no part.
    EXPECT_FLOAT_EQ (voice->getNote (0)->getSpreadPosition(), -1.0f / 6.0f); // 69 between 64 and 76
    EXPECT_FLOAT_EQ (voice->getNote (1)->getSpreadPosition(), -1.0f);
    EXPECT_FLOAT_EQ (voice->getNote (2)->getSpreadPosition(), 1.0f);

    voice->prepareToPlay (512, 44100.0);
    voice->startVoice (true);
    // Tempered pitches are counted from the reference, "A" at 440 Hz. "E" lies 7 semitones above
    // it, giving about 659.26 Hz instead of its recorded 660.
    EXPECT_NEAR (voice->getNote (2)->getTemperedFrequency(), 440.0 * std::pow (2.0, 7.0 / 12.0), 1e-9);
    EXPECT_NEAR (voice->getNote (0)->getTemperedFrequency(), 440.0, 1e-9);
    EXPECT_EQ (voice->getNote (2)->getState(), State::Off) << "no chanter note starts by itself";
}

TEST_F (ZelvVoiceSourceTest, InstrumentsAreKeptByName)
{
    auto voice = makeVoice();
    EXPECT_EQ (voice->getNumInstruments(), 2);
    // A file already loaded is refused and not added twice, so existing instrument indices stay
    // valid.
    EXPECT_FALSE (voice->loadInstrument ("Tones.CHT", package));
    EXPECT_EQ (voice->getNumInstruments(), 2);
    EXPECT_EQ (voice->getInstrumentName (1), "Other");
    EXPECT_EQ (voice->getNumSamples (0), 6);
    EXPECT_EQ (voice->getSampleName (0, 3), "A");
    EXPECT_EQ (voice->getSampleName (0, 9), "");
}

TEST_F (ZelvVoiceSourceTest, OtherNotesAreReadBesideTheVoiceOrNotAtAll)
{
    auto voice = makeVoice();
    ASSERT_TRUE (voice->readVoiceXml (voiceElement ({ { "A" } })));

    EXPECT_TRUE (voice->readNotesXml (voiceElement ({ { "dc0" }, { "B", false, "Other" } }, 1, 1)));
    EXPECT_EQ (voice->getNumOtherNotes (0), 2);
    EXPECT_EQ (voice->getOtherReferenceIndex(), 1);
    // 58 belongs to "Tones", the first note's instrument; the reference note comes from "Other",
    // which has 65.
    EXPECT_EQ (voice->getOtherBb3(), 58);
    EXPECT_EQ (voice->getNumNotes (0), 1) << "the voice's own notes stay";

    // Unlike readVoiceXml, which keeps the earlier notes on failure, this read ends with an empty
    // list, dropping the two notes read before.
    EXPECT_FALSE (voice->readNotesXml (voiceElement ({ { "dc0" }, { "lost", false, "Gone" } })));
    zelvtest::pumpMessages (5);
    // (The bed's own context has no library, which it is told of too.)
    std::vector<zelvtest::RecordingNotices::Notice> notices;
    // Other notices may be present as well, so only those with this title are counted.
    for (const auto& notice : bed.notices.notices())
        if (notice.title == "Note or instrument not found")
            notices.push_back (notice);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].text, "Instrument:Gone note:lost");
    EXPECT_EQ (voice->getNumOtherNotes (0), 0) << "no half-read list is left";
}
}
