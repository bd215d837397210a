/*
 * Checks file writes and moves that must either replace the target whole or leave it as it was.
 * The tests work in the fixture's temporary folders and judge by the result returned, the bytes
 * found at the target and the number of entries in its folder, which a leftover temporary file
 * would raise. The cases run from plain writes through failing producers and impossible targets to
 * moves within and across file systems.
 */
#include "platform/ZelvAtomicFile.h"

#include "TempFolders.h"
#include "TestDoubles.h"

#include <sys/stat.h>

namespace
{
class ZelvAtomicFileTest : public zelvtest::TempFoldersTest
{
protected:
    juce::File target() const { return folders.userData().getChildFile ("zv_settings.xml"); }

    // Looks at one level only and counts folders as well as files, so a test that puts a folder
    // here must add it to the number it expects.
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

    // Each accented letter takes two bytes, which makes 10 characters but 12 bytes, so the size
    // check below would notice a count of characters.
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
        // Some bytes go out before the failure, to show that they reach neither the target nor a
        // file left beside it.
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
    // This file would be lost if the write cleared the folder away to make room for its target.
    folderInTheWay.getChildFile ("inside.txt").replaceWithText ("kept");

    EXPECT_FALSE (ZelvAtomicFile::writeText (folderInTheWay, "x"));
    EXPECT_TRUE (folderInTheWay.isDirectory());
    EXPECT_EQ (folderInTheWay.getChildFile ("inside.txt").loadFileAsString(), "kept");

    EXPECT_FALSE (ZelvAtomicFile::writeText (juce::File(), "x"));
}

TEST_F (ZelvAtomicFileTest, CreatesMissingParentFolders)
{
    const auto nested = folders.userData().getChildFile ("a/b/c.PST");
    // The length is given apart from the data because the first byte is zero: read as a C string,
    // the content would be empty.
    ASSERT_TRUE (ZelvAtomicFile::writeBytes (nested, "\0\1\2", 3));
    EXPECT_EQ (nested.getSize(), 3);
}

TEST_F (ZelvAtomicFileTest, MoveAsideKeepsUnreadableFileUnderDatedName)
{
    // Both moves below happen at this one fixed time, which makes the stamp predictable and forces
    // the second name to clash with the first.
    zelvtest::FixedClock clock (juce::Time (2026, 11, 21, 17, 5, 9));  // month is zero-based: December
    const auto bad = folders.userData().getChildFile ("zelv_preset.PST");
    bad.replaceWithText ("<not xml");

    const auto first = ZelvAtomicFile::moveAside (bad);
    EXPECT_EQ (first.getFileName(), "zelv_preset.PST.bad-20261221-170509");
    EXPECT_EQ (first.loadFileAsString(), "<not xml");
    EXPECT_FALSE (bad.exists());

    bad.replaceWithText ("<again");
    // The dated name is already taken, so this file gets "-2" and the one kept earlier is not
    // overwritten.
    const auto second = ZelvAtomicFile::moveAside (bad);
    EXPECT_EQ (second.getFileName(), "zelv_preset.PST.bad-20261221-170509-2");
    EXPECT_EQ (first.loadFileAsString(), "<not xml");

    // With nothing to move the result is an empty File, which a caller can tell from the path of a
    // kept file.
    EXPECT_EQ (ZelvAtomicFile::moveAside (folders.userData().getChildFile ("missing")), juce::File());
}

// Where two folders lie on different file systems, so that a move between them cannot rename.
bool onDifferentFileSystems (const juce::File& a, const juce::File& b)
{
    // If either path cannot be examined the answer is false, so a doubtful pair counts as one file
    // system.
    struct stat sa {}, sb {};
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
           && sa.st_dev != sb.st_dev;
}

TEST_F (ZelvAtomicFileTest, MoveOverReplacesTheTargetFromThisOrAnotherFileSystem)
{
    // juce::TemporaryFile picks a name beside the one given and deletes that file in its
    // destructor, so a test that stops early leaves nothing in shared memory.
    juce::TemporaryFile shm (juce::File ("/dev/shm").getChildFile ("zelv-move.wav"));
    const auto otherSystem = juce::File ("/dev/shm").isDirectory()
                             && onDifferentFileSystems (juce::File ("/dev/shm"), folders.temp());

    for (const auto& from : { folders.temp().getChildFile ("take.wav"), shm.getFile() })
    {
        // Without a second file system only the move from the temp folder is tested.
        if (from == shm.getFile() && ! otherSystem)
            continue;

        // Both rounds run the same lines, so a failure message has to say which source it was
        // about.
        SCOPED_TRACE (from.getFullPathName().toStdString());
        ASSERT_TRUE (ZelvAtomicFile::writeText (target(), "the user's old file"));
        ASSERT_TRUE (from.replaceWithText ("the new recording"));

        EXPECT_TRUE (ZelvAtomicFile::moveOver (from, target()));
        EXPECT_EQ (target().loadFileAsString(), "the new recording");
        EXPECT_FALSE (from.exists());
        EXPECT_EQ (filesInFolder(), 1);  // no copy left beside the target
    }

    // A new target, in a folder that is not there yet.
    const auto from = folders.temp().getChildFile ("take.wav");
    from.replaceWithText ("again");
    const auto nested = folders.userData().getChildFile ("takes/one.wav");
    EXPECT_TRUE (ZelvAtomicFile::moveOver (from, nested));
    EXPECT_EQ (nested.loadFileAsString(), "again");
}

TEST_F (ZelvAtomicFileTest, AMoveThatCannotBeMadeKeepsTheTargetAndTheFileAsTheyWere)
{
    const auto from = folders.temp().getChildFile ("take.wav");
    const juce::String old ("the user's old file, byte for byte");
    const juce::String recording ("the new recording");

    // Puts both files back to a known state, as each case must fail for its own reason and not
    // because of what the case before it did.
    auto reset = [&]
    {
        ASSERT_TRUE (ZelvAtomicFile::writeText (target(), old));
        ASSERT_TRUE (from.replaceWithText (recording));
    };

    reset();
    from.deleteFile();
    EXPECT_FALSE (ZelvAtomicFile::moveOver (from, target()));  // nothing to move
    EXPECT_EQ (target().loadFileAsString(), old);

    reset();
    const auto folderInTheWay = folders.userData().getChildFile ("take.wav");
    ASSERT_TRUE (folderInTheWay.createDirectory());
    EXPECT_FALSE (ZelvAtomicFile::moveOver (from, folderInTheWay));
    EXPECT_TRUE (folderInTheWay.isDirectory());
    EXPECT_EQ (from.loadFileAsString(), recording);
    // The source is still in place here, so the empty target is the only reason for the refusal.
    EXPECT_FALSE (ZelvAtomicFile::moveOver (from, juce::File()));

    reset();
    {
        // Locked only after reset(), whose own write into this folder would otherwise fail. The
        // block ends before the contents are checked, which gives the folder back.
        zelvtest::UnwritableFolder locked (folders.userData());
        // A privileged account such as root can write in spite of folder permissions, so the test
        // first asks whether the lock took hold.
        if (! locked.isUnwritable())
            GTEST_SKIP() << "no way to make a folder unwritable here";

        EXPECT_FALSE (ZelvAtomicFile::moveOver (from, target()));
    }
    EXPECT_EQ (target().loadFileAsString(), old);
    EXPECT_EQ (from.loadFileAsString(), recording);
    EXPECT_EQ (filesInFolder(), 2);  // the target and the folder in the way, nothing half-written
}
}
