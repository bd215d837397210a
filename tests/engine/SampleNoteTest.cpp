#include "engine/SampleNote.h"

#include "engine/ZelvInstrumentDefinition.h"

#include "InstrumentFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using zelvtest::rampValue;

constexpr float untouched = 9.0f;

class SampleNoteTest : public ::testing::Test
{
protected:
    SampleNoteTest()
        : package ({ { "Ramp.CHT", "Ramp", 70,
                       { zelvtest::loopedRamp ("loop", 60, 5002, 1000, 5000, 100),
                         zelvtest::loopedRamp ("hard", 62, 5002, 1000, 5000, 0),
                         zelvtest::loopedRamp ("short", 64, 40, 10, 20, 4),
                         zelvtest::loopedRamp ("backwards", 65, 100, 80, 50, 0),
                         zelvtest::loopedRamp ("longcross", 67, 200, 150, 190, 100) } } }),
          definition ("Ramp.CHT", package)
    {
        SampleNote::firstChannelOnly = false;
    }

    ~SampleNoteTest() override { SampleNote::firstChannelOnly = false; }

    std::unique_ptr<SampleNote> makeNote (const juce::String& sample, bool loop = true)
    {
        auto element = zelvtest::noteElement ("Ramp", sample);

        if (! loop)
            element->setAttribute ("LOOP", 0);

        auto note = std::make_unique<SampleNote> (element.get(), 0);
        const int index = definition.indexOfSample (sample);
        note->setDefinition (definition.getSample (index), 0, index, definition.getName());
        note->start (true);
        return note;
    }

    // Renders n samples at the start sample s of a two-channel buffer filled with a marker.
    juce::AudioBuffer<float> render (SampleNote& note, int s, int n)
    {
        juce::AudioBuffer<float> buffer (2, s + n + 8);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), untouched, buffer.getNumSamples());

        note.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, s, n));
        return buffer;
    }

    zelvtest::FixturePackage package;
    ZelvInstrumentDefinition definition;
};

TEST_F (SampleNoteTest, CrossFadesIntoTheLoopEndAndGoesOnAtTheLoopStart)
{
    auto note = makeNote ("loop");
    note->setPosition (4950);
    const auto out = render (*note, 64, 128);

    for (int k = 0; k < 50; ++k)
    {
        const double weight = (50 + k) / 100.0;
        const double expected = rampValue (4950 + k) * (1.0 - weight) + rampValue (1050 + k) * weight;
        EXPECT_NEAR (out.getSample (0, 64 + k), expected, 1e-6) << "zone sample " << k;
    }

    for (int k = 0; k < 78; ++k)
        EXPECT_FLOAT_EQ (out.getSample (0, 114 + k), rampValue (1000 + k)) << "loop sample " << k;

    EXPECT_EQ (note->getPosition(), 1078);
    EXPECT_TRUE (note->isPlaying());
    EXPECT_EQ (out.getSample (0, 63), untouched);
    EXPECT_EQ (out.getSample (0, 192), untouched);

    for (int i = 64; i < 192; ++i)
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i)) << "centred pan copies the first channel";
}

TEST_F (SampleNoteTest, NoteWithoutLoopFadesItsTailAndStopsAtTheLoopEnd)
{
    auto note = makeNote ("loop", false);
    note->setPosition (4950);
    const auto out = render (*note, 64, 128);

    EXPECT_NEAR (out.getSample (0, 64), rampValue (4950) * 0.5 + rampValue (1050) * 0.5, 1e-6);

    for (int k = 50; k < 128; ++k)
        ASSERT_EQ (out.getSample (0, 64 + k), 0.0f) << k;

    EXPECT_FALSE (note->isPlaying());

    // The next block is silent, and a new start plays the note from its beginning again.
    const auto after = render (*note, 0, 16);
    EXPECT_EQ (after.getSample (0, 0), 0.0f);

    note->start (false);
    const auto again = render (*note, 0, 4);
    EXPECT_FLOAT_EQ (again.getSample (0, 0), rampValue (1000));
}

