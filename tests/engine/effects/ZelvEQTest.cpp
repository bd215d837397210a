/*
 * Measures the chanter and drone equalisers, each of them the average of three high shelves
 * working side by side on the same input. Expected levels come from JUCE's shelf coefficients or
 * from a reference equaliser; since a band's gain enters the average at a third, a band at g among
 * flat ones tends to (g + 2) / 3 above its shelf. The last two tests compare whole renders
 * instead: the pair against each equaliser alone, and the vector forms against each other.
 */
#include "BothForms.h"
#include "EffectChain.h"
#include "ReferenceEffects.h"

#include <gtest/gtest.h>

#include <complex>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
constexpr double rate = 48000.0;

// The response of the average of the three shelves, from JUCE's own coefficients.
double expectedGain (double frequency, const std::array<double, 3>& shelfFrequencies, const std::array<double, 3>& q,
                     const std::array<double, 3>& gains)
{
    // z stands for a delay of one sample, e to the minus j omega, hence the minus sign.
    const auto z = std::polar (1.0, -2.0 * M_PI * frequency / rate);
    std::complex<double> sum = 0.0;
    for (size_t b = 0; b < 3; ++b)
    {
        const auto shelf = juce::IIRCoefficients::makeHighShelf (rate, shelfFrequencies[b], q[b], (float) gains[b]);
        // JUCE stores b0, b1, b2, a1, a2, already divided by a0, which is why the denominator
        // below begins with 1.0.
        const float* c = shelf.coefficients;
        // The complex responses are added before the magnitude is taken, because the bands differ
        // in phase around their shelves and an average of magnitudes would come out too high.
        sum += ((double) c[0] + (double) c[1] * z + (double) c[2] * z * z) / (1.0 + (double) c[3] * z + (double) c[4] * z * z);
    }
    return std::abs (sum) / 3.0;
}

struct EqFixture : ::testing::Test
{
    // Only the chanter equaliser is switched on here; a test that listens to the drone one has to
    // switch it on itself.
    EqFixture()
    {
        chain.prepare (rate, 512);
        chain.setOn (EQ_CHT_ON, true);
    }

    double measure (double frequency) { return measuredGain (EffectChain::processOf (*chain.chanterEq), frequency, rate); }

    EffectChain chain;
    const char* const bandIds[3] { EQ_CHT_BASS, EQ_CHT_MID, EQ_CHT_TREB };
};
}

TEST_F (EqFixture, FlatBandsLeaveTheSignalAsItWas)
{
    auto signal = stereoNoise (4096, 0.5f, 51);
    const auto in = signal;
    runBlocks (EffectChain::processOf (*chain.chanterEq), signal, 512);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (signal.left[i], in.left[i], 1.0e-5f);
}

TEST_F (EqFixture, EachBandActsAboveItsShelfAtAThirdOfItsWeight)
{
    // Below every shelf nothing changes; far above a band's shelf the average holds its gain and
    // two flat bands; at the shelf frequency itself the filters' own response.
    const std::array<double, 3> shelves { 500.0, 2067.0, 4944.0 }, q { 0.5, 0.4134, 0.4944 };
    for (int band = 0; band < 3; ++band)
        for (const double gain : { 0.1, 0.5, 2.0 })
        {
            // Each pass sets all three bands, so the gain of the previous band does not carry
            // over.
            for (int b = 0; b < 3; ++b)
                chain.set (bandIds[b], b == band ? gain : 1.0);
            std::array<double, 3> gains { 1.0, 1.0, 1.0 };
            gains[(size_t) band] = gain;
            const auto what = juce::String ("band ") + juce::String (band) + " at " + juce::String (gain);

            EXPECT_NEAR (toDb (measure (40.0)), 0.0, 0.5) << what;
            // For a gain of 0.1 this is 2.1 / 3 = 0.7, about -3.1 dB; for 2.0 it is 4 / 3, about
            // +2.5 dB.
            EXPECT_NEAR (toDb (measure (20000.0)), toDb ((gain + 2.0) / 3.0), 0.5) << what;
            EXPECT_NEAR (toDb (measure (shelves[(size_t) band])),
                         toDb (expectedGain (shelves[(size_t) band], shelves, q, gains)), 0.5) << what;
        }
}

TEST_F (EqFixture, BassAtTwoGivesFourThirdsAboveTheTrebleShelf)
{
    chain.set (EQ_CHT_BASS, 2.0);
    EXPECT_NEAR (measure (100.0), 1.0, 0.06);
    EXPECT_NEAR (measure (18000.0), 4.0 / 3.0, 0.06);
}

