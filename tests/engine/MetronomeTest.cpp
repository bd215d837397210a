#include "engine/Metronome.h"

#include "engine/ZelvLibraryPackage.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringEnumParameter.h"

#include "MessagePump.h"
#include "VoiceFixtures.h"

#include "BinaryData.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 44100.0;

class MetronomeTest : public ::testing::Test
{
protected:
    MetronomeTest() : clickPackage (BinaryData::metronome_package_zip, BinaryData::metronome_package_zipSize)
    {
        metronome = std::make_unique<Metronome> (bed.globals(), &clickPackage, nullptr);
        metronome->prepareToPlay (blockSize, rate);
    }

    template <typename ParameterType>
    ParameterType& setting (const char* id) { return bed.get<ParameterType> (id); }

    struct Tick
    {
        int block;
        float gain;
        int beat;

        bool operator== (const Tick& other) const
        {
            return block == other.block && std::abs (gain - other.gain) < 1e-6f && beat == other.beat;
        }
    };

    // The blocks (from 0) in which a tick fell, with the click's gain and the published beat.
    std::vector<Tick> run (int blocks)
    {
        std::vector<Tick> ticks;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < blocks; ++block)
        {
            const double due = metronome->getNextTick();
            metronome->render (buffer, blockSize);

            if (metronome->getNextTick() != due)
                ticks.push_back ({ block, metronome->getNote (0)->getGain(),
                                   (int) setting<ZelvDoubleParameter> ("METRONOME_BEAT").getDoubleValue() });
        }

        return ticks;
    }

    zelvtest::VoiceTestBed bed;
    ZelvLibraryPackage clickPackage;
    std::unique_ptr<Metronome> metronome;
};

TEST_F (MetronomeTest, ReadsTheEmbeddedClick)
{
    ASSERT_EQ (metronome->getNumNotes (0), 1);
    EXPECT_EQ (metronome->getNote (0)->getSampleName(), "click");
    EXPECT_EQ (metronome->getNote (0)->getInstrumentName(), "METRONOME");
    EXPECT_FALSE (metronome->getNote (0)->isLooping());
    EXPECT_EQ (metronome->getBeatsPerMeasure(), 4);
    EXPECT_EQ (metronome->getSyncFactor(), 1.0);
}

TEST_F (MetronomeTest, FourFourAtOneHundredTwentyAccentsTheFirstBeat)
{
    setting<ZelvDoubleParameter> ("METRONOME_TEMPO").setDoubleValue (120.0, false, false);
    setting<ZelvDoubleParameter> ("METRONOME_VOLUME").setDoubleValue (2.0, false, false);
    setting<ZelvBoolParameter> ("METRONOME_ON").setBoolValue (true, false, false);
    EXPECT_EQ (setting<ZelvDoubleParameter> ("METRONOME_BEAT").getDoubleValue(), 0.0);

    // Due at 0, 0.5, 1.0, 1.5 s: each in the block whose end first reaches it (86.13 blocks a second).
    EXPECT_THAT (run (172), ElementsAre (Tick { 0, 2.0f, 1 }, Tick { 43, 0.4f, 2 }, Tick { 86, 0.4f, 3 },
                                         Tick { 129, 0.4f, 0 }));
}

TEST_F (MetronomeTest, ClickSoundsFromTheStartOfTheBlockOfItsTick)
{
    setting<ZelvDoubleParameter> ("METRONOME_TEMPO").setDoubleValue (120.0, false, false);
    setting<ZelvBoolParameter> ("METRONOME_ON").setBoolValue (true, false, false);

    juce::AudioBuffer<float> buffer (2, blockSize), first (2, blockSize);
    std::vector<float> levels;

    for (int block = 0; block < 44; ++block)
    {
        metronome->render (buffer, blockSize);
        levels.push_back (buffer.getMagnitude (0, 0, 64));

        if (block == 0)
            first.makeCopyOf (buffer);
    }

    EXPECT_GT (levels[0], 0.0f);
    EXPECT_EQ (levels[42], 0.0f) << "the click of 80 ms is over";

    // The second click is the first one again from its beginning, at the weaker beat's gain.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), 0.2f * first.getSample (0, i), 1e-6f) << i;
}

TEST_F (MetronomeTest, SixEightAccentsItsBeatsOneThreeAndFive)
{
    setting<ZelvStringEnumParameter> ("METRONOME_MEASURE").setSelectedValue (5, false);
    EXPECT_EQ (metronome->getBeatUnit(), 8);
    setting<ZelvDoubleParameter> ("METRONOME_TEMPO").setDoubleValue (120.0, false, false);
    setting<ZelvBoolParameter> ("METRONOME_ON").setBoolValue (true, false, false);

    std::vector<float> gains;
    std::vector<int> beats;

    for (const auto& tick : run (300))
    {
        gains.push_back (tick.gain);
        beats.push_back (tick.beat);
    }

    ASSERT_EQ (gains.size(), 7u);
    EXPECT_THAT (gains, ElementsAreArray ({ 1.0f, 0.2f, 0.5f, 0.2f, 0.5f, 0.2f, 1.0f }));
    EXPECT_THAT (beats, ElementsAre (1, 2, 3, 4, 5, 0, 1));
}

