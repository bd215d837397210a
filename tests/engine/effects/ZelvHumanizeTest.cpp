/*
 * Checks an effect that leaves the audio alone and publishes a pitch factor and a volume factor
 * which wander slowly around 1. The fixture feeds it silent blocks, since the drift follows
 * running time and not the samples, and reads the result from the chain's shared engineFactors.
 * Time adds up from block to block and restarts when the effect is switched on, so what a test
 * sees depends on the blocks run since then.
 */
#include "EffectChain.h"

#include <gtest/gtest.h>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
constexpr double rate = 48000.0;

struct HumanizeFixture : ::testing::Test
{
    HumanizeFixture() { chain.prepare (rate, 512); }

    void run (int blocks, int blockSize = 512)
    {
        Stereo block ((size_t) blockSize);
        for (int i = 0; i < blocks; ++i)
            chain.humanize->process (block.left.data(), block.right.data(), blockSize);
    }

    void switchOn (double tone, double volume, double speed)
    {
        chain.set (HUMANIZE_TONE, tone);
        chain.set (HUMANIZE_VOLUME, volume);
        chain.set (HUMANIZE_RATE, speed);
        chain.setOn (HUMANIZE_ON, true);
    }

    bool engineAtUnity() const
    {
        // Compares without a tolerance: an effect that is off, or whose sines are all zero, has to
        // leave exactly 1 in both factors.
        return chain.engineFactors.pitch.load() == 1.0 && chain.engineFactors.volume.load() == 1.0f;
    }

    EffectChain chain;
};
}

TEST_F (HumanizeFixture, TheDriftsStayWithinTheirBoundsAndUseThem)
{
    switchOn (100, 100, 100);
    // The lows start above and the highs below what the drift usually reaches, so the first blocks
    // replace them.
    double lowPitch = 2, highPitch = 0, lowVolume = 2, highVolume = 0;
    // 5640 blocks of 512 samples at 48 kHz last about 60.2 s. The slowest sine turns at 0.34 rad/s
    // at rate 100, a period of 18.5 s, so the run covers more than three of its periods.
    for (int block = 0; block < 60 * 94; ++block)  // a minute
    {
        run (1);
        const double pitch = chain.engineFactors.pitch.load();
        const double volume = chain.engineFactors.volume.load();
        ASSERT_EQ (pitch, chain.humanize->getPitchFactor());
        ASSERT_EQ (volume, chain.humanize->getVolumeFactor());
        lowPitch = std::min (lowPitch, pitch);
        highPitch = std::max (highPitch, pitch);
        lowVolume = std::min (lowVolume, volume);
        highVolume = std::max (highVolume, volume);
    }
    // At most 1 % of pitch and the whole gain either way; the three sines come near that.
    EXPECT_GE (lowPitch, 0.99);
    EXPECT_LE (highPitch, 1.01);
    EXPECT_GE (lowVolume, 0.0);
    EXPECT_LE (highVolume, 2.0);
    EXPECT_LT (lowPitch, 0.995);
    EXPECT_GT (highPitch, 1.005);
    EXPECT_LT (lowVolume, 0.5);
    EXPECT_GT (highVolume, 1.5);
}

TEST_F (HumanizeFixture, TheDriftFollowsItsThreeSinesThroughLongRunsAndChanges)
{
    // The factors as the three sines of the running time give them, through ten minutes of short
    // blocks, a change of rate, a change of block length and a restart.
    const auto expectedPitch = [this] (double tone, double speed)
    {
        // Read after the block has run, so the effect has to derive its factors from the time at
        // the block's end.
        const double t = chain.humanize->getTime();
        const double s = std::sin (2.0 * t * speed / 100.0) + std::sin (13.0 * t * speed / 1000.0)
                         + std::sin (34.0 * t * speed / 10000.0);
        // Three sines add up to at most 3, so a tone of 100 gives 3 * 100 / 30000 = 0.01, the 1 %
        // limit.
        return s * tone / 30000.0 + 1.0;
    };

    struct Stretch
    {
        double speed;
        int blockSize, blocks;
        bool restart;
    };
    switchOn (100, 100, 100);
    double worst = 0.0;
    for (const auto& stretch : { Stretch { 100, 64, 150000, false }, Stretch { 37, 64, 100000, false },
                                 Stretch { 37, 333, 20000, false }, Stretch { 80, 64, 200000, true } })
    {
        // A new rate does not restart the time. The sines take time times rate, so their phase
        // jumps here and the expected value jumps with it.
        chain.set (HUMANIZE_RATE, stretch.speed);
        if (stretch.restart)
        {
            chain.setOn (HUMANIZE_ON, false);
            chain.setOn (HUMANIZE_ON, true);
        }
        for (int block = 0; block < stretch.blocks; ++block)
        {
            run (1, stretch.blockSize);
            worst = std::max (worst, std::abs (chain.humanize->getPitchFactor() - expectedPitch (100, stretch.speed)));
        }
    }
    EXPECT_LT (worst, 1.0e-12);
}

