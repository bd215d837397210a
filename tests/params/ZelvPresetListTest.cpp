/*
 * Checks how the preset list merges factory packages with the user's own files, writes the user's
 * part back and treats files it can't read. A test puts files into temporary folders, then
 * readLists scans them with a new library and fills the one list object under test. User presets
 * replace factory presets of the same name, and writing saves the user's presets alone. A damaged
 * user list is moved aside under a .bad- name and reported once, so its text is kept when a new
 * list is written. Presets are addressed by an ID built from group and position.
 */
#include "params/ZelvPresetList.h"

#include "engine/ZelvLibrary.h"

#include "LibraryFixtures.h"
#include "PresetFixtures.h"
#include "TempFolders.h"
#include "TestDoubles.h"

using namespace zelvtest;

namespace
{
class ZelvPresetListTest : public TempFoldersTest
{
protected:
    juce::File userList() const { return folders.userData().getChildFile ("zelv_preset.PST"); }

    // Builds a package as a zip with a single list under presets/, named after listName, which
    // also becomes the name of the group its presets land in.
    void addFactoryPackage (const juce::String& fileName, const juce::String& listBody, const juce::String& listName)
    {
        writeBytes (folders.factoryLibrary().getChildFile (fileName),
                    zipBytes ({ { "presets/" + listName + ".PST", textBytes (listText (listBody, listName)) } }));
    }

    // A new library picks up files added or removed since the last read, while list stays the same
    // object, so a second call also tests that old groups are replaced rather than added to.
    void readLists()
    {
        library = std::make_unique<ZelvLibrary>();
        library->addFolder (folders.factoryLibrary().getFullPathName());
        library->addFolder (folders.userData().getFullPathName());
        list.readPresetLists (*library);
    }

    juce::StringArray groupNames() const
    {
        juce::StringArray names;
        for (int g = 0; g < list.getNumGroups(); ++g)
            names.add (list.getGroup (g)->name);
        return names;
    }

    // g counts from 0, unlike the group part of a preset ID.
    juce::StringArray entryNames (int g) const
    {
        juce::StringArray names;
        for (auto* entry : list.getGroup (g)->entries)
            names.add (PresetGroup::entryName (*entry));
        return names;
    }