TEST_F (MetronomeTest, ClickMeasureLightsTheBeatForHalfABeat)
{
    setting<ZelvStringEnumParameter> ("METRONOME_MEASURE").setSelectedValue (1, false);
    setting<ZelvBoolParameter> ("METRONOME_ON").setBoolValue (true, false, false);

    // At 60 bpm a tick every half second: a click and BEAT 1, then no click and BEAT 16.
    const auto ticks = run (150);
    ASSERT_EQ (ticks.size(), 4u);
    EXPECT_THAT (std::vector<int> ({ ticks[0].beat, ticks[1].beat, ticks[2].beat, ticks[3].beat }), ElementsAre (1, 16, 1, 16));
    EXPECT_THAT (std::vector<int> ({ ticks[0].block, ticks[1].block, ticks[2].block, ticks[3].block }), ElementsAre (0, 43, 86, 129));
}

TEST_F (MetronomeTest, SwitchingOnRestartsTheTimeAndOffRestsTheBeat)
{
    auto& on = setting<ZelvBoolParameter> ("METRONOME_ON");
    auto& beat = setting<ZelvDoubleParameter> ("METRONOME_BEAT");
    on.setBoolValue (true, false, false);
    run (100);

    on.setBoolValue (false, false, false);
    EXPECT_EQ (beat.getDoubleValue(), 16.0);
    EXPECT_TRUE (run (10).empty());

    on.setBoolValue (true, false, false);
    EXPECT_EQ (beat.getDoubleValue(), 0.0);
    EXPECT_EQ (metronome->getElapsed(), 0.0);
    EXPECT_EQ (run (1).size(), 1u) << "the first tick falls in the next block";
}

TEST_F (MetronomeTest, VolumeChangeWhileAClickSounds)
{
    auto& volume = setting<ZelvDoubleParameter> ("METRONOME_VOLUME");
    setting<ZelvBoolParameter> ("METRONOME_ON").setBoolValue (true, false, false);
    run (1);

    volume.setDoubleValue (4.0, false, false);
    EXPECT_FLOAT_EQ (metronome->getNote (0)->getGain(), volume.getValue());
}

TEST_F (MetronomeTest, TempoFollowsThePlayerTempoThroughTheSyncFactor)
{
    auto& tempo = setting<ZelvDoubleParameter> ("METRONOME_TEMPO");
    auto& player = setting<ZelvDoubleParameter> ("PLAYER_TEMPO");
    auto& sync = setting<ZelvStringEnumParameter> ("METRONOME_SYNC");

    player.setDoubleValue (90.0, true, false);
    sync.setSelectedValue (3, false); // "X 2"
    EXPECT_EQ (metronome->getSyncFactor(), 2.0);
    EXPECT_EQ (tempo.getDoubleValue(), 180.0);

    tempo.setDoubleValue (100.0, false, false);
    EXPECT_EQ (player.getDoubleValue(), 50.0);

    player.setDoubleValue (200.0, false, false);
    zelvtest::pumpMessages (20);
    EXPECT_EQ (tempo.getDoubleValue(), 360.0) << "held at the tempo's maximum";

    sync.setSelectedValue (4, false); // "X 1/2"
    EXPECT_EQ (tempo.getDoubleValue(), 100.0);
}

TEST_F (MetronomeTest, TheStoredTempoIsKeptAtStartAndThePlayerFollowsIt)
{
    auto& tempo = setting<ZelvDoubleParameter> ("METRONOME_TEMPO");
    auto& player = setting<ZelvDoubleParameter> ("PLAYER_TEMPO");
    auto& sync = setting<ZelvStringEnumParameter> ("METRONOME_SYNC");

    for (auto [factor, stored, playerTempo] : { std::tuple { 2, 97.0, 97.0 }, std::tuple { 3, 61.0, 31.0 },
                                                std::tuple { 4, 45.0, 90.0 } })
    {
        SCOPED_TRACE (stored);
        metronome.reset();
        sync.setSelectedValue (factor, true);
        tempo.setDoubleValue (stored, true, true);  // as the preferences file gave it
        zelvtest::pumpMessages (20);

        metronome = std::make_unique<Metronome> (bed.globals(), &clickPackage, nullptr);
        zelvtest::pumpMessages (20);

        EXPECT_EQ (tempo.getDoubleValue(), stored);
        EXPECT_EQ (player.getDoubleValue(), playerTempo);
    }
}
}
