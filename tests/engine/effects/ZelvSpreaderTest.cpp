#include "BothForms.h"
#include "EffectChain.h"
#include "ReferenceEffects.h"

#include <gtest/gtest.h>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
constexpr double rate = 48000.0;

struct SpreaderFixture : ::testing::Test
{
    SpreaderFixture()
    {
        chain.prepare (rate, 512);
        chain.setOn (SPREAD_ON, true);
    }

    // A mono sine through the spreader: the side part (L - R) / 2 against the input, and the mono
    // part (L + R) / 2 against the input, both as RMS ratios over the second half.
    std::pair<double, double> sideAndMono (double frequency)
    {
        auto s = stereoSine (frequency, rate, (size_t) (rate / 2));
        const auto in = s.left;
        runBlocks (EffectChain::processOf (*chain.spreader), s, 512);
        std::vector<float> side (s.size()), mono (s.size());
        for (size_t i = 0; i < s.size(); ++i)
        {
            side[i] = (s.left[i] - s.right[i]) * 0.5f;
            mono[i] = (s.left[i] + s.right[i]) * 0.5f;
        }
        const size_t half = s.size() / 2;
        const double reference = rms (in.data() + half, half);
        return { rms (side.data() + half, half) / reference, rms (mono.data() + half, half) / reference };
    }

    EffectChain chain;
};
}

TEST_F (SpreaderFixture, BandLayoutCoversThreeHundredToFourThousandHertz)
{
    EXPECT_NEAR (chain.spreader->getCentreFrequency (0), 352.7, 0.1);
    EXPECT_NEAR (chain.spreader->getCentreFrequency (7), 3402.1, 0.1);
    EXPECT_NEAR (chain.spreader->getBandwidth (0), 114.7, 0.1);
    EXPECT_NEAR (chain.spreader->getBandwidth (7), 1106.4, 0.1);
    for (int band = 0; band < ZelvSpreader::numBands; ++band)
        EXPECT_NEAR (chain.spreader->getCentreFrequency (band) / chain.spreader->getBandwidth (band) * 0.5, 1.5375, 1.0e-3);
}

TEST_F (SpreaderFixture, AtUnityVolumeTheOutputIsTheInput)
{
    chain.set (SPREAD_VOLUME, 1.0);
    auto signal = stereoNoise (8192, 0.5f, 61);
    const auto in = signal;
    runBlocks (EffectChain::processOf (*chain.spreader), signal, 512);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_NEAR (signal.left[i], in.left[i], 1.0e-5f);
        ASSERT_NEAR (signal.right[i], in.right[i], 1.0e-5f);
    }
}

TEST_F (SpreaderFixture, MonoContentKeepsItsEnergyInTheMonoSum)
{
    chain.set (SPREAD_VOLUME, 1.6);
    for (const double frequency : { 100.0, 420.0, 580.0, 800.0, 1300.0, 2000.0, 3000.0, 8000.0 })
    {
        const auto [side, mono] = sideAndMono (frequency);
        EXPECT_NEAR (toDb (mono), 0.0, 0.01) << frequency << " Hz";
        EXPECT_LT (side, 1.6) << frequency << " Hz";
    }
}

TEST_F (SpreaderFixture, EveryOtherRangeMovesTowardsTheLeft)
{
    chain.set (SPREAD_VOLUME, 1.6);
    // Between the centres of bands 0 and 1, 2 and 3, 4 and 5, 6 and 7, about (g - 1) x (L + R)
    // moves from the right to the left: a side part of some 1.2 times the input.
    const double pairs[] { 414.7, 792.5, 1514.3, 2893.6 };
    double sides[4];
    for (int p = 0; p < 4; ++p)
    {
        sides[p] = sideAndMono (pairs[p]).first;
        EXPECT_GT (sides[p], 0.8) << pairs[p] << " Hz";
        EXPECT_LT (sides[p], 1.6) << pairs[p] << " Hz";
    }

    // Between the pairs the signed sum largely cancels.
    for (int p = 0; p < 3; ++p)
    {
        double least = 10.0;
        for (double f = pairs[p]; f < pairs[p + 1]; f *= 1.05)
            least = std::min (least, sideAndMono (f).first);
        EXPECT_LT (least, 0.5 * std::min (sides[p], sides[p + 1])) << "between " << pairs[p] << " and " << pairs[p + 1];
    }

    // Far below the lowest centre and far above the highest, nothing moves.
    EXPECT_LT (sideAndMono (50.0).first, 0.05);
    EXPECT_LT (sideAndMono (16000.0).first, 0.05);
}