    RecordingNotices notices;
    std::unique_ptr<ZelvLibrary> library;
    ZelvPresetList list { folders.userData() };
};

TEST_F (ZelvPresetListTest, MergesUserEntriesIntoFactoryGroupOfSameNameAndShadowsTheFactoryOne)
{
    addFactoryPackage ("a.ZVL", presetText ("Reel") + presetText ("March") + presetText ("Slow"), "P");
    writeText (userList(), listText (groupText ("P", presetText ("March", "GAIN=\"3\"")) + groupText ("Mine", presetText ("m"))));

    readLists();

    ASSERT_EQ (groupNames(), juce::StringArray ("Mine", "P"));
    const auto* merged = list.getGroup (1);
    // A group that merges both kinds still counts as factory, so what may be written is decided by
    // entry, not by group.
    EXPECT_TRUE (merged->isFactory);
    // The factory March is gone from its second place and the user's stands at the end, behind the
    // remaining factory entries.
    EXPECT_EQ (entryNames (1), juce::StringArray ("Reel", "Slow", "March"));
    EXPECT_FALSE (PresetGroup::isReadOnly (*merged->entries[2]));
    EXPECT_EQ (merged->entries[2]->getIntAttribute ("GAIN"), 3);

    auto& shadowed = list.getShadowedPresets();
    // The replaced factory entry is kept apart, still read-only, rather than deleted.
    ASSERT_EQ (shadowed.entries.size(), 1);
    EXPECT_EQ (PresetGroup::entryName (*shadowed.entries[0]), "March");
    EXPECT_TRUE (PresetGroup::isReadOnly (*shadowed.entries[0]));
    EXPECT_FALSE (list.getUserListStamp() == ZelvFileStamp());
}

TEST_F (ZelvPresetListTest, SortsUserGroupsByNameBeforeFactoryGroupsInReadingOrder)
{
    addFactoryPackage ("1.ZVL", presetText ("z1"), "Zeta");
    addFactoryPackage ("2.ZVL", presetText ("a1"), "Acorn");
    // beta comes before Alpha in the file, so the expected order shows sorting; the factory groups
    // stay as read, Zeta before Acorn.
    writeText (userList(), listText (groupText ("beta", presetText ("b")) + groupText ("Alpha", presetText ("a"))));
    // A list in a subfolder with a small-letter extension is found too. Its preset has no group of
    // its own and takes the list's name, gamma.
    writeText (folders.userData().getChildFile ("sub/other.pst"), listText (presetText ("loose"), "gamma"));

    readLists();

    EXPECT_EQ (groupNames(), juce::StringArray ("Alpha", "beta", "gamma", "Zeta", "Acorn"));
}

TEST_F (ZelvPresetListTest, WriteKeepsOnlyWritableEntriesAndReadsBackTheSameGroups)
{
    addFactoryPackage ("a.ZVL", presetText ("f1") + presetText ("f2"), "Factory");
    writeText (userList(), listText (groupText ("Factory", presetText ("mine")) + groupText ("B", presetText ("b1") + presetText ("b2"))));
    writeText (folders.userData().getChildFile ("loose.PST"), listText (presetText ("l1"), "Loose"));
    readLists();
    const auto before = groupNames();

    ASSERT_TRUE (list.writePresetList());

    const auto written = juce::parseXML (userList());
    ASSERT_NE (written, nullptr);
    EXPECT_FALSE (written->hasAttribute ("NAME"));
    juce::StringArray writtenGroups;
    for (auto* group : written->getChildIterator())
        writtenGroups.add (group->getStringAttribute ("NAME") + ":" + juce::String (group->getNumChildElements()));
    // Factory has one child because the read-only f1 and f2 are left out, and the user groups come
    // first as in memory.
    EXPECT_EQ (writtenGroups, juce::StringArray ("B:2", "Loose:1", "Factory:1"));
    EXPECT_EQ (list.getUserListStamp(), ZelvFileStamp::of (userList()));

    // The loose list is copied into the user's list, never rewritten itself.
    folders.userData().getChildFile ("loose.PST").deleteFile();
    // With loose.PST gone, its group can come only from the copy in the user's list.
    readLists();
    EXPECT_EQ (groupNames(), before);
    EXPECT_EQ (entryNames (2), juce::StringArray ("f1", "f2", "mine"));
}

TEST_F (ZelvPresetListTest, WriteWithoutEntriesGivesEmptyListThatStaysReadable)
{
    addFactoryPackage ("a.ZVL", presetText ("f1"), "Factory");
    readLists();
    // With no user presets at all, the write still succeeds and leaves a file that the next read
    // takes without a notice.
    ASSERT_TRUE (list.writePresetList());

    readLists();
    EXPECT_TRUE (notices.notices().empty());
    EXPECT_EQ (groupNames(), juce::StringArray ("Factory"));
}

TEST_F (ZelvPresetListTest, WellFormedUserListsAreReadWholeAndDamagedOnesKeptAsideIntact)
{
    const auto body = groupText ("Mine", presetText ("one") + presetText ("two"));
    const juce::String closed = "<ZELV_PRESET_LIST>" + body + "</ZELV_PRESET_LIST>";

    struct Case { const char* what; juce::String text; bool readable; };

    // The readable cases vary line ends, blanks and comments around the same two presets. Among
    // the others, dropping two characters leaves the closing tag without its final T and bracket,
    // which is enough to make the whole list unreadable.
    const Case cases[] = {
        { "as written", listText (body).replace ("\n", "\r\n") + "\r\n", true },
        { "a blank in the closing tag", "<ZELV_PRESET_LIST>" + body + "</ZELV_PRESET_LIST >", true },
        { "a comment after the list", closed + "\n<!-- my presets -->\n", true },
        { "comments and blanks between entries", "<ZELV_PRESET_LIST>\n  <!-- a -->\n  " + body + "\n\n</ZELV_PRESET_LIST>", true },
        { "cut inside the closing tag", closed.dropLastCharacters (2), false },
        { "cut inside an entry", closed.substring (0, 50), false },
        { "another program's document", "<ZELV_CONFIG><MIDI/></ZELV_CONFIG>", false },
        { "tags crossed", "<ZELV_PRESET_LIST><LIST_GROUP NAME=\"Mine\"></ZELV_PRESET_LIST></LIST_GROUP>", false },
        { "binary garbage", juce::String::fromUTF8 ("PK\x03\x04\x01garbage"), false },
    };

    addFactoryPackage ("a.ZVL", presetText ("f1"), "Factory");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingNotices told;
        // Copies set aside by earlier cases go first, or the count of one below would be wrong
        // from the second damaged case on.
        for (const auto& aside : folders.userData().findChildFiles (juce::File::findFiles, false, "zelv_preset.PST.bad-*"))
            aside.deleteFile();
        writeText (userList(), c.text);

        readLists();

        const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zelv_preset.PST.bad-*");

        if (c.readable)
        {
            EXPECT_EQ (groupNames(), juce::StringArray ("Mine", "Factory"));
            EXPECT_EQ (entryNames (0), juce::StringArray ("one", "two"));
            // Reading a good file must not rewrite it: its line ends and comments are still there.
            EXPECT_EQ (userList().loadFileAsString(), c.text);
            EXPECT_TRUE (aside.isEmpty());
            EXPECT_TRUE (told.notices().empty());
        }
        else
        {
            EXPECT_EQ (groupNames(), juce::StringArray ("Factory"));
            ASSERT_EQ (aside.size(), 1);
            EXPECT_EQ (aside[0].loadFileAsString(), c.text);
            ASSERT_EQ (told.notices().size(), 1u);
            EXPECT_TRUE (told.notices()[0].text.contains (userList().getFullPathName()));
        }
    }
}

