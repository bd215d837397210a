#include "platform/ZelvAtomicFile.h"

#include "TempFolders.h"
#include "TestDoubles.h"

namespace
{
class ZelvAtomicFileTest : public zelvtest::TempFoldersTest
{
protected:
    juce::File target() const { return folders.userData().getChildFile ("zv_settings.xml"); }

    int filesInFolder() const
    {
        // Hidden files count too: the temporary file is a hidden one.
        return folders.userData().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
    }
};

TEST_F (ZelvAtomicFileTest, WritesNewFileAndReplacesOldOneWithExactBytes)
{
    ASSERT_TRUE (ZelvAtomicFile::writeText (target(), "first"));
    EXPECT_EQ (target().loadFileAsString(), "first");

    const juce::String second = juce::CharPointer_UTF8 ("second \xc3\xa9t\xc3\xa9");
    ASSERT_TRUE (ZelvAtomicFile::writeText (target(), second));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), second);
    EXPECT_EQ (bytes.getSize(), second.getNumBytesAsUTF8());  // no byte-order mark, no terminator
    EXPECT_EQ (filesInFolder(), 1);                            // no temporary file left behind
}

TEST_F (ZelvAtomicFileTest, FailedWriteLeavesOldFileIntactAndNoTemporary)
{
    ASSERT_TRUE (ZelvAtomicFile::writeText (target(), "precious user presets"));

    const bool written = ZelvAtomicFile::write (target(), [] (juce::OutputStream& out)
    {
        out.writeText ("half a fi", false, false, nullptr);
        return false;  // the producer fails in the middle
    });

    EXPECT_FALSE (written);
    EXPECT_EQ (target().loadFileAsString(), "precious user presets");
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (ZelvAtomicFileTest, RefusesTargetsThatCannotBeFiles)
{
    const auto folderInTheWay = folders.userData().getChildFile ("taken");
    ASSERT_TRUE (folderInTheWay.createDirectory());
    folderInTheWay.getChildFile ("inside.txt").replaceWithText ("kept");

    EXPECT_FALSE (ZelvAtomicFile::writeText (folderInTheWay, "x"));
    EXPECT_TRUE (folderInTheWay.isDirectory());
    EXPECT_EQ (folderInTheWay.getChildFile ("inside.txt").loadFileAsString(), "kept");

    EXPECT_FALSE (ZelvAtomicFile::writeText (juce::File(), "x"));
}

TEST_F (ZelvAtomicFileTest, CreatesMissingParentFolders)
{
    const auto nested = folders.userData().getChildFile ("a/b/c.PST");
    ASSERT_TRUE (ZelvAtomicFile::writeBytes (nested, "\0\1\2", 3));
    EXPECT_EQ (nested.getSize(), 3);
}

TEST_F (ZelvAtomicFileTest, MoveAsideKeepsUnreadableFileUnderDatedName)
{
    zelvtest::FixedClock clock (juce::Time (2026, 11, 21, 17, 5, 9));  // month is zero-based: December
    const auto bad = folders.userData().getChildFile ("zelv_preset.PST");
    bad.replaceWithText ("<not xml");

    const auto first = ZelvAtomicFile::moveAside (bad);
    EXPECT_EQ (first.getFileName(), "zelv_preset.PST.bad-20261221-170509");
    EXPECT_EQ (first.loadFileAsString(), "<not xml");
    EXPECT_FALSE (bad.exists());

    bad.replaceWithText ("<again");
    const auto second = ZelvAtomicFile::moveAside (bad);
    EXPECT_EQ (second.getFileName(), "zelv_preset.PST.bad-20261221-170509-2");
    EXPECT_EQ (first.loadFileAsString(), "<not xml");

    EXPECT_EQ (ZelvAtomicFile::moveAside (folders.userData().getChildFile ("missing")), juce::File());
}
}
