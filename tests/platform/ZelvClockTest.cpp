/*
 * Checks that the time comes from the innermost fixed clock in scope, and from the system once
 * none is left. Ending an inner clock brings back the outer one, which can then still be moved on.
 */
#include "platform/ZelvClock.h"

#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace
{
TEST (ZelvClockTest, FixedClocksOverrideAndNestThenRealTimeReturns)
{
    const juce::Time first (2020, 0, 1, 0, 0);
    const juce::Time second (2030, 5, 6, 7, 8);
    {
        zelvtest::FixedClock outer (first);
        EXPECT_EQ (ZelvClock::now(), first);
        {
            zelvtest::FixedClock inner (second);
            EXPECT_EQ (ZelvClock::now(), second);
        }
        EXPECT_EQ (ZelvClock::now(), first);
        outer.advance (juce::RelativeTime::days (2));
        EXPECT_EQ (ZelvClock::now(), first + juce::RelativeTime::days (2));
    }
    const auto real = juce::Time::getCurrentTime();
    EXPECT_LT (std::abs ((ZelvClock::now() - real).inSeconds()), 5.0);
}
}