TEST_F (SampleNoteTest, PositionAtTheLoopEndReadsFromTheLoopStart)
{
    auto note = makeNote ("loop");
    note->setPosition (5000);
    const auto out = render (*note, 0, 32);

    for (int k = 0; k < 32; ++k)
        ASSERT_FLOAT_EQ (out.getSample (0, k), rampValue (1000 + k));

    EXPECT_EQ (note->getPosition(), 1032);
}

TEST_F (SampleNoteTest, WithoutCrossFadeTheLoopJumpsFromItsLastSampleToItsStart)
{
    auto note = makeNote ("hard");
    note->setPosition (4998);
    const auto out = render (*note, 0, 4);

    EXPECT_FLOAT_EQ (out.getSample (0, 0), rampValue (4998));
    EXPECT_FLOAT_EQ (out.getSample (0, 1), rampValue (4999));
    EXPECT_FLOAT_EQ (out.getSample (0, 2), rampValue (1000));
    EXPECT_FLOAT_EQ (out.getSample (0, 3), rampValue (1001));
}

TEST_F (SampleNoteTest, StartsAtZeroFromTheStartOrAtTheLoopStartOtherwise)
{
    auto note = makeNote ("loop");
    EXPECT_EQ (note->getPosition(), 0);
    EXPECT_EQ (note->getState(), NoteEnvelopeState::Attack);
    EXPECT_FLOAT_EQ (render (*note, 0, 1).getSample (0, 0), rampValue (0));

    note->cut();
    EXPECT_EQ (note->getState(), NoteEnvelopeState::Off);
    EXPECT_FALSE (note->isPlaying());
    EXPECT_EQ (render (*note, 0, 1).getSample (0, 0), 0.0f);

    note->start (false);
    EXPECT_EQ (note->getPosition(), 1000);

    // A note still sounding keeps its level and position when started again.
    note->setPosition (3000);
    note->setLevel (0.4f);
    note->setState (NoteEnvelopeState::LegatoRelease);
    note->start (true);
    EXPECT_EQ (note->getPosition(), 3000);
    EXPECT_FLOAT_EQ (note->getLevel(), 0.4f);
    EXPECT_EQ (note->getState(), NoteEnvelopeState::Attack);
}

TEST_F (SampleNoteTest, LoopShorterThanTheRequestRepeatsInsideTheData)
{
    // Loop [10, 20) with a cross-fade of 4: every pass is the same ten samples.
    auto note = makeNote ("short");
    note->setPosition (10);
    const auto out = render (*note, 0, 100);

    for (int k = 0; k < 100; ++k)
    {
        const int i = 10 + k % 10;
        double expected = rampValue (i);

        if (i >= 16)
        {
            const double weight = (i - 16) / 4.0;
            expected = rampValue (i) * (1.0 - weight) + rampValue (10 + i - 16) * weight;
        }

        ASSERT_NEAR (out.getSample (0, k), expected, 1e-6) << k;
    }

    EXPECT_EQ (note->getPosition(), 20);
}

TEST_F (SampleNoteTest, ReadsInBlocksOfAnyLengthGiveTheSamplesOfOneLongRead)
{
    // Blocks that end just before, inside and at the cross-fade zone, the loop end and the end of
    // the data: each note reads the same samples as one long read of it, bit for bit.
    constexpr int lengths[] { 1, 2, 3, 5, 8, 13, 21, 34, 55, 64, 89, 97, 7, 4 };

    for (const auto& [sample, loop, total] : { std::tuple { "loop", true, 12000 }, std::tuple { "hard", true, 12000 },
                                               std::tuple { "loop", false, 6000 }, std::tuple { "short", true, 600 },
                                               std::tuple { "longcross", true, 900 }, std::tuple { "backwards", true, 300 } })
    {
        SCOPED_TRACE (juce::String (sample) + (loop ? "" : ", not looping"));
        auto whole = makeNote (sample, loop);
        auto blocks = makeNote (sample, loop);
        std::vector<float> expected ((size_t) total), got ((size_t) total);
        whole->read (expected.data(), total);

        for (int done = 0, k = 0; done < total; ++k)
        {
            const int n = std::min (lengths[k % std::size (lengths)], total - done);
            blocks->read (got.data() + done, n);
            done += n;
        }

        for (int i = 0; i < total; ++i)
            ASSERT_EQ (got[(size_t) i], expected[(size_t) i]) << "sample " << i;

        // (Where a note that has stopped stands depends on the blocks it was read in.)
        EXPECT_EQ (blocks->isPlaying(), whole->isPlaying());

        if (whole->isPlaying())
        {
            EXPECT_EQ (blocks->getPosition(), whole->getPosition());
        }
    }
}

