/*
 * Checks when the valve noise starts, how loud it is and that its samples are right, with a real
 * chanter and drones and the valve sound embedded in the program. The valve counts time only while
 * the chanter or drones sound, so most tests start the chanter and then render block by block. A
 * start shows as a drop in the valve's elapsed time, which blocksOfStarts turns into block
 * numbers. Later tests compare whole noises sample by sample, between two starts, between two ways
 * of rendering and between valves that share data.
 */
#include "engine/EffectSource.h"

#include "engine/ZelvChanterSource.h"
#include "engine/ZelvDroneSource.h"
#include "engine/ZelvLibraryPackage.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"

#include "InstrumentFixtures.h"
#include "VoiceFixtures.h"

#include "BinaryData.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
// The expected block numbers in these tests hold for this length and rate only; changing either
// means working them out again.
constexpr int blockSize = 512;
constexpr double rate = 44100.0; // 86.13 blocks a second: no interval ends on a block boundary

class EffectSourceTest : public ::testing::Test
{
protected:
    // The chanter is loaded and prepared before the drones and the valve, which take pointers to
    // it. The volume is raised to 1 because the noise is silent at its default of 0.
    EffectSourceTest()
        : instruments ({ zelvtest::sineChanter ("Pipes.CHT", "Pipes", { 69 }, 58) }),
          valvePackage (BinaryData::valve_package_zip, BinaryData::valve_package_zipSize)
    {
        chanter = std::make_unique<ZelvChanterSource> (bed.context());
        chanter->loadInstrument ("Pipes.CHT", instruments);
        juce::XmlElement voice ("VOICE");
        voice.setAttribute ("ISCHANTER", 1);
        voice.addChildElement (zelvtest::noteElement ("Pipes", "N69").release());
        EXPECT_TRUE (chanter->readVoiceXml (voice));
        chanter->prepareToPlay (blockSize, rate);
        drones = std::make_unique<ZelvDroneSource> (bed.context(), chanter.get());

        valve = makeValve();
        bed.get<ZelvBoolParameter> ("VALVE_ON").setBoolValue (true, false, false);
        bed.get<ZelvDoubleParameter> ("VALVE_VOLUME").setDoubleValue (1.0, false, false);
    }

    // Gives a separate valve on the same chanter, drones, parameters and package, starting at the
    // beginning of its interval sequence.
    std::unique_ptr<EffectSource> makeValve()
    {
        auto voice = std::make_unique<EffectSource> (chanter.get(), drones.get(), bed.registry(), &valvePackage);
        voice->prepareToPlay (blockSize, rate);
        return voice;
    }

    // Renders blocks and returns the numbers of the blocks (counted from 1) in which the noise
    // started, until the given count of starts.
    std::vector<int> blocksOfStarts (int starts)
    {
        std::vector<int> found;
        juce::AudioBuffer<float> buffer (2, blockSize);

        // The block limit, about 19 minutes of sound, ends the loop if the valve never starts; the
        // caller then sees too few entries.
        for (int block = 1; (int) found.size() < starts && block < 100000; ++block)
        {
            // Elapsed time otherwise grows or stands still, so a lower value after rendering can
            // only mean that a start has reset it.
            const float before = valve->getElapsed();
            valve->render (buffer, blockSize);

            if (valve->getElapsed() < before)
                found.push_back (block);
        }

        return found;
    }

    // The order matters: members are destroyed from the last to the first, so the valve goes
    // before the chanter, drones, package and parameters it was built on.
    zelvtest::VoiceTestBed bed;
    zelvtest::FixturePackage instruments;
    ZelvLibraryPackage valvePackage;
    std::unique_ptr<ZelvChanterSource> chanter;
    std::unique_ptr<ZelvDroneSource> drones;
    std::unique_ptr<EffectSource> valve;
};

TEST_F (EffectSourceTest, ReadsTheEmbeddedValveSound)
{
    ASSERT_EQ (valve->getNumNotes (0), 1);
    const auto* plop = valve->getNote (0);
    EXPECT_EQ (plop->getSampleName(), "plop");
    EXPECT_EQ (plop->getInstrumentName(), "EFFET_ZELV");
    EXPECT_FALSE (plop->isLooping());
    EXPECT_EQ (plop->getNoteNumber(), 1);
    EXPECT_FALSE (valve->isMono());
    EXPECT_EQ (valve->getInterval(), 5.0f);
}

TEST_F (EffectSourceTest, StartsAfterFiveSecondsOfSoundingTimeThenAtTheSeededIntervals)
{
    chanter->startVoice (true);

    // Starts after 5, 3, 3, 3, 4, 4, 6, 4, 5 s of sounding time, each in the first block that
    // passes it (a start's own block counts toward nothing).
    const auto starts = blocksOfStarts (9);
    // Stops the test here if starts are missing, as starts[0] is read next.
    ASSERT_EQ (starts.size(), 9u);

    std::vector<int> gaps { starts[0] };

    for (size_t i = 1; i < starts.size(); ++i)
        gaps.push_back (starts[i] - starts[i - 1]);

    // A block lasts 512 / 44100 s, so 5 s are 430.7 blocks and the start falls in block 431. In
    // the same way 3 s are 258.4 blocks, giving 259, 4 s give 345 and 6 s give 517.
    EXPECT_THAT (gaps, ElementsAre (431, 259, 259, 259, 345, 345, 517, 345, 431));
}