TEST_F (EqFixture, TheTrebleShelfStaysBelowHalfTheSampleRate)
{
    // Half of 8000 Hz is 4000, below the treble shelf's 4944, so the shelf moves to 0.99 of that
    // half, 3960. The middle shelf at 2067 fits and stays.
    chain.chanterEq->setSampleRate (8000.0);
    EXPECT_NEAR (chain.chanterEq->getEffectiveFrequency (2), 3960.0, 1.0e-9);
    EXPECT_DOUBLE_EQ (chain.chanterEq->getEffectiveFrequency (1), 2067.0);
    EXPECT_NEAR (chain.droneEq->getBandFrequency (2), 6168.0, 1.0e-9);

    chain.set (EQ_CHT_TREB, 2.0);
    auto signal = stereoNoise (8000, 0.5f, 52);
    runBlocks (EffectChain::processOf (*chain.chanterEq), signal, 512);
    EXPECT_TRUE (allClean (signal));
}

TEST_F (EqFixture, BlocksLongerThanAnnouncedAreFilteredWhole)
{
    chain.set (EQ_CHT_TREB, 0.3);
    // The announced size drops from the 512 of prepare to 64, so the 3000 frames given as one
    // block lie far beyond it.
    chain.droneEq->setBlockSize (64);
    chain.setOn (EQ_DRO_ON, true);
    chain.set (EQ_DRO_TREB, 0.3);

    EffectChain reference;
    reference.prepare (rate, 512);
    reference.setOn (EQ_DRO_ON, true);
    reference.set (EQ_DRO_TREB, 0.3);

    EXPECT_TRUE (EffectChain::longBlockSoundsAsShortOnes (*chain.droneEq, *reference.droneEq, 3000, 100));
}

TEST_F (EqFixture, ReadingAnElementRetunesTheBandsAtOnce)
{
    juce::XmlElement element ("EQ_CHANTER");
    element.setAttribute ("ACTIVE", 1);
    element.setAttribute ("Gain2", 0.1);
    // Off first, so that the flag found on afterwards must have come from the element.
    chain.setOn (EQ_CHT_ON, false);
    chain.chanterEq->readXml (element, 3);
    EXPECT_TRUE (chain.flag (EQ_CHT_ON).getBoolValue());
    // No parameter is set after the read: one band at 0.1 and two flat ones give 2.1 / 3 only if
    // the read itself retuned the filters.
    EXPECT_NEAR (toDb (measure (20000.0)), toDb (2.1 / 3.0), 0.5);
}

TEST (ZelvEQ, SoundsAsItsThreeShelvesFilteredOneByOne)
{
    struct Case { double rate; bool chanter; std::vector<float> gains; std::vector<int> blocks; };
    // The blocks include single samples and 2048, above the 512 prepared for; at 8000 Hz the
    // treble shelf is the lowered one.
    for (const auto& c : { Case { 48000.0, true, { 1.5f, 0.4f, 1.9f }, { 512 } },
                           Case { 48000.0, false, { 0.2f, 1.1f, 1.7f }, { 64, 1, 333, 2048 } },
                           Case { 8000.0, true, { 1.0f, 2.0f, 0.1f }, { 100 } } })
    {
        EffectChain chain;
        chain.prepare (c.rate, 512);
        auto& eq = c.chanter ? *chain.chanterEq : *chain.droneEq;
        const char* const ids[] { c.chanter ? EQ_CHT_BASS : EQ_DRO_BASS, c.chanter ? EQ_CHT_MID : EQ_DRO_MID,
                                  c.chanter ? EQ_CHT_TREB : EQ_DRO_TREB };
        for (size_t b = 0; b < 3; ++b)
            chain.set (ids[b], c.gains[b]);
        chain.setOn (c.chanter ? EQ_CHT_ON : EQ_DRO_ON, true);
        reference::Equaliser expectedEq (c.rate, c.chanter, c.gains);

        auto ours = burstThenSilence (c.rate, 1.0, 1.5, 53);
        auto expected = ours;
        runVaryingBlocks (EffectChain::processOf (eq), ours, c.blocks);
        runVaryingBlocks ([&] (float* l, float* r, int n) { expectedEq.process (l, r, n); }, expected, c.blocks);
        EXPECT_LT (reference::residualDb (ours, expected), -90.0) << c.rate << " Hz";
    }
}