TEST_F (SampleNoteTest, BadLoopMarkersNeverReadOutsideTheData)
{
    // A loop start beyond the loop end holds no loop: the note plays to the loop end and stops.
    auto backwards = makeNote ("backwards");
    const auto out = render (*backwards, 0, 128);

    for (int k = 0; k < 50; ++k)
        ASSERT_FLOAT_EQ (out.getSample (0, k), rampValue (k));

    for (int k = 50; k < 128; ++k)
        ASSERT_EQ (out.getSample (0, k), 0.0f);

    EXPECT_FALSE (backwards->isPlaying());

    // A cross-fade longer than the loop fades in samples past the kept data (192 of them) as silence.
    auto longCross = makeNote ("longcross");
    longCross->setPosition (185);
    const auto faded = render (*longCross, 0, 5);

    for (int k = 0; k < 5; ++k)
    {
        const int intoZone = 185 - 90 + k;
        const double weight = intoZone / 100.0;
        ASSERT_GE (150 + intoZone, 192) << "the fade-in reads past the kept data";
        EXPECT_NEAR (faded.getSample (0, k), rampValue (185 + k) * (1.0 - weight), 1e-6) << k;
    }
}

TEST_F (SampleNoteTest, GainsSideWeightingAndPan)
{
    auto note = makeNote ("hard");
    note->setPosition (2000);
    note->setGain (0.5f);
    note->setSide (0.2f);
    note->setSpreadPosition (-1.0f);
    note->setPan (0.5f);
    auto out = render (*note, 0, 2);

    const float level = rampValue (2000) * 0.8f * 0.5f;
    EXPECT_FLOAT_EQ (out.getSample (0, 0), level * 0.85f);
    EXPECT_FLOAT_EQ (out.getSample (1, 0), level);

    note->setPan (-1.0f);
    note->setSpreadPosition (1.0f);
    out = render (*note, 0, 1);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), rampValue (2002) * 1.2f * 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (1, 0), rampValue (2002) * 1.2f * 0.5f * 0.7f);

    // With the mono switch on, the second channel is left alone and the pan does nothing.
    SampleNote::firstChannelOnly = true;
    out = render (*note, 0, 1);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), rampValue (2003) * 1.2f * 0.5f);
    EXPECT_EQ (out.getSample (1, 0), untouched);
}

TEST_F (SampleNoteTest, TheRenderGainsFollowEveryChangeOfTheFieldsTheyComeFrom)
{
    auto note = makeNote ("hard");
    note->setSide (0.2f);
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "gain", [&] { note->setGain (0.5f); } },
        { "pan", [&] { note->setPan (-0.5f); } },
        { "side", [&] { note->setSide (0.4f); } },
        { "spread position", [&] { note->setSpreadPosition (-1.0f); } },
        { "the same pan again", [&] { note->setPan (-0.5f); } },
    };

    for (const bool firstOnly : { false, true, false })
        for (const auto& [what, change] : changes)
        {
            note->getRenderGains (firstOnly);
            change();
            const auto expected = note->getChannelGains (firstOnly);
            const auto gains = note->getRenderGains (firstOnly);
            EXPECT_EQ (gains.first, expected.first) << what;
            EXPECT_EQ (gains.second, expected.second) << what;
            EXPECT_EQ (note->getRenderGains (! firstOnly).second, note->getChannelGains (! firstOnly).second) << what;
            note->setGain (1.0f);
        }
}

TEST_F (SampleNoteTest, AGainsResetAskedFromAnotherThreadIsDoneByTheRenderOnce)
{
    auto note = makeNote ("hard");
    for (auto& gain : note->mixGains)
        gain.rampTo (0.5f, 64);

    std::thread other ([&] { note->requestGainsReset(); });
    other.join();
    EXPECT_EQ (note->mixGains[0].getTarget(), 0.5f) << "only the render resets the gains";

    note->takeGainsReset();
    note->mixGains[0].rampTo (0.25f, 64);
    EXPECT_FALSE (note->mixGains[0].isRamping()) << "a reset gain takes its next value at once";
    EXPECT_EQ (note->mixGains[0].getCurrent(), 0.25f);

    note->takeGainsReset();
    note->mixGains[0].rampTo (0.75f, 64);
    EXPECT_TRUE (note->mixGains[0].isRamping()) << "the reset was done once";
}