TEST_F (EffectSourceTest, TimeStandsStillWhileNothingSoundsAndAStartedNoisePlaysOn)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    // 1000 blocks are 11.6 s, more than twice the first interval, so a clock that ran in silence
    // would have started a noise.
    for (int block = 0; block < 1000; ++block)
        valve->render (buffer, blockSize);

    EXPECT_EQ (valve->getElapsed(), 0.0f) << "neither chanter nor drones sound";

    chanter->startVoice (true);
    ASSERT_EQ (blocksOfStarts (1), std::vector<int> { 431 });

    // The chanter falls silent; the noise already started plays to its end.
    chanter->stopAllNotes();
    // The chanter is rendered once after its notes are stopped, and the next line makes sure it
    // has really fallen silent before the valve is tested alone.
    chanter->renderRow (buffer, 0, blockSize, 0);
    ASSERT_FALSE (chanter->isSounding());

    valve->render (buffer, blockSize);
    EXPECT_GT (buffer.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_TRUE (valve->getNote (0)->isPlaying());
    EXPECT_EQ (valve->getElapsed(), 0.0f);

    // 100 blocks are about 1.2 s, enough for the noise to end. The buffer then holds only the last
    // block, which must be silent.
    for (int block = 0; block < 100; ++block)
        valve->render (buffer, blockSize);

    EXPECT_FALSE (valve->getNote (0)->isPlaying());
    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST_F (EffectSourceTest, SwitchedOffTheNoiseKeepsItsTime)
{
    chanter->startVoice (true);
    bed.get<ZelvBoolParameter> ("VALVE_ON").setBoolValue (false, false, false);
    juce::AudioBuffer<float> buffer (2, blockSize);

    // 600 blocks are almost 7 s with the chanter sounding, so the 5 s interval would have passed
    // had the valve been on.
    for (int block = 0; block < 600; ++block)
        valve->render (buffer, blockSize);

    EXPECT_EQ (valve->getElapsed(), 0.0f);
    EXPECT_FALSE (valve->getNote (0)->isPlaying());

    // Whatever the buffer held, the silent valve leaves silence in both channels.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockSize);

    valve->render (buffer, blockSize);
    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, blockSize), 0.0f);
}