TEST_F (ZelvPresetListTest, AFolderWhereTheUserListShouldBeIsLeftAloneAndToldOnce)
{
    addFactoryPackage ("a.ZVL", presetText ("f1"), "Factory");
    // A folder stands at the path of the file, so it can be neither read as a list nor written
    // over.
    ASSERT_TRUE (userList().createDirectory());
    writeText (userList().getChildFile ("mine.txt"), "kept");

    readLists();
    EXPECT_FALSE (list.writePresetList());
    readLists();

    EXPECT_EQ (groupNames(), juce::StringArray ("Factory"));
    EXPECT_TRUE (userList().isDirectory());
    EXPECT_EQ (userList().getChildFile ("mine.txt").loadFileAsString(), "kept");
    // One notice covers two reads and a failed write. The folder isn't moved aside as a damaged
    // file would be.
    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_TRUE (notices.notices()[0].text.contains (userList().getFullPathName()));
}

TEST_F (ZelvPresetListTest, CorruptUserListIsKeptAsideOnceAndFactoryPresetsStillLoad)
{
    addFactoryPackage ("a.ZVL", presetText ("f1"), "Factory");
    const auto corrupt = listText (groupText ("Mine", presetText ("precious"))).dropLastCharacters (30);
    writeText (userList(), corrupt);

    readLists();

    EXPECT_EQ (groupNames(), juce::StringArray ("Factory"));
    ASSERT_EQ (notices.notices().size(), 1u);
    // Moved, not copied: the old path is free for the next save.
    EXPECT_FALSE (userList().exists());

    const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zelv_preset.PST.bad-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), corrupt);

    // The next save writes a new list beside the kept one.
    ASSERT_TRUE (list.writePresetList());
    EXPECT_TRUE (userList().existsAsFile());
    EXPECT_EQ (aside[0].loadFileAsString(), corrupt);
    EXPECT_EQ (notices.notices().size(), 1u);
}

TEST_F (ZelvPresetListTest, ListSpoiltByAnotherProgramIsKeptAsideBeforeBeingWritten)
{
    writeText (userList(), listText (groupText ("Mine", presetText ("a"))));
    readLists();
    // The file is damaged after the good read, so writePresetList has to notice it by itself; it
    // puts the damaged text aside and then writes a list that can be read.
    writeText (userList(), "<ZELV_PRESET_LIST><LIST_GR");

    ASSERT_TRUE (list.writePresetList());

    EXPECT_EQ (folders.userData().findChildFiles (juce::File::findFiles, false, "zelv_preset.PST.bad-*").size(), 1);
    EXPECT_EQ (notices.notices().size(), 1u);
    EXPECT_TRUE (PresetGroup::readFile (userList()) != nullptr);
}

