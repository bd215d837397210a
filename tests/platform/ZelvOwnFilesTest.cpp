/*
 * Checks how the program looks after its own files and tells the user of trouble without repeating
 * itself. Writes, files set aside and reports of damage all go through static calls, while a
 * recorder collects the notices, so the tests can judge by the files on disk and by the number and
 * wording of the notices. What was told is remembered between calls, and a successful write makes
 * a folder's trouble news again.
 */
#include "platform/ZelvOwnFiles.h"

#include "TempFolders.h"
#include "TestDoubles.h"

namespace
{
class ZelvOwnFilesTest : public zelvtest::TempFoldersTest
{
protected:
    juce::File file (const char* name) const { return folders.userData().getChildFile (name); }

    // Belongs to the fixture, so it is in place before a test's body runs and starts empty for
    // each test.
    zelvtest::RecordingNotices notices;
};

TEST_F (ZelvOwnFilesTest, AnUnwritableFolderIsToldOnceForAllItsFilesAndAgainOnlyAfterASuccess)
{
    ASSERT_TRUE (file ("a.xml").replaceWithText ("kept a"));
    // Kept outside the block because the object that knows the answer is gone by the time the test
    // decides whether to skip.
    bool madeUnwritable = false;

    {
        zelvtest::UnwritableFolder unwritable (folders.userData());

        if (unwritable.isUnwritable())
        {
            madeUnwritable = true;
            EXPECT_FALSE (ZelvOwnFiles::write (file ("a.xml"), "new a", "preferences file"));
            EXPECT_FALSE (ZelvOwnFiles::write (file ("b.xml"), "new b", "preset list"));
            EXPECT_FALSE (ZelvOwnFiles::write (file ("a.xml"), "newer a", "preferences file"));

            // Three failures over two files make one notice, because the trouble lies with the
            // folder they share.
            ASSERT_EQ (notices.notices().size(), 1u);
            EXPECT_TRUE (notices.notices()[0].text.contains (folders.userData().getFullPathName()));
            // The failed writes have not touched the old content, and the file that was new has
            // not appeared.
            EXPECT_EQ (file ("a.xml").loadFileAsString(), "kept a");
            EXPECT_FALSE (file ("b.xml").exists());
        }
    }

    if (! madeUnwritable)
        GTEST_SKIP() << "this system lets every folder be written";

    // Once a write succeeds the problem is gone: a new failure is told again.
    EXPECT_TRUE (ZelvOwnFiles::write (file ("a.xml"), "new a", "preferences file"));
    EXPECT_EQ (file ("a.xml").loadFileAsString(), "new a");

    zelvtest::UnwritableFolder again (folders.userData());
    EXPECT_FALSE (ZelvOwnFiles::write (file ("a.xml"), "newer a", "preferences file"));
    // One notice from the first block and one from the failure just above; the success between
    // them added none.
    EXPECT_EQ (notices.notices().size(), 2u);
}

TEST_F (ZelvOwnFilesTest, AFolderInAFilesPlaceIsToldOnceAndLeftAlone)
{
    ASSERT_TRUE (file ("zelv_preset.PST").createDirectory());
    ASSERT_TRUE (file ("zelv_preset.PST").getChildFile ("mine.txt").replaceWithText ("kept"));

    // These three failures and the direct report after them concern the same path, so four
    // occasions give a single notice.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (ZelvOwnFiles::write (file ("zelv_preset.PST"), "<ZELV_PRESET_LIST/>", "preset list"));
    ZelvOwnFiles::tellFolderInTheWay (file ("zelv_preset.PST"), "preset list");

    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_TRUE (notices.notices()[0].text.contains (file ("zelv_preset.PST").getFullPathName()));
    EXPECT_TRUE (notices.notices()[0].text.contains ("folder"));
    EXPECT_EQ (file ("zelv_preset.PST").getChildFile ("mine.txt").loadFileAsString(), "kept");
}

TEST_F (ZelvOwnFilesTest, AnUnreadableFileIsKeptAsideAndEachSetAsideIsTold)
{
    ASSERT_TRUE (file ("zv_local_prefs.xml").replaceWithText ("<ZELV_CONFIG"));

    ASSERT_TRUE (ZelvOwnFiles::setAside (file ("zv_local_prefs.xml"), "preferences file", "it is cut off",
                                         "the settings start from their defaults."));

    EXPECT_FALSE (file ("zv_local_prefs.xml").exists());
    // The name carries the time, which this test does not fix, so the kept file is looked up by
    // pattern.
    const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_prefs.xml.bad-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), "<ZELV_CONFIG");

    ASSERT_EQ (notices.notices().size(), 1u);
    // The notice has to give the old path, the reason and the new name, or the user could not find
    // the file that was set aside.
    const auto text = notices.notices()[0].text;
    EXPECT_TRUE (text.contains (file ("zv_local_prefs.xml").getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("it is cut off")) << text;
    EXPECT_TRUE (text.contains (aside[0].getFileName())) << text;
}

TEST_F (ZelvOwnFilesTest, ADamagedLibraryFileIsToldOncePerProblem)
{
    ZelvOwnFiles::tellDamaged ("/lib/a.ZVL", "it is not a ZIP archive");
    ZelvOwnFiles::tellDamaged ("/lib/a.ZVL", "it is not a ZIP archive");
    ZelvOwnFiles::tellDamaged ("/lib/b.ZVL", "it is not a ZIP archive");

    // Three calls make two notices: the repeat for a.ZVL is dropped, but the same problem in b.ZVL
    // is told, so the path counts as well as the problem.
    ASSERT_EQ (notices.notices().size(), 2u);
    EXPECT_TRUE (notices.notices()[0].text.contains ("/lib/a.ZVL"));
    EXPECT_TRUE (notices.notices()[1].text.contains ("/lib/b.ZVL"));
}
}