TEST_F (HumanizeFixture, ZeroRateHoldsBothFactorsAtOne)
{
    // Depths are at their full value, but a rate of 0 makes the argument of each sine 0, so the
    // sum is exactly 0.
    switchOn (100, 100, 0);
    run (500);
    EXPECT_TRUE (engineAtUnity());
}

TEST_F (HumanizeFixture, TimeAdvancesByTheBlocksDurationAndRestartsWhenSwitchedOn)
{
    switchOn (10, 10, 10);
    // 100 blocks of 480 samples are 48000 samples, one second. After the restart a single block
    // must give 0.01 s and not 1.01 s.
    run (100, 480);
    EXPECT_NEAR (chain.humanize->getTime(), 1.0, 1.0e-6);
    chain.setOn (HUMANIZE_ON, false);
    chain.setOn (HUMANIZE_ON, true);
    run (1, 480);
    EXPECT_NEAR (chain.humanize->getTime(), 0.01, 1.0e-9);
}

TEST_F (HumanizeFixture, TheBuffersAreNotTouched)
{
    switchOn (50, 50, 50);
    auto signal = stereoNoise (4096, 0.5f, 121);
    const auto in = signal;
    runBlocks (EffectChain::processOf (*chain.humanize), signal, 512);
    EXPECT_TRUE (bitIdentical (signal.left, in.left) && bitIdentical (signal.right, in.right));
    EXPECT_FALSE (engineAtUnity());
}

TEST_F (HumanizeFixture, EverySwitchingOffReturnsTheEngineToUnity)
{
    const auto driftAgain = [this]
    {
        switchOn (80, 80, 80);
        run (200);
        ASSERT_FALSE (engineAtUnity());
    };

    driftAgain();
    chain.setOn (HUMANIZE_ON, false);
    // No block runs between the switch and this check: the factors must return at once, as the
    // engine may read them before the effect's next block.
    EXPECT_TRUE (engineAtUnity()) << "by its button";

    driftAgain();
    chain.humanize->resetToDefaults();
    EXPECT_TRUE (engineAtUnity()) << "by a preset without it";

    driftAgain();
    juce::XmlElement element ("HUMANIZE");
    element.setAttribute ("HUMANIZEON", 0);
    chain.humanize->readXml (element, 3);
    EXPECT_TRUE (engineAtUnity()) << "by an element that has it off";

    // A block that was already running when it went off leaves nothing behind either.
    driftAgain();
    chain.flag (HUMANIZE_ON).setBoolValue (false, true, false);  // off without telling the effect
    run (1);
    EXPECT_TRUE (engineAtUnity()) << "by the next block";
}

TEST_F (HumanizeFixture, TheCustomTypeKeepsThePreviousTypesValuesAndShowsThem)
{
    chain.choose (HUMANIZE_LIST, 2);
    EXPECT_TRUE (chain.real (HUMANIZE_TONE).isHidden());
    // Type 4 writes no values of its own, so the three numbers below are those that type 2 set.
    chain.choose (HUMANIZE_LIST, 4);
    EXPECT_DOUBLE_EQ (chain.real (HUMANIZE_TONE).getDoubleValue(), 17.4);
    EXPECT_DOUBLE_EQ (chain.real (HUMANIZE_VOLUME).getDoubleValue(), 36.8);
    EXPECT_DOUBLE_EQ (chain.real (HUMANIZE_RATE).getDoubleValue(), 35.4);
    for (const char* id : { HUMANIZE_TONE, HUMANIZE_VOLUME, HUMANIZE_RATE })
        EXPECT_FALSE (chain.real (id).isHidden()) << id;
}
