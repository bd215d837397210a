/*
 * Runs the delay effect inside an EffectChain, whose parameters the tests set and read by id. They
 * follow a setting from the time, the tempo or the tapped beat to the length in samples, and on to
 * the echoes in rendered audio. Taps are spaced by advancing the tap clock through pass, not by
 * waiting, so the results don't depend on the speed of the machine.
 */
#include "EffectChain.h"

#include <gtest/gtest.h>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
struct DelayFixture : ::testing::Test
{
    ZelvDelay& delay() { return *chain.delay; }

    // The render's share of the tap clock: seconds pass in blocks of 512 at 48 kHz.
    void pass (double seconds)
    {
        const double block = 512.0 / 48000.0;
        // Half a block of slack rounds to the nearest whole number of blocks: 0.5 s is 46.875
        // blocks, so 47 pass, or 0.5013 s. The tolerances on tapped times allow for this.
        for (double t = 0.0; t + block / 2 < seconds; t += block)
            delay().advanceTapClock (block);
    }

    void tapsEveryHalfSecond (int taps)
    {
        for (int i = 0; i < taps; ++i)
        {
            // No wait comes before the first tap, so a caller that continues a sequence passes
            // that gap itself.
            if (i > 0)
                pass (0.5);
            delay().tap();
        }
    }

    EffectChain chain;
};
}

TEST_F (DelayFixture, TheDelayFollowsTheTimeOrTheTempoAtItsNoteValue)
{
    struct Case { double rate; int sync; double time, tempo; int samples; };
    // Choice 1 takes the time, rounded down: 0.395 s at 44.1 kHz is 17419.5, giving 17419. Choices
    // 2 to 5 take a beat, a half, a quarter and an eighth of one: at tempo 100 a beat is 0.6 s, so
    // choice 3 gives 0.3 s or 14400 samples. Lengths stop at five seconds: an eighth of a 60 s
    // beat is 7.5 s and becomes 240000, while at tempo 2 it is 3.75 s and fits.
    for (const auto& c : { Case { 44100.0, 1, 0.395, 60, 17419 }, Case { 48000.0, 4, 1.0, 120, 6000 },
                           Case { 48000.0, 2, 1.0, 60, 48000 }, Case { 48000.0, 3, 1.0, 100, 14400 },
                           Case { 48000.0, 5, 1.0, 360, 1000 }, Case { 48000.0, 1, 0.0, 60, 0 },
                           Case { 48000.0, 2, 1.0, 1, 240000 }, Case { 48000.0, 5, 1.0, 1, 240000 },
                           Case { 48000.0, 5, 1.0, 2, 180000 } })
    {
        EffectChain fresh;
        fresh.prepare (c.rate, 512);
        fresh.choose (DELAY_SYNC_LIST, c.sync);
        fresh.set (DELAY_TIME, c.time);
        fresh.set (DELAY_TEMPO, c.tempo);
        EXPECT_EQ (fresh.delay->getDelaySamples(), c.samples) << "note value " << c.sync << ", tempo " << c.tempo;
    }
    EXPECT_DOUBLE_EQ (ZelvDelay::delaySeconds (1, 0.3, 60), 0.3);
    EXPECT_DOUBLE_EQ (ZelvDelay::delaySeconds (-1, 0.3, 60), 1.0);
}