TEST_F (ZelvPresetListTest, FailedWriteIsReported)
{
    userList().createDirectory();  // nothing can be written there
    readLists();
    EXPECT_FALSE (list.writePresetList());
}

TEST_F (ZelvPresetListTest, ImportTakesOnePresetAndRefusesAnythingElseLeavingTheListAlone)
{
    writeText (userList(), listText (groupText ("Mine", presetText ("Known") + presetText ("Other"))));
    readLists();

    const auto exported = folders.temp().getChildFile ("Known.PST");
    // 1001 is group 1, entry 1: the thousands give the group and the rest the position, both
    // counted from 1.
    ASSERT_TRUE (list.exportPreset (1001, exported));
    // A preset whose name is already in the list gives the ID of that one; a new name gives -1 and
    // a file that can't be used gives -2.
    EXPECT_EQ (list.checkPresetFileToImport (exported), 1001);
    EXPECT_EQ (list.getImportPresetName(), "Known");

    // This preset has no name, so it is taken as DEFAULT, which the list doesn't contain.
    const auto fresh = writeText (folders.temp().getChildFile ("fresh.pst"), listText ("<PRESET/>", "x"));
    EXPECT_EQ (list.checkPresetFileToImport (fresh), -1);
    EXPECT_EQ (list.getImportPresetName(), "DEFAULT");

    const std::pair<const char*, juce::String> refused[] = {
        { "two presets", listText (presetText ("a") + presetText ("b")) },
        { "no preset", listText ("<OTHER/>") },
        { "empty file", {} },
        { "malformed", listText (presetText ("a")).dropLastCharacters (5) },
        { "foreign", "<SOMETHING_ELSE>" + presetText ("a") + "</SOMETHING_ELSE>" },
    };

    for (const auto& [what, text] : refused)
    {
        const auto file = writeText (folders.temp().getChildFile (juce::String (what) + ".PST"), text);
        EXPECT_EQ (list.checkPresetFileToImport (file), -2) << what;
    }

    EXPECT_EQ (list.checkPresetFileToImport (folders.temp().getChildFile ("none.PST")), -2);
    // The check alone adds nothing to the list in memory or to the user's file.
    EXPECT_EQ (entryNames (0), juce::StringArray ("Known", "Other"));
    EXPECT_EQ (PresetGroup::readFile (userList())->entries.size(), 2);
}

TEST_F (ZelvPresetListTest, LookupsByIdAndName)
{
    addFactoryPackage ("a.ZVL", presetText ("f1") + presetText ("same"), "Factory");
    writeText (userList(), listText (groupText ("Mine", presetText ("m1") + presetText ("same"))));
    readLists();
    ASSERT_EQ (groupNames(), juce::StringArray ("Mine", "Factory"));

    EXPECT_EQ (list.getPresetName (1002), "same");
    // 1000 has position 0, 1003 lies behind the two entries of Mine, and 3001 names a third group
    // where there are two.
    EXPECT_EQ (list.getEntry (1000), nullptr);
    EXPECT_EQ (list.getEntry (1003), nullptr);
    EXPECT_EQ (list.getEntry (3001), nullptr);
    EXPECT_TRUE (list.isPresetFactory (2001));
    EXPECT_TRUE (list.isPresetReadOnly (2001));
    EXPECT_FALSE (list.isPresetReadOnly (1001));
    EXPECT_EQ (list.findPresetIdByName ("same"), 1002);
    EXPECT_EQ (list.findPresetIdByName ("SAME"), -1);
    EXPECT_TRUE (list.isPresetNameInGroup ("same", 0));
    // The user's preset has replaced the factory one of the same name even though their groups
    // differ, so group 1 no longer has it.
    EXPECT_FALSE (list.isPresetNameInGroup ("same", 1));
    EXPECT_TRUE (list.isPresetNameFreeOutsideGroup ("nothing", 1));
    EXPECT_FALSE (list.isPresetNameFreeOutsideGroup ("m1", 1));
    // m1 is in group 0, so it isn't free outside group 1, but passing 0 as the last argument
    // exempts it.
    EXPECT_TRUE (list.isPresetNameFreeOutsideGroupOrCurrent ("m1", 1, 0));
    EXPECT_EQ (list.firstPresetId(), 1001);
}
}