TEST_F (SampleNoteTest, NoteWithoutSampleOrNotPlayingIsSilent)
{
    SampleNote unbound (nullptr, 0);
    unbound.start (true);
    EXPECT_EQ (unbound.getNoteNumber(), 1);
    EXPECT_EQ (render (unbound, 0, 8).getSample (1, 7), 0.0f);

    auto note = makeNote ("loop");
    note->cut();
    EXPECT_EQ (render (*note, 4, 8).getSample (0, 4), 0.0f);
}

TEST_F (SampleNoteTest, ReadsAndWritesTheNoteElement)
{
    juce::XmlElement element ("NOTE");
    element.setAttribute ("NAME", "High A");
    element.setAttribute ("SAMPLE", "loop");
    element.setAttribute ("PITCH", 1.01);
    element.setAttribute ("TMPPITCH", 0.99);
    element.setAttribute ("GAIN", 0.75);
    element.setAttribute ("PAN", -0.25);
    element.setAttribute ("TRANSPOSITION", 2);
    element.setAttribute ("ACTIVEATSTART", 1);
    element.setAttribute ("LOOP", 0);

    SampleNote note (&element, 3);
    EXPECT_EQ (note.getName(), "High A");
    EXPECT_EQ (note.getInstrumentName(), "DEFAULT");
    EXPECT_EQ (note.getSampleName(), "loop");
    EXPECT_DOUBLE_EQ (note.getPitch(), 1.01);
    EXPECT_DOUBLE_EQ (note.getTemperedPitch(), 0.99);
    EXPECT_FLOAT_EQ (note.getGain(), 0.75f);
    EXPECT_FLOAT_EQ (note.getPan(), -0.25f);
    EXPECT_EQ (note.getTransposition(), 2);
    EXPECT_EQ (note.getVoiceTransposition(), 3);
    EXPECT_TRUE (note.isActiveAtStart());
    EXPECT_FALSE (note.isLooping());

    juce::XmlElement parent ("VOICE");
    note.writeXml (parent);
    const auto* written = parent.getChildElement (0);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "NOTE");

    const char* const order[] = { "NAME", "INSTRUMENT", "SAMPLE", "PITCH", "TMPPITCH", "GAIN", "PAN", "TRANSPOSITION",
                                  "ACTIVEATSTART", "LOOP" };
    ASSERT_EQ (written->getNumAttributes(), 10);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (written->getAttributeName (i), order[i]);

    // A note that does not loop keeps saying so.
    SampleNote reread (written, 0);
    EXPECT_FALSE (reread.isLooping());
    EXPECT_FLOAT_EQ (reread.getGain(), 0.75f);
    EXPECT_EQ (reread.getInstrumentName(), "DEFAULT");

    // One read without LOOP is written without it, as it was.
    element.removeAttribute ("LOOP");
    juce::XmlElement again ("VOICE");
    SampleNote (&element, 0).writeXml (again);
    EXPECT_EQ (again.getChildElement (0)->getNumAttributes(), 9);

    SampleNote plain (nullptr, 0);
    EXPECT_EQ (plain.getName(), "unknown");
    EXPECT_TRUE (plain.isLooping());
}