TEST_F (EffectSourceTest, LevelFollowsTheVolumeHoweverItWasSet)
{
    auto& volume = bed.get<ZelvDoubleParameter> ("VALVE_VOLUME");
    volume.setDoubleValue (0.5, false, false);
    // Read without rendering in between: this way of setting the volume reaches the note at once
    // and also marks the preset as modified.
    EXPECT_FLOAT_EQ (valve->getNote (0)->getGain(), 0.5f);
    EXPECT_TRUE (bed.get<ZelvBoolParameter> ("PRESET_MODIFIED").getBoolValue());

    chanter->startVoice (true);
    blocksOfStarts (1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    valve->render (buffer, blockSize);
    const float atHalf = buffer.getMagnitude (0, 0, blockSize);
    EXPECT_GT (atHalf, 0.0f);

    // A preset sets the volume silently: the noise still plays at the level the control shows.
    volume.setDoubleValue (0.25, true, false);
    // After a silent change the gain is checked only once a block has been rendered, since that is
    // when the valve has to pick it up.
    valve->render (buffer, blockSize);
    EXPECT_FLOAT_EQ (valve->getNote (0)->getGain(), 0.25f);

    // At its default of 0 the noise is silent, not at the sample's own level.
    auto fresh = makeValve();
    volume.setDoubleValue (0.0, true, false);
    // Note 1 is the valve's only note; starting it directly avoids waiting through the first
    // interval.
    fresh->noteOn (1, 0);
    fresh->render (buffer, blockSize);
    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST_F (EffectSourceTest, AFreshValveStartsTheSequenceAgain)
{
    chanter->startVoice (true);
    blocksOfStarts (2);
    // After the starts at 5 s and 3 s the valve waits for the third interval, also 3 s, so the
    // return to 5 below shows a restarted sequence.
    EXPECT_EQ (valve->getInterval(), 3.0f);

    valve = makeValve();
    EXPECT_EQ (valve->getInterval(), 5.0f);
    EXPECT_EQ (blocksOfStarts (1), std::vector<int> { 431 });
}
}

TEST_F (EffectSourceTest, AnEndedNoiseIsOffUntilTheNextOneWhichSoundsTheSame)
{
    // Between noises the note is off (its silence is not rendered), and each noise starts afresh.
    chanter->startVoice (true);
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<std::vector<float>> noises;
    constexpr int noiseBlocks = 120;  // 1.4 s: longer than the noise, shorter than any interval

    // The two starts are due in blocks 431 and 690, well inside the limit. The inner loop advances
    // the same counter, so the limit covers all rendered blocks.
    for (int block = 0; noises.size() < 2 && block < 2000; ++block)
    {
        const float before = valve->getElapsed();
        valve->render (buffer, blockSize);

        if (valve->getElapsed() >= before)
            continue;

        // The block in which the start was noticed already holds the beginning of the noise, so it
        // is kept and the inner loop counts from 1.
        auto& noise = noises.emplace_back (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);

        for (int b = 1; b < noiseBlocks; ++b, ++block)
        {
            valve->render (buffer, blockSize);
            noise.insert (noise.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        EXPECT_FALSE (valve->getNote (0)->isPlaying());
        EXPECT_EQ (valve->getNote (0)->getState(), NoteEnvelopeState::Off);
    }

    ASSERT_EQ (noises.size(), 2u);
    EXPECT_GT (*std::max_element (noises[0].begin(), noises[0].end()), 0.0f);
    // Exact equality also requires both noises to begin at the same place in their block and to
    // carry nothing over from the one before.
    EXPECT_EQ (noises[0], noises[1]);
}

TEST_F (EffectSourceTest, TheCopiedNoiseSoundsAsReadingTheNoteAtEveryRate)
{
    // The noise is copied from its outputs worked out once for the rate; a valve that reads its
    // note instead gives the same samples in blocks of the prepared length, and the same within
    // rounding (far below -120 dB) in blocks of any other length.
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const int length : { blockSize, 100 })
        {
            std::vector<float> noises[2];

            for (int v = 0; v < 2; ++v)
            {
                auto voice = makeValve();
                // Prepares the valve again, as makeValve has already done so at 44100 Hz.
                voice->prepareToPlay (blockSize, sampleRate);
                auto& resampler = *voice->getResampler (0);

                // Valve 0 reads its note and serves as the reference: the one-shot mode is
                // switched off and the sequence prepared again so that this takes effect. Valve 1
                // keeps the copied noise.
                if (v == 0)
                {
                    resampler.setFixedOneShot (false);
                    resampler.prepareSequence();
                }

                voice->noteOn (1, 0);
                juce::AudioBuffer<float> buffer (2, length);

                for (int block = 0; block < 10000 && voice->getNote (0)->getState() != NoteEnvelopeState::Off; ++block)
                {
                    voice->renderBlock (juce::AudioSourceChannelInfo (&buffer, 0, length), length, 0);
                    noises[v].insert (noises[v].end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
                    // Checked in each block, so the comparison cannot pass because both valves
                    // took the same path.
                    EXPECT_EQ (resampler.isCopyingSequence(), v == 1);
                }
            }

            // (The copy may sound on over its last prepared blocks where reading has drained:
            // below -180 dB.)
            const float peak = *std::max_element (noises[0].begin(), noises[0].end());
            // Makes sure there is a noise to compare, as two silent results would agree as well.
            ASSERT_GT (peak, 0.01f);
            ASSERT_LE (noises[0].size(), noises[1].size()) << sampleRate << " Hz, blocks of " << length;
            // The copy may be longer by less than two prepared blocks plus one rendered block:
            // under 1124 samples when rendering in blocks of 100.
            ASSERT_LT (noises[1].size(), noises[0].size() + 2 * blockSize + length) << sampleRate << " Hz, blocks of " << length;
            const size_t common = noises[0].size();

            for (size_t i = common; i < noises[1].size(); ++i)
                ASSERT_LT (std::abs (noises[1][i]), 1.0e-9f) << sampleRate << " Hz, blocks of " << length << ", sample " << i;

            // The extra tail has been checked to be practically silent, so it is cut off to
            // compare equal lengths.
            noises[1].resize (common);

            if (length == blockSize)
            {
                EXPECT_EQ (noises[0], noises[1]) << sampleRate << " Hz";
                continue;
            }

            float largest = 0.0f;

            for (size_t i = 0; i < common; ++i)
                largest = std::max (largest, std::abs (noises[0][i] - noises[1][i]));

            // The limit is relative to the noise's own peak: a factor of 1.0e-6 is -120 dB.
            EXPECT_LT (largest, 1.0e-6f * peak) << sampleRate << " Hz, blocks of " << length;
        }
    }
}

TEST_F (EffectSourceTest, ValvesOfEveryInstanceAtOneRateShareTheirWorkedOutNoise)
{
    auto other = makeValve();
    // Comparing the addresses rather than the samples shows that the data is shared and not merely
    // equal.
    const float* shared = valve->getResampler (0)->getSequenceData();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (other->getResampler (0)->getSequenceData(), shared);

    // Preparing one valve for another rate must give it different data without moving the data the
    // first valve still uses, which the last check confirms.
    other->prepareToPlay (blockSize, 48000.0);
    EXPECT_NE (other->getResampler (0)->getSequenceData(), shared);
    EXPECT_NE (other->getResampler (0)->getSequenceData(), nullptr);
    EXPECT_EQ (valve->getResampler (0)->getSequenceData(), shared);
}
