/*
 * Checks groups of presets held as XML elements: reading them from text, merging two groups,
 * replacing and removing entries, and exporting to a file that is read back. Most tests build a
 * small list as text, turn it into groups with read() and compare the entry names by namesOf().
 * The factory list counter is shared by the whole program, so the tests compare it with the value
 * noted at their start and not with a fixed number.
 */
#include "params/PresetGroup.h"

#include "PresetFixtures.h"
#include "TempFolders.h"

using namespace zelvtest;

namespace
{
// The stream reads the bytes of text in place, without a copy, so text has to last until the
// groups have been built, which it does here.
std::unique_ptr<PresetGroup::GroupList> read (const juce::String& text, bool factory)
{
    juce::MemoryInputStream stream (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    return PresetGroup::readFromStream (stream, factory);
}

juce::StringArray namesOf (const PresetGroup& group)
{
    juce::StringArray names;
    for (auto* entry : group.entries)
        names.add (PresetGroup::entryName (*entry));
    return names;
}

TEST (PresetGroupTest, FactoryListGivesLooseFactoryGroupAfterItsListGroupsWithEveryEntryMarked)
{
    const auto before = PresetGroup::factoryListCounter.load();
    // The loose entries one, two and three stand around the nested group Extra. The OTHER element
    // and the lower-case preset are there to be skipped.
    const auto groups = read (listText (presetText ("one") + groupText ("Extra", presetText ("x") + "<OTHER/>")
                                            + presetText ("two") + "<preset NAME=\"lower\"/>" + presetText ("three"),
                                        "P"),
                              true);

    ASSERT_NE (groups, nullptr);
    ASSERT_EQ (groups->size(), 2);
    EXPECT_EQ (PresetGroup::factoryListCounter.load(), before + 1);

    // The nested group comes first in the result although the loose entry "one" stands before it
    // in the text.
    const auto& extra = *(*groups)[0];
    EXPECT_EQ (extra.name, "Extra");
    // Only the loose group carries the factory flag; the nested group does not, even though its
    // entries are marked as factory entries below.
    EXPECT_FALSE (extra.isFactory);
    EXPECT_EQ (namesOf (extra), juce::StringArray ("x"));

    const auto& loose = *(*groups)[1];
    EXPECT_EQ (loose.name, "P");
    EXPECT_TRUE (loose.isFactory);
    // The loose group takes the counter's new value as its order, so a factory list read later
    // gets a higher one.
    EXPECT_EQ (loose.order, before + 1);
    EXPECT_EQ (namesOf (loose), juce::StringArray ("one", "two", "three"));  // tags match exactly

    for (const auto* group : *groups)
        for (auto* entry : group->entries)
        {
            EXPECT_TRUE (PresetGroup::isFactoryEntry (*entry));
            EXPECT_TRUE (PresetGroup::isReadOnly (*entry));
        }
}

TEST (PresetGroupTest, UserListKeepsEntriesWritableAndNamesDefaultToUser)
{
    const auto before = PresetGroup::factoryListCounter.load();
    // Neither the nested group nor the list itself has a name here, so both fall back to USER.
    const auto groups = read (listText ("<LIST_GROUP>" + presetText ("a") + "</LIST_GROUP>" + presetText ("b")), false);

    ASSERT_NE (groups, nullptr);
    ASSERT_EQ (groups->size(), 2);
    EXPECT_EQ ((*groups)[0]->name, "USER");
    EXPECT_EQ ((*groups)[1]->name, "USER");
    EXPECT_FALSE ((*groups)[1]->isFactory);
    EXPECT_FALSE (PresetGroup::isReadOnly (*(*groups)[0]->entries[0]));
    EXPECT_EQ (PresetGroup::factoryListCounter.load(), before);
}

TEST (PresetGroupTest, TextThatIsNoPresetListGivesNothing)
{
    const auto before = PresetGroup::factoryListCounter.load();

    // In turn: no XML, a list with nothing in it, a list cut off in the middle, a different root
    // tag, and empty text.
    for (const auto& text : { juce::String ("not xml at all"), listText ({}), listText ("<PRESET NAME=\"cut"),
                              juce::String ("<OTHER_LIST>") + presetText ("a") + "</OTHER_LIST>", juce::String() })
        EXPECT_EQ (read (text, true), nullptr) << text;

    // A failed read must not use up a number, although each was read as a factory list.
    EXPECT_EQ (PresetGroup::factoryListCounter.load(), before);
}

// The entries move from the argument into the group the method is called on, and the losers of a
// name clash go to the third group.
TEST (PresetGroupTest, MergeMovesEntriesAndShadowsDuplicatesByTheRules)
{
    struct Case
    {
        const char* what;
        juce::String existing, added;
        juce::StringArray kept, shadowed;
    };

    // Marks the entry itself as read-only, because the lists below are read as user lists and
    // would otherwise hold writable entries.
    const auto ro = [] (const char* name) { return presetText (name, "READONLY=\"1\" FACTORY=\"1\""); };

    // In the first case the read-only x leaves and the user's x is added at the end, hence the
    // order y, x. In the third, two existing x entries and one added make three, of which two stay
    // and one is shadowed.
    const Case cases[] = {
        { "user entry replaces read-only one", ro ("x") + ro ("y"), presetText ("x"), { "y", "x" }, { "x" } },
        { "earlier writable entry wins", presetText ("x", "GAIN=\"1\""), presetText ("x", "GAIN=\"2\""), { "x" }, { "x" } },
        { "three writable of one name leave two", presetText ("x") + presetText ("x"), presetText ("x"), { "x", "x" }, { "x" } },
        { "entry without name counts as DEFAULT", "<PRESET/>", presetText ("DEFAULT"), { "DEFAULT" }, { "DEFAULT" } },
        { "distinct names all stay", presetText ("a"), presetText ("b"), { "a", "b" }, {} },
    };

    for (const auto& c : cases)
    {
        auto existing = read (listText (c.existing, "G"), false);
        auto added = read (listText (c.added, "G"), false);
        PresetGroup shadowed ("", false, 0);

        (*existing)[0]->mergeInto (*(*added)[0], shadowed);

        EXPECT_EQ (namesOf (*(*existing)[0]), c.kept) << c.what;
        EXPECT_EQ (namesOf (shadowed), c.shadowed) << c.what;
        // Entries are moved, not copied, so the added group must end up empty.
        EXPECT_TRUE ((*added)[0]->entries.isEmpty()) << c.what;
    }

    // The earlier writable one is the one kept.
    auto existing = read (listText (presetText ("x", "GAIN=\"1\""), "G"), false);
    auto added = read (listText (presetText ("x", "GAIN=\"2\""), "G"), false);
    PresetGroup shadowed ("", false, 0);
    (*existing)[0]->mergeInto (*(*added)[0], shadowed);
    // Both entries are called x, so GAIN tells them apart: 1 belongs to the existing group, 2 to
    // the added one.
    EXPECT_EQ ((*existing)[0]->entries[0]->getIntAttribute ("GAIN"), 1);
}

TEST (PresetGroupTest, ReplaceAndRemoveFollowTheirIndexRules)
{
    PresetGroup group ("G", false, 0);
    // The group takes ownership of the raw pointer, as it does with those given to replaceEntry
    // below.
    group.addEntry (new juce::XmlElement ("PRESET"));

    group.replaceEntry (-1, new juce::XmlElement ("IGNORED"));  // deleted, nothing changes
    EXPECT_EQ (group.entries.size(), 1);

    auto* same = group.entries[0];
    // Replacing an entry with itself must keep it, not delete it as the old occupant of the place.
    group.replaceEntry (0, same);
    EXPECT_EQ (group.entries[0], same);

    group.replaceEntry (0, new juce::XmlElement ("SECOND"));
    EXPECT_EQ (group.entries[0]->getTagName(), "SECOND");

    // The group has one entry, so index 5 lies past the end and the new element lands at index 1.
    group.replaceEntry (5, new juce::XmlElement ("APPENDED"));
    EXPECT_EQ (group.entries[1]->getTagName(), "APPENDED");

    // With false the entry is handed to the caller instead of being deleted.
    auto taken = group.removeEntry (1, false);
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (taken->getTagName(), "APPENDED");
    // With true the entry is deleted and null comes back. The second call finds the group empty
    // and gives null as well.
    EXPECT_EQ (group.removeEntry (0, true), nullptr);
    EXPECT_EQ (group.removeEntry (0, true), nullptr);
    EXPECT_TRUE (group.entries.isEmpty());
}

class PresetGroupFileTest : public TempFoldersTest
{
};

TEST_F (PresetGroupFileTest, ExportOfOneEntryReadsBackAsGroupNamedAfterPreset)
{
    auto groups = read (listText (presetText ("first") + presetText ("Second", "GAIN=\"2.5\""), "G"), false);
    const auto file = folders.userData().getChildFile ("out.pst");

    // Index 1 picks the second entry, whose name then becomes the name of the exported list.
    ASSERT_TRUE (PresetGroup::exportEntry (*(*groups)[0], file, 1));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<ZELV_PRESET_LIST NAME=\"Second\">\r\n"));

    const auto back = PresetGroup::readFile (file);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->name, "Second");
    ASSERT_EQ (back->entries.size(), 1);
    EXPECT_DOUBLE_EQ (back->entries[0]->getDoubleAttribute ("GAIN"), 2.5);

    // Every entry, with a root without NAME.
    ASSERT_TRUE (PresetGroup::exportEntry (*(*groups)[0], file, -1));
    // The root was written without a name, so reading it back gives the default USER.
    const auto all = PresetGroup::readFile (file);
    ASSERT_NE (all, nullptr);
    EXPECT_EQ (all->name, "USER");
    EXPECT_EQ (namesOf (*all), juce::StringArray ("first", "Second"));

    // Index 7 is past the two entries, so the export is refused.
    EXPECT_FALSE (PresetGroup::exportEntry (*(*groups)[0], file, 7));
    EXPECT_EQ (PresetGroup::readFile (folders.userData().getChildFile ("missing.PST")), nullptr);
}
}