TEST_F (SpreaderFixture, BlocksLongerThanAnnouncedAreSpreadWhole)
{
    chain.set (SPREAD_VOLUME, 1.5);
    chain.spreader->setBlockSize (32);
    EffectChain reference;
    reference.prepare (rate, 512);
    reference.setOn (SPREAD_ON, true);
    reference.set (SPREAD_VOLUME, 1.5);

    EXPECT_TRUE (EffectChain::longBlockSoundsAsShortOnes (*chain.spreader, *reference.spreader, 2000, 50));
}

TEST_F (SpreaderFixture, ResetSwitchesOffAtTheDefaultVolumeAndTheBandsFollow)
{
    chain.set (SPREAD_VOLUME, 1.0);
    chain.spreader->resetToDefaults();
    EXPECT_FALSE (chain.flag (SPREAD_ON).getBoolValue());
    EXPECT_DOUBLE_EQ (chain.real (SPREAD_VOLUME).getDoubleValue(), 1.3);
    chain.setOn (SPREAD_ON, true);
    EXPECT_GT (sideAndMono (414.7).first, 0.4);  // the bands follow the default volume
}

TEST (ZelvSpreader, SoundsAsItsSixteenShelvesFilteredOneByOne)
{
    for (const float volume : { 1.6f, 1.3f, 1.0f })
    {
        EffectChain chain;
        chain.prepare (rate, 512);
        chain.set (SPREAD_VOLUME, volume);
        chain.setOn (SPREAD_ON, true);
        reference::Spreader expectedSpreader (rate, volume);

        auto ours = burstThenSilence (rate, 1.0, 1.5, 63);
        auto expected = ours;
        runVaryingBlocks (EffectChain::processOf (*chain.spreader), ours, { 512, 64, 7 });
        runVaryingBlocks ([&] (float* l, float* r, int n) { expectedSpreader.process (l, r, n); }, expected, { 512, 64, 7 });
        EXPECT_LT (reference::residualDb (ours, expected), -90.0) << "volume " << volume;
    }
}

TEST (ZelvSpreader, TheWideFormGivesTheBaselineSamplesBitForBit)
{
    // Through a change of volume (the bands glide) and into the decay after a burst, in blocks of 64
    // and in blocks of lengths that are no multiple of four (the wide form runs four frames at a
    // time, and a block's last one to three frames alone).
    for (const auto& lengths : { std::vector<size_t> { 64 }, std::vector<size_t> { 61, 7, 1, 63, 3 } })
        expectBothFormsAlike (
            [&lengths]
            {
                EffectChain chain;
                chain.prepare (rate, 64);
                chain.set (SPREAD_VOLUME, 1.6);
                chain.setOn (SPREAD_ON, true);
                auto s = burstThenSilence (rate, 0.5, 1.0, 65);
                size_t at = 0;
                for (size_t block = 0; at < s.size(); ++block)
                {
                    if (block == 100)
                        chain.set (SPREAD_VOLUME, 1.1);
                    const auto n = std::min (lengths[block % lengths.size()], s.size() - at);
                    chain.spreader->process (s.left.data() + at, s.right.data() + at, (int) n);
                    at += n;
                }
                return s;
            },
            "spreader in blocks of " + std::to_string (lengths[0]) + " samples and on");
}
