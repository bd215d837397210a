/*
 * Checks that a file's stamp shows whether the file exists and whether it was rewritten, even with
 * the same size.
 */
#include "platform/ZelvFileStamp.h"

#include "TempFolders.h"

namespace
{
using ZelvFileStampTest = zelvtest::TempFoldersTest;

TEST_F (ZelvFileStampTest, MissingFileHasEmptyStamp)
{
    const auto stamp = ZelvFileStamp::of (folders.userData().getChildFile ("none.xml"));
    EXPECT_FALSE (stamp.exists);
    EXPECT_EQ (stamp, ZelvFileStamp {});
    // A File without a path counts as missing too.
    EXPECT_FALSE (ZelvFileStamp::of (juce::File()).exists);
}

TEST_F (ZelvFileStampTest, SeesTwoWritesWithinOneSecond)
{
    const auto file = folders.userData().getChildFile ("zv_local_prefs.xml");
    file.replaceWithText ("aaaa");
    const auto before = ZelvFileStamp::of (file);
    ASSERT_TRUE (before.exists);
    EXPECT_EQ (before.size, 4);

    // Same size, same whole second: only the nanoseconds tell the two apart.
    juce::Thread::sleep (15);
    // The pause before this write lets the modification time move on; without it both writes could
    // carry the same time.
    file.replaceWithText ("bbbb");
    const auto after = ZelvFileStamp::of (file);

    EXPECT_EQ (after.size, 4);
    EXPECT_NE (before, after);
}
}