TEST_F (DelayFixture, EchoesFallOnTheSetTimeAndDecayWithTheMix)
{
    chain.prepare (48000.0, 512);
    chain.setOn (DELAY_ON, true);
    chain.choose (DELAY_SYNC_LIST, 4);
    chain.set (DELAY_TEMPO, 120);
    chain.set (DELAY_MIX, 40);

    Stereo s (20000);
    s.left[0] = 1.0f;
    runBlocks (EffectChain::processOf (delay()), s, 512);
    // A quarter of a 0.5 s beat is 6000 samples. With feedback each repeat is scaled by the mix
    // again: 0.4, 0.16, 0.064.
    EXPECT_NEAR (s.left[6000], 0.4, 1.0e-4);
    EXPECT_NEAR (s.left[12000], 0.16, 1.0e-4);
    EXPECT_NEAR (s.left[18000], 0.064, 1.0e-4);
    EXPECT_NEAR (peak (s.left.data() + 1, 5998), 0.0, 1.0e-7);

    chain.setOn (DELAY_FEEDBACK, false);
    Stereo once (20000);
    once.left[0] = 1.0f;
    runBlocks (EffectChain::processOf (delay()), once, 512);
    // The checks start at sample 6000, since a repeat left in the line from sample 18000 of the
    // first run would fall at 4000 here. With feedback still on, a second echo would show at
    // 12000.
    EXPECT_NEAR (once.left[6000], 0.4, 1.0e-4);
    EXPECT_NEAR (peak (once.left.data() + 6010, 13990), 0.0, 1.0e-6);
}

TEST_F (DelayFixture, OnlyTheCustomTypeShowsItsSettings)
{
    EXPECT_EQ (chain.list (DELAY_LIST).getSelectedValue(), 4);
    chain.choose (DELAY_SYNC_LIST, 3);
    EXPECT_FALSE (chain.flag (DELAY_FEEDBACK).isHidden());
    EXPECT_FALSE (chain.list (DELAY_SYNC_LIST).isHidden());
    EXPECT_TRUE (chain.real (DELAY_TIME).isHidden());
    EXPECT_FALSE (chain.real (DELAY_TEMPO).isHidden());

    chain.choose (DELAY_SYNC_LIST, 1);
    EXPECT_FALSE (chain.real (DELAY_TIME).isHidden());
    EXPECT_TRUE (chain.real (DELAY_TEMPO).isHidden());

    chain.choose (DELAY_LIST, 1);
    for (auto* parameter : std::initializer_list<ZelvParameter*> { &chain.flag (DELAY_FEEDBACK), &chain.list (DELAY_SYNC_LIST),
                                                                   &chain.real (DELAY_TIME), &chain.real (DELAY_TEMPO) })
        EXPECT_TRUE (parameter->isHidden()) << parameter->getId();
}

TEST_F (DelayFixture, SoloSetsItsEchoAndAPresetsMixStillWins)
{
    chain.prepare (44100.0, 512);
    chain.setOn (DELAY_FEEDBACK, false);
    chain.choose (DELAY_SYNC_LIST, 2);
    chain.choose (DELAY_LIST, 1);
    EXPECT_TRUE (chain.flag (DELAY_FEEDBACK).getBoolValue());
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TIME).getDoubleValue(), 0.395);
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TEMPO).getDoubleValue(), 88);
    EXPECT_DOUBLE_EQ (chain.real (DELAY_MIX).getDoubleValue(), 46.2);
    EXPECT_EQ (chain.list (DELAY_SYNC_LIST).getSelectedValue(), 1);
    EXPECT_EQ (delay().getDelaySamples(), 17419);

    EffectChain reading;
    juce::XmlElement element ("DELAY");
    element.setAttribute ("TYPE", 1);
    // This mix replaces the type's own 46.2, but the time of 1.5 below gives way to the type's
    // 0.395.
    element.setAttribute ("MIX", 10.0);
    element.setAttribute ("TIME", 1.5);
    reading.delay->readXml (element, 3);
    EXPECT_DOUBLE_EQ (reading.real (DELAY_MIX).getDoubleValue(), 10.0);
    EXPECT_DOUBLE_EQ (reading.real (DELAY_TIME).getDoubleValue(), 0.395);
}

TEST_F (DelayFixture, TapsSetTheTimeOrTheTempoFromTheSecondTapOn)
{
    delay().tap();
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TIME).getDoubleValue(), 1.0);
    pass (0.5);
    delay().tap();
    EXPECT_NEAR (chain.real (DELAY_TIME).getDoubleValue(), 0.5, 0.011);
    pass (0.5);
    tapsEveryHalfSecond (2);  // the sequence goes on: the mean stays half a second
    EXPECT_NEAR (chain.real (DELAY_TIME).getDoubleValue(), 0.5, 0.011);
    EXPECT_EQ (delay().getDelaySamples(), (int) std::floor (chain.real (DELAY_TIME).getDoubleValue() * 44000.0));

    pass (2.5);  // the sequence ended
    chain.choose (DELAY_SYNC_LIST, 3);
    tapsEveryHalfSecond (4);
    EXPECT_NEAR (chain.real (DELAY_TEMPO).getDoubleValue(), 120, 1.0);
}

