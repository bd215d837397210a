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
constexpr int blockSize = 512;
constexpr double rate = 44100.0; // 86.13 blocks a second: no interval ends on a block boundary

class EffectSourceTest : public ::testing::Test
{
protected:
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

        for (int block = 1; (int) found.size() < starts && block < 100000; ++block)
        {
            const float before = valve->getElapsed();
            valve->render (buffer, blockSize);

            if (valve->getElapsed() < before)
                found.push_back (block);
        }

        return found;
    }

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
    ASSERT_EQ (starts.size(), 9u);

    std::vector<int> gaps { starts[0] };

    for (size_t i = 1; i < starts.size(); ++i)
        gaps.push_back (starts[i] - starts[i - 1]);

    EXPECT_THAT (gaps, ElementsAre (431, 259, 259, 259, 345, 345, 517, 345, 431));
}

TEST_F (EffectSourceTest, TimeStandsStillWhileNothingSoundsAndAStartedNoisePlaysOn)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int block = 0; block < 1000; ++block)
        valve->render (buffer, blockSize);

    EXPECT_EQ (valve->getElapsed(), 0.0f) << "neither chanter nor drones sound";

    chanter->startVoice (true);
    ASSERT_EQ (blocksOfStarts (1), std::vector<int> { 431 });

    // The chanter falls silent; the noise already started plays to its end.
    chanter->stopAllNotes();
    chanter->renderRow (buffer, 0, blockSize, 0);
    ASSERT_FALSE (chanter->isSounding());

    valve->render (buffer, blockSize);
    EXPECT_GT (buffer.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_TRUE (valve->getNote (0)->isPlaying());
    EXPECT_EQ (valve->getElapsed(), 0.0f);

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

    for (int block = 0; block < 600; ++block)
        valve->render (buffer, blockSize);

    EXPECT_EQ (valve->getElapsed(), 0.0f);
    EXPECT_FALSE (valve->getNote (0)->isPlaying());
}

TEST_F (EffectSourceTest, LevelFollowsTheVolumeHoweverItWasSet)
{
    auto& volume = bed.get<ZelvDoubleParameter> ("VALVE_VOLUME");
    volume.setDoubleValue (0.5, false, false);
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
    valve->render (buffer, blockSize);
    EXPECT_FLOAT_EQ (valve->getNote (0)->getGain(), 0.25f);

    // At its default of 0 the noise is silent, not at the sample's own level.
    auto fresh = makeValve();
    volume.setDoubleValue (0.0, true, false);
    fresh->noteOn (1, 0);
    fresh->render (buffer, blockSize);
    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST_F (EffectSourceTest, AFreshValveStartsTheSequenceAgain)
{
    chanter->startVoice (true);
    blocksOfStarts (2);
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

    for (int block = 0; noises.size() < 2 && block < 2000; ++block)
    {
        const float before = valve->getElapsed();
        valve->render (buffer, blockSize);

        if (valve->getElapsed() >= before)
            continue;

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
    EXPECT_EQ (noises[0], noises[1]);
}
