/*
 * Walks one counter through a table of blocks: the first take succeeds even with no change made,
 * and three changes before a block are taken together, leaving nothing for the next.
 */
#include "engine/effects/ZelvChangeCount.h"

#include <gtest/gtest.h>

TEST (ZelvChangeCountTest, EachBlockAfterChangesTakesThemOnce)
{
    ZelvChangeCount changes;

    // (changes made before the block, whether the block takes any)
    const struct
    {
        int changesBefore;
        bool taken;
    } blocks[] { { 0, true }, { 0, false }, { 1, true }, { 0, false }, { 3, true }, { 0, false } };

    for (const auto& block : blocks)
    {
        for (int c = 0; c < block.changesBefore; ++c)
            changes.changed();
        EXPECT_EQ (changes.take(), block.taken) << "after " << block.changesBefore << " changes";
    }
}
