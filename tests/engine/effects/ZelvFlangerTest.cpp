/*
 * Sends impulses and noise through the flanger of an EffectChain and checks its sweep, its
 * restart, its dry path and its preset types. The fixture gives each test a fresh chain with the
 * flanger on, mix at 100 and regen at 0, so an impulse comes back as the direct sample plus one
 * echo. The timing checks count from the start of the sweep, where the delay is zero.
 */
#include "EffectChain.h"

#include <gtest/gtest.h>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
constexpr double rate = 44100.0;

struct FlangerFixture : ::testing::Test
{
    FlangerFixture()
    {
        chain.prepare (rate, 512);
        chain.setOn (FLANGER_ON, true);
        chain.set (FLANGER_MIX, 100);
        chain.set (FLANGER_REGEN, 0);
    }

    // An impulse at `at` samples of a silent run: the output's echo besides the direct sample,
    // as its delay in samples (the centre of its two interpolated samples).
    Stereo impulseAt (size_t at)
    {
        Stereo s (at + 1000);
        s.left[at] = 1.0f;
        runBlocks (EffectChain::processOf (*chain.flanger), s, 512);
        return s;
    }

    // The slice starts one sample after the impulse, which keeps the direct sample out of the
    // centre, and 1.0 is added back: a centre of 131.3 in the slice means a delay of 132.3
    // samples.
    static double echoDelay (const Stereo& s, size_t at)
    {
        return 1.0 + centreOf (s.left.data() + at + 1, s.size() - at - 1);
    }

    EffectChain chain;
};
}

TEST_F (FlangerFixture, TheEchoSweepsFromNoDelayToTheDepth)
{
    chain.set (FLANGER_DELAY, 3.0);
    chain.set (FLANGER_FREQ, 1.0);

    // At the start of the sweep the echo falls on the sample itself: twice the impulse.
    const auto atStart = impulseAt (0);
    EXPECT_NEAR (atStart.left[0], 2.0f, 1.0e-4f);

    // Half a period later it lies 3 ms (132.3 samples) behind.
    chain.flanger->clearLine();
    // Half a period is 22050 samples at 1 Hz, counted from the first sample of this run, so the
    // sweep has to be at its start again after the 1000 samples of the earlier run.
    const auto atHalf = impulseAt ((size_t) (0.5 * rate));
    EXPECT_NEAR (atHalf.left[(size_t) (0.5 * rate)], 1.0f, 1.0e-6f);
    EXPECT_NEAR (echoDelay (atHalf, (size_t) (0.5 * rate)), 132.3, 0.5);
}

TEST_F (FlangerFixture, SwitchingOnRestartsTheSweepFromAnEmptyLine)
{
    chain.set (FLANGER_DELAY, 3.0);
    chain.set (FLANGER_FREQ, 1.0);
    // Half a second at 1 Hz takes the sweep to its far end and puts noise in the line. Without the
    // restart the echo would miss sample 0, or old noise would sound after it.
    auto sound = stereoNoise ((size_t) (0.5 * rate), 0.5f, 101);
    runBlocks (EffectChain::processOf (*chain.flanger), sound, 512);

    chain.setOn (FLANGER_ON, false);
    chain.setOn (FLANGER_ON, true);
    const auto s = impulseAt (0);
    EXPECT_NEAR (s.left[0], 2.0f, 1.0e-4f);
    EXPECT_NEAR (peak (s.left.data() + 1, s.size() - 1), 0.0, 1.0e-6);
}

TEST_F (FlangerFixture, NoMixLeavesTheSignalUnchanged)
{
    chain.set (FLANGER_MIX, 0);
    chain.set (FLANGER_REGEN, 100);
    auto signal = stereoNoise (20000, 0.5f, 102);
    const auto in = signal;
    runBlocks (EffectChain::processOf (*chain.flanger), signal, 512);
    EXPECT_TRUE (bitIdentical (signal.left, in.left) && bitIdentical (signal.right, in.right));
}

TEST_F (FlangerFixture, TypesFixTheSweepAndTheirMixWinsOverTheElements)
{
    chain.choose (FLANGER_LIST, 3);
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_DELAY).getDoubleValue(), 1.96);
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_FREQ).getDoubleValue(), 0.25);
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_REGEN).getDoubleValue(), 63.3);
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_MIX).getDoubleValue(), 33.3);
    EXPECT_TRUE (chain.real (FLANGER_DELAY).isHidden());
    EXPECT_FALSE (chain.real (FLANGER_MIX).isHidden());

    juce::XmlElement element ("FLANGER");
    element.setAttribute ("TYPE", 2);
    element.setAttribute ("MIX", 10.0);
    element.setAttribute ("TIME", 2.9);
    chain.flanger->readXml (element, 3);
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_MIX).getDoubleValue(), 50.0);
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_DELAY).getDoubleValue(), 0.42);

    // Type 4 sets no delay of its own: the parameter is shown again and keeps the 0.42 that type 2
    // left.
    chain.choose (FLANGER_LIST, 4);
    EXPECT_FALSE (chain.real (FLANGER_DELAY).isHidden());
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_DELAY).getDoubleValue(), 0.42);
}
