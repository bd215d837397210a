/*
 * Checks a circular two-channel delay line. Writing stores a block from the write position on
 * without moving it; advance moves it afterwards. Reads take a channel, a position in the line and
 * a fraction towards the next sample.
 */
#include "engine/effects/ZelvStereoLine.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ZelvStereoLine, WritesWrapAroundTheEndAndReadsInterpolate)
{
    ZelvStereoLine line;
    line.allocate (8);
    std::vector<float> left { 1, 2, 3, 4, 5, 6 }, right { 10, 20, 30, 40, 50, 60 };
    line.write (left.data(), right.data(), 6);
    line.advance (6);
    EXPECT_EQ (line.getWritePosition(), 6);

    // Positions 6, 7, 0, 1 take the next block.
    std::vector<float> left2 { 7, 8, 9, 10 }, right2 { 70, 80, 90, 100 };
    // Starting at 6 in a line of 8, the left channel then holds 9, 10, 3, 4, 5, 6, 7, 8.
    line.write (left2.data(), right2.data(), 4);
    line.advance (4);
    EXPECT_EQ (line.getWritePosition(), 2);
    EXPECT_FLOAT_EQ (line.read (0, 0, 0.0f), 9.0f);
    EXPECT_FLOAT_EQ (line.read (0, 1, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ (line.read (0, 2, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ (line.read (1, 7, 0.0f), 80.0f);

    // Between the last and the first sample of the line.
    EXPECT_FLOAT_EQ (line.read (0, 7, 0.25f), 0.75f * 8.0f + 0.25f * 9.0f);
    // Indices beyond the length wrap.
    EXPECT_FLOAT_EQ (line.read (1, 8 + 8 + 2, 0.5f), 0.5f * 30.0f + 0.5f * 40.0f);
}

TEST (ZelvStereoLine, AddsAudibleValuesAndDropsVanishingOnes)
{
    ZelvStereoLine line;
    line.allocate (4);
    // Position 5 wraps to 1 in a line of 4.
    line.add (0, 5, 0.25f);
    line.add (1, 1, 1.0e-20f);
    EXPECT_FLOAT_EQ (line.read (0, 1, 0.0f), 0.25f);
    EXPECT_EQ (line.read (1, 1, 0.0f), 0.0f);

    // Moves the write position off 0, so that the check after clear can tell whether it was reset.
    line.advance (3);
    line.clear();
    EXPECT_EQ (line.getWritePosition(), 0);
    EXPECT_EQ (line.read (0, 1, 0.0f), 0.0f);
}
