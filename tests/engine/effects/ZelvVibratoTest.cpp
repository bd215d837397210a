/*
 * Runs test signals through the vibrato of an effect chain and checks the result by measured
 * pitch, by exact sample comparison and by parameter values. The sweep tests set shape, rate and
 * depth, process one second of a 1 kHz sine in place, then measure short windows where the slope
 * of the delay is known. A delay growing by d seconds per second lowers the pitch by the factor 1
 * - d, which is where the expected frequencies come from.
 */
#include "EffectChain.h"

#include <gtest/gtest.h>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
constexpr double rate = 48000.0;

// The window spans twice halfWidth; centre must be at least halfWidth and the signal must reach
// centre + halfWidth.
double frequencyAround (const std::vector<float>& x, size_t centre, size_t halfWidth)
{
    return sineFrequency (x, centre - halfWidth, centre + halfWidth, rate);
}

struct VibratoFixture : ::testing::Test
{
    VibratoFixture()
    {
        chain.prepare (rate, 512);
        chain.setOn (VIBRATO_ON, true);
        // The pitch figures below assume a single delayed copy, without regeneration.
        chain.set (VIBRATO_REGEN, 0);
    }

    EffectChain chain;
};
}

TEST_F (VibratoFixture, TheSineSweepSwingsThePitchAtItsRateByPiTimesRateTimesDepth)
{
    chain.choose (VIBRATO_SHAPE, 1);
    chain.set (VIBRATO_FREQ, 2.0);
    chain.set (VIBRATO_DELAY, 3.0);
    auto s = stereoSine (1000.0, rate, (size_t) rate);
    runBlocks (EffectChain::processOf (*chain.vibrato), s, 512);

    // The delay 0.0015 (1 - cos (4 pi t)) changes fastest at t = 0.125 s (growing: the pitch drops)
    // and at 0.375 s (shrinking: it rises), by pi x 2 Hz x 3 ms = 1.885 %; the swing repeats every 0.5 s.
    const auto at = [] (double seconds) { return (size_t) (seconds * rate); };
    // 4 ms either side is 192 samples, so eight periods of the sine in all. That is short against
    // the 0.5 s sweep: at the window's edge the pitch has moved only about 0.02 Hz from its
    // extreme, well inside the tolerance.
    const size_t window = at (0.004);
    EXPECT_NEAR (frequencyAround (s.left, at (0.125), window), 981.15, 1.0);
    EXPECT_NEAR (frequencyAround (s.left, at (0.375), window), 1018.85, 1.0);
    EXPECT_NEAR (frequencyAround (s.left, at (0.625), window), 981.15, 1.0);
    EXPECT_NEAR (frequencyAround (s.left, at (0.875), window), 1018.85, 1.0);
    // Where the delay turns, the pitch is the input's.
    EXPECT_NEAR (frequencyAround (s.left, at (0.25), window), 1000.0, 1.5);
}

TEST_F (VibratoFixture, TheTriangleHoldsOneBentPitchForHalfAPeriod)
{
    chain.choose (VIBRATO_SHAPE, 2);
    chain.set (VIBRATO_FREQ, 1.0);
    chain.set (VIBRATO_DELAY, 2.0);
    // One second is one whole period at 1 Hz. The 40 ms half windows stay clear of the turn at 0.5
    // s: the last falling one ends at 0.44 s and the first rising one starts at 0.56 s.
    auto s = stereoSine (1000.0, rate, (size_t) rate);
    runBlocks (EffectChain::processOf (*chain.vibrato), s, 512);

    // The delay grows by 2 ms in 0.5 s and shrinks as fast: the pitch is 0.4 % low, then as much high.
    for (const double seconds : { 0.1, 0.25, 0.4 })
        EXPECT_NEAR (frequencyAround (s.left, (size_t) (seconds * rate), (size_t) (0.04 * rate)), 996.0, 0.1);
    for (const double seconds : { 0.6, 0.75, 0.9 })
        EXPECT_NEAR (frequencyAround (s.left, (size_t) (seconds * rate), (size_t) (0.04 * rate)), 1004.0, 0.1);
}

TEST_F (VibratoFixture, NoDepthOrNoRatePassesTheBlockAndWritesNothing)
{
    for (const auto& [depth, frequency] : { std::pair { 0.0, 5.0 }, std::pair { 2.0, 0.0 } })
    {
        // Each case gets its own chain, so the check for an empty line cannot be upset by the
        // other case.
        EffectChain fresh;
        fresh.prepare (rate, 512);
        fresh.setOn (VIBRATO_ON, true);
        fresh.set (VIBRATO_DELAY, depth);
        fresh.set (VIBRATO_FREQ, frequency);
        auto signal = stereoNoise (4800, 0.5f, 111);
        // Processing overwrites the signal, so the comparison needs this copy.
        const auto in = signal;
        runBlocks (EffectChain::processOf (*fresh.vibrato), signal, 512);
        EXPECT_TRUE (bitIdentical (signal.left, in.left) && bitIdentical (signal.right, in.right));

        // The line stayed empty: with a sweep now, silence stays silent.
        fresh.set (VIBRATO_DELAY, 2.0);
        fresh.set (VIBRATO_FREQ, 5.0);
        Stereo silence (4800);
        runBlocks (EffectChain::processOf (*fresh.vibrato), silence, 512);
        EXPECT_EQ (peak (silence.left.data(), silence.size()), 0.0);
    }
}

TEST_F (VibratoFixture, TypesFixRateAndRegenerationAndTheElementsDepthIsAlwaysRead)
{
    chain.choose (VIBRATO_SHAPE, 1);
    chain.choose (VIBRATO_LIST, 1);
    EXPECT_DOUBLE_EQ (chain.real (VIBRATO_DELAY).getDoubleValue(), 0.3);
    EXPECT_DOUBLE_EQ (chain.real (VIBRATO_FREQ).getDoubleValue(), 4.71);
    EXPECT_DOUBLE_EQ (chain.real (VIBRATO_REGEN).getDoubleValue(), 20.8);
    EXPECT_TRUE (chain.real (VIBRATO_FREQ).isHidden());
    EXPECT_TRUE (chain.real (VIBRATO_REGEN).isHidden());
    EXPECT_FALSE (chain.real (VIBRATO_DELAY).isHidden());
    EXPECT_EQ (chain.list (VIBRATO_SHAPE).getSelectedValue(), 1);

    juce::XmlElement element ("VIBRATO");
    element.setAttribute ("ACTIVE", 1.0);
    element.setAttribute ("TYPE", 2);
    element.setAttribute ("TIME", 2.5);
    // Type 2 fixes the rate at 0.75, so this 9.0 must be ignored, while the depth in TIME is taken
    // as given.
    element.setAttribute ("VCOFREQ", 9.0);
    chain.vibrato->readXml (element, 3);
    EXPECT_DOUBLE_EQ (chain.real (VIBRATO_DELAY).getDoubleValue(), 2.5);
    EXPECT_DOUBLE_EQ (chain.real (VIBRATO_FREQ).getDoubleValue(), 0.75);
    EXPECT_EQ (chain.list (VIBRATO_SHAPE).getSelectedValue(), 1);
}