TEST_F (DelayFixture, ATapAfterAPauseOnlyStartsASequence)
{
    tapsEveryHalfSecond (2);
    const double time = chain.real (DELAY_TIME).getDoubleValue();
    pass (2.5);
    // The first tap after the pause has no earlier tap to measure from, so the time keeps its old
    // value and the count stands at 0.
    delay().tap();
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TIME).getDoubleValue(), time);
    EXPECT_EQ (delay().getTapClock().getTapCount(), 0);
}

TEST_F (DelayFixture, TapsWithNoAudioBetweenThemGiveTheFastestTempoOrNoDelay)
{
    chain.choose (DELAY_SYNC_LIST, 2);
    delay().tap();
    delay().tap();
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TEMPO).getDoubleValue(), 360);

    // Changing the note value does not end the sequence, so the next tap adds a second zero gap to
    // the mean.
    chain.choose (DELAY_SYNC_LIST, 1);
    delay().tap();
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TIME).getDoubleValue(), 0.0);

    pass (0.5);  // the zeros stay in the mean: (0 + 0 + 0.5) / 3
    delay().tap();
    EXPECT_NEAR (chain.real (DELAY_TIME).getDoubleValue(), 0.167, 0.004);

    EXPECT_DOUBLE_EQ (ZelvDelay::tempoOfBeat (0.0, 360), 360);
    EXPECT_DOUBLE_EQ (ZelvDelay::tempoOfBeat (0.5, 360), 120);
    // Sixty divided by so short a beat is finite but enormous, and is limited just as the zero
    // beat is.
    EXPECT_DOUBLE_EQ (ZelvDelay::tempoOfBeat (1.0e-300, 360), 360);
}

TEST_F (DelayFixture, ResetLeavesTheDelayOffAtItsDefaultsAndTheEchoFollowsThem)
{
    chain.prepare (48000.0, 512);
    chain.setOn (DELAY_ON, true);
    chain.set (DELAY_MIX, 20);
    chain.set (DELAY_TIME, 0.5);
    chain.set (DELAY_TEMPO, 200);
    chain.setOn (DELAY_FEEDBACK, false);
    delay().resetToDefaults();

    EXPECT_FALSE (chain.flag (DELAY_ON).getBoolValue());
    EXPECT_DOUBLE_EQ (chain.real (DELAY_MIX).getDoubleValue(), 50);
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TIME).getDoubleValue(), 1);
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TEMPO).getDoubleValue(), 60);
    EXPECT_EQ (chain.list (DELAY_SYNC_LIST).getSelectedValue(), 1);
    EXPECT_TRUE (chain.flag (DELAY_FEEDBACK).getBoolValue());
    // One second at 48 kHz, not the 24000 of the 0.5 s set above: the reset reached the echo as
    // well as the parameters.
    EXPECT_EQ (delay().getDelaySamples(), 48000);
}

TEST_F (DelayFixture, SwitchingOnStartsFromAnEmptyLine)
{
    chain.prepare (48000.0, 512);
    chain.setOn (DELAY_ON, true);
    chain.set (DELAY_TIME, 0.1);
    // The noise is exactly one delay long, so without clearing, all of it would still come out as
    // echo.
    auto sound = stereoNoise (4800, 0.5f, 91);
    runBlocks (EffectChain::processOf (delay()), sound, 512);

    // No block runs between off and on, so the emptying can't depend on one being rendered while
    // off.
    chain.setOn (DELAY_ON, false);
    chain.setOn (DELAY_ON, true);
    Stereo silence (9600);
    runBlocks (EffectChain::processOf (delay()), silence, 512);
    EXPECT_EQ (peak (silence.left.data(), silence.size()), 0.0);
}
