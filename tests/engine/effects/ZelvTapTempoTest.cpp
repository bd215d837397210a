/*
 * Drives a tap-tempo clock in 512-sample blocks at 48 kHz and checks the mean interval each tap
 * returns. Time reaches the clock only through advanceClock(), so the tests need no real waiting
 * and the result depends on the order of blocks and taps. A tap on a timed-out clock returns no
 * value and starts a sequence; later taps return the mean so far.
 */
#include "engine/effects/ZelvTapTempo.h"

#include <gtest/gtest.h>

namespace
{
constexpr double block = 512.0 / 48000.0;

void pass (ZelvTapTempo& clock, double seconds)
{
    // The half block rounds to the nearest whole number of blocks: 0.5 s is 46.875 blocks, so 47
    // are advanced, about 0.5013 s.
    for (double t = 0.0; t + block / 2 < seconds; t += block)
        clock.advanceClock (block);
}

// After the given seconds, a tap gives this mean interval.
void expectMeanAfter (ZelvTapTempo& clock, double seconds, double mean)
{
    pass (clock, seconds);
    const auto average = clock.tap();
    ASSERT_TRUE (average.has_value());
    EXPECT_NEAR (*average, mean, block);
}
}

TEST (ZelvTapTempo, TapsHalfASecondApartGiveHalfASecondFromTheSecondTapOn)
{
    ZelvTapTempo clock;
    EXPECT_TRUE (clock.isTimedOut());
    EXPECT_FALSE (clock.tap().has_value());  // starts the sequence
    EXPECT_FALSE (clock.isTimedOut());

    for (int i = 0; i < 3; ++i)
        expectMeanAfter (clock, 0.5, 0.5);
    // Intervals are counted, not taps: four taps give 3.
    EXPECT_EQ (clock.getTapCount(), 3);
}

TEST (ZelvTapTempo, TheMeanCoversEveryIntervalOfTheSequence)
{
    ZelvTapTempo clock;
    clock.tap();
    pass (clock, 0.4);
    clock.tap();
    // (0.4 + 0.8) / 2 = 0.6; the last interval alone would give 0.8.
    expectMeanAfter (clock, 0.8, 0.6);
}

TEST (ZelvTapTempo, ATapAfterTwoSecondsOfQuietStartsANewSequence)
{
    ZelvTapTempo clock;
    clock.tap();
    expectMeanAfter (clock, 0.5, 0.5);

    pass (clock, 2.5);
    EXPECT_TRUE (clock.isTimedOut());
    EXPECT_FALSE (clock.tap().has_value());
    EXPECT_EQ (clock.getTapCount(), 0);

    expectMeanAfter (clock, 1.0, 1.0);
}

TEST (ZelvTapTempo, TapsWithNoAudioBetweenThemAreIntervalsOfZero)
{
    ZelvTapTempo clock;
    clock.tap();
    const auto sameBlock = clock.tap();  // no block rendered since the first tap
    ASSERT_TRUE (sameBlock.has_value());
    EXPECT_EQ (*sameBlock, 0.0);
    EXPECT_FALSE (clock.isTimedOut());

    expectMeanAfter (clock, 1.0, 0.5);  // the zero counts: (0 + 1) / 2
    EXPECT_EQ (clock.getTapCount(), 2);
}

TEST (ZelvTapTempo, AQuietClockStaysTimedOut)
{
    ZelvTapTempo clock;
    pass (clock, 5.0);
    EXPECT_TRUE (clock.isTimedOut());
    clock.tap();
    pass (clock, 1.9);
    EXPECT_FALSE (clock.isTimedOut());
    // 1.9 s and 0.2 s add up to more than the two seconds allowed since the tap.
    pass (clock, 0.2);
    EXPECT_TRUE (clock.isTimedOut());
}