TEST_F (SampleNoteTest, NumbersADamagedPresetGivesANoteAreAbsentOrLimited)
{
    struct Case { const char* value; double pitch; float gain, pan; };

    const Case cases[] = {
        { "nan", 1.0, 1.0f, 0.0f },
        { "inf", 1.0, 1.0f, 0.0f },
        { "-inf", 1.0, 1.0f, 0.0f },
        { "3e38", 16.0, 16.0f, 1.0f },
        { "-3e38", 1.0, 0.0f, -1.0f },
        { "0", 1.0, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        juce::XmlElement element ("NOTE");
        for (const char* attribute : { "PITCH", "TMPPITCH", "GAIN", "PAN" })
            element.setAttribute (attribute, c.value);

        const SampleNote note (&element, 0);
        EXPECT_DOUBLE_EQ (note.getPitch(), c.pitch);
        EXPECT_DOUBLE_EQ (note.getTemperedPitch(), c.pitch);
        EXPECT_FLOAT_EQ (note.getGain(), c.gain);
        EXPECT_FLOAT_EQ (note.getPan(), c.pan);
    }
}

TEST_F (SampleNoteTest, FrequencyFormulasAndTheirInverses)
{
    auto note = makeNote ("loop"); // NOTE 60, FREQ 440 (the fixture's default), PITCH 1
    note->setTransposition (12);
    note->setVoiceTransposition (-12);
    note->setPitch (1.5);
    EXPECT_EQ (note->getNoteNumber(), 72);
    EXPECT_NEAR (note->getBaseFrequency(), 440.0, 1e-9);
    EXPECT_NEAR (note->getNaturalFrequency(), 660.0, 1e-9);
    EXPECT_NEAR (note->getNaturalPitchFactor(), 1.5, 1e-12);

    note->setNaturalFrequency (880.0);
    EXPECT_NEAR (note->getPitch(), 2.0, 1e-12);
    note->setTemperedFrequency (220.0);
    EXPECT_NEAR (note->getTemperedPitch(), 0.5, 1e-12);
    EXPECT_NEAR (note->getTemperedFrequency(), 220.0, 1e-9);

    // Without a sample there is no frequency to solve for.
    SampleNote unbound (nullptr, 0);
    unbound.setNaturalFrequency (100.0);
    EXPECT_DOUBLE_EQ (unbound.getPitch(), 1.0);
}

TEST_F (SampleNoteTest, HoldsOneUseOfItsSample)
{
    auto* loop = definition.getSample (0);
    auto* hard = definition.getSample (1);

    {
        auto first = makeNote ("loop");
        auto second = makeNote ("loop");
        EXPECT_EQ (loop->getUseCount(), 2);
        EXPECT_TRUE (loop->isLoaded());

        second->setPosition (300);
        second->setDefinition (hard, 0, 1, "Ramp");
        EXPECT_EQ (loop->getUseCount(), 1);
        EXPECT_EQ (hard->getUseCount(), 1);
        EXPECT_EQ (second->getSampleName(), "hard");
        EXPECT_EQ (second->getPosition(), 0);

        second->setPosition (300);
        second->setDefinition (hard, 0, 1, "Ramp");
        EXPECT_EQ (second->getPosition(), 300) << "the same sample again changes nothing";
    }

    EXPECT_EQ (loop->getUseCount(), 0);
    EXPECT_FALSE (loop->isLoaded());
    EXPECT_FALSE (hard->isLoaded());
}
}

TEST_F (SampleNoteTest, AChangeOfSampleWaitsForTheRenderOfTheNotesGroup)
{
    // The render of the note's group is inside (its count held): the note reads without
    // counting itself, and a change of sample from another thread waits until the render ends.
    auto note = makeNote ("loop");
    std::atomic<int> groupRenders { 0 };
    note->setGroupRenders (&groupRenders);
    std::atomic<bool> changed { false };
    std::vector<float> out (64);
    std::thread messageThread;

    {
        const SampleNote::RenderScope render (groupRenders);
        const SampleNote::RenderScope nested (groupRenders);  // held once only
        EXPECT_EQ (groupRenders.load(), 1);
        EXPECT_TRUE (note->read (out.data(), 64));

        messageThread = std::thread ([&]
        {
            const int index = definition.indexOfSample ("hard");
            note->setDefinition (definition.getSample (index), 0, index, definition.getName());
            changed = true;
        });

        while (! note->isSwapping())
            std::this_thread::yield();

        EXPECT_FALSE (note->read (out.data(), 64)) << "silent while its sample changes";
        EXPECT_FALSE (changed.load()) << "the change waits for the render";
    }

    messageThread.join();
    EXPECT_TRUE (changed.load());
    EXPECT_EQ (groupRenders.load(), 0);
    EXPECT_EQ (note->getSampleName(), "hard");
    EXPECT_EQ (note->getNoteNumber(), 62);
}