TEST (ZelvEQ, APairSoundsAsEachAloneInEitherVectorForm)
{
    // The chanter and drone equalisers one after the other, or as a pair, in blocks of 64: the
    // chanter's output followed by the drone's. On the way the drone one is switched off and on
    // (its fade runs) and the chanter treble moves (its coefficients glide).
    const auto render = [] (bool pair)
    {
        constexpr int block = 64, blocks = 60;
        EffectChain chain;
        chain.prepare (rate, block);
        chain.set (EQ_CHT_TREB, 1.6);
        chain.set (EQ_DRO_BASS, 0.4);
        chain.setOn (EQ_CHT_ON, true);
        chain.setOn (EQ_DRO_ON, true);

        auto chanter = stereoNoise (block * blocks, 0.5f, 71), drone = stereoNoise (block * blocks, 0.5f, 72);
        for (int b = 0; b < blocks; ++b)
        {
            // Block 10 switches off and block 20 on again, so 640 samples, about 13 ms, lie
            // between.
            if (b == 10 || b == 20)
                chain.setOn (EQ_DRO_ON, b == 20);
            if (b == 30)
                chain.set (EQ_CHT_TREB, 0.3);
            const auto at = (size_t) (b * block);
            if (pair)
                ZelvEQ::processPair (*chain.chanterEq, chanter.left.data() + at, chanter.right.data() + at, *chain.droneEq,
                                     drone.left.data() + at, drone.right.data() + at, block);
            else
            {
                chain.chanterEq->process (chanter.left.data() + at, chanter.right.data() + at, block);
                chain.droneEq->process (drone.left.data() + at, drone.right.data() + at, block);
            }
        }
        // Appending the drone's output lets one Stereo carry both equalisers into the comparisons.
        chanter.left.insert (chanter.left.end(), drone.left.begin(), drone.left.end());
        chanter.right.insert (chanter.right.end(), drone.right.begin(), drone.right.end());
        return chanter;
    };

    const auto alone = render (false), paired = render (true);
    EXPECT_TRUE (bitIdentical (paired.left, alone.left) && bitIdentical (paired.right, alone.right))
        << "residual " << reference::residualDb (paired, alone) << " dB";
    // Every call of render builds its own chain, so no filter state passes from one run to the
    // next.
    expectBothFormsAlike ([&] { return render (true); }, "the pair");
    expectBothFormsAlike ([&] { return render (false); }, "each alone");
}

TEST (ZelvEQ, BothFormsAgreeInBlocksOfLengthsThatAreNoMultipleOfFour)
{
    // The wide forms (AVX2, and AVX-512 for the pair) run four frames at a time, and a block's last
    // one to three frames alone; the blocks go in turn through the pair and through each equaliser alone.
    expectBothFormsAlike (
        []
        {
            EffectChain chain;
            chain.prepare (rate, 512);
            chain.set (EQ_CHT_TREB, 1.6);
            chain.set (EQ_DRO_BASS, 0.4);
            chain.setOn (EQ_CHT_ON, true);
            chain.setOn (EQ_DRO_ON, true);
            auto chanter = stereoNoise (4096, 0.5f, 73), drone = stereoNoise (4096, 0.5f, 74);
            int block = 0;
            // The lengths leave 1, 3, 1, 2 and 3 frames over when divided by four. There are five
            // of them against two routes, so a length that goes through the pair in one round goes
            // through the single calls in the next.
            runVaryingBlocks (
                [&] (float* left, float* right, int n)
                {
                    // The callback gets pointers into chanter, so the distance from its start
                    // finds the same stretch of drone; both signals must be equally long.
                    const auto at = left - chanter.left.data();
                    float* const droneLeft = drone.left.data() + at;
                    float* const droneRight = drone.right.data() + at;
                    if (block++ % 2 == 0)
                        ZelvEQ::processPair (*chain.chanterEq, left, right, *chain.droneEq, droneLeft, droneRight, n);
                    else
                    {
                        chain.chanterEq->process (left, right, n);
                        chain.droneEq->process (droneLeft, droneRight, n);
                    }
                },
                chanter, { 61, 7, 1, 66, 3 });
            chanter.left.insert (chanter.left.end(), drone.left.begin(), drone.left.end());
            chanter.right.insert (chanter.right.end(), drone.right.begin(), drone.right.end());
            return chanter;
        },
        "the pair and each alone");
}
