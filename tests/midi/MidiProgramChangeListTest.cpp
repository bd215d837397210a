/*
 * Checks the list that pairs program numbers with preset names, both when edited directly and when
 * stored as text. The stored form is two explanatory lines followed by records of number, name and
 * group separated by semicolons. Reading keeps only entries with a usable number and name, while
 * writing lists each preset of the given groups, with -1 for those without a number. A separate
 * check decides whether some bytes are a list at all.
 */
#include "midi/MidiProgramChangeList.h"

#include "LibraryFixtures.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::Pair;

namespace
{
// Keeps the order of the list, so the comparisons below check the order as well as the contents.
std::vector<std::pair<int, juce::String>> entriesOf (const MidiProgramChangeList& list)
{
    std::vector<std::pair<int, juce::String>> entries;

    for (int i = 0; i < list.size(); ++i)
        entries.emplace_back (list.getNumber (i), list.getPresetName (i));

    return entries;
}

// Takes the length from the string instead of searching for an end, so zero bytes inside the text
// are kept.
juce::MemoryBlock bytesOf (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

// Both sides are unique: giving a number to a second preset takes it from the first, and giving a
// preset a second number drops its old one. That is why 6 finds nothing at the end and Pibroch has
// no number.
TEST (MidiProgramChangeListTest, ANumberAndAPresetStandInOneEntryAtMost)
{
    MidiProgramChangeList list;
    list.setProgramChange ("Pibroch", 5);
    list.setProgramChange ("March", 6);
    list.setProgramChange ("Reel", 5);     // takes 5 from Pibroch
    list.setProgramChange ("March", 7);    // replaces March's 6
    EXPECT_THAT (entriesOf (list), ElementsAre (Pair (5, "Reel"), Pair (7, "March")));

    EXPECT_EQ (list.getProgramChangeForPreset ("March"), 7);
    EXPECT_EQ (list.getProgramChangeForPreset ("Pibroch"), -1);
    EXPECT_EQ (list.getPresetForProgramChange (5), "Reel");
    EXPECT_EQ (list.getPresetForProgramChange (6), "");
    EXPECT_EQ (list.indexOfPreset ("march"), -1);  // names match exactly

    // A number of -1 removes the preset's entry, in line with -1 being the answer for a preset
    // without one.
    list.setProgramChange ("Reel", -1);
    EXPECT_THAT (entriesOf (list), ElementsAre (Pair (7, "March")));
    list.removeAt (0);
    EXPECT_EQ (list.size(), 0);
}

TEST (MidiProgramChangeListTest, ReadingTakesEveryRecordLineAndSkipsTheRest)
{
    MidiProgramChangeList list;
    // Must be gone afterwards: reading replaces the contents rather than adding to them.
    list.setProgramChange ("Old", 99);
    // Numbers below 1, missing numbers, empty names and text that is not UTF-8 are skipped.
    // Leading digits are enough, so 12abc reads as 12, and blanks or a plus sign before the number
    // do no harm. Lines may end in LF, CR LF or CR alone. Later records win: Latest takes 8 from
    // Later, then moves to 9, so 8 ends up unused.
    list.readFrom (bytesOf ("First explanatory line\nSecond; with a separator\n"
                            "0;Zero;g\n-1;Unassigned;g\nword;Word;g\n;NoNumber;g\n4;;g\nno separator\n"
                            "12abc;Digits first;g\n3;No group\r\n  +5;Blanks and sign;x;y\r"
                            "8;Later;g\n8;Latest;g\n9;Latest;g\n2;Caf\xc3\xa9;g\n6;Not \xe9 UTF-8;g"));

    EXPECT_THAT (entriesOf (list), ElementsAre (Pair (12, "Digits first"), Pair (3, "No group"),
                                                Pair (5, "Blanks and sign"), Pair (9, "Latest"),
                                                Pair (2, juce::String::fromUTF8 ("Caf\xc3\xa9"))));
}

TEST (MidiProgramChangeListTest, ZeroBytesEndLinesLikeLineFeeds)
{
    const std::string text = "a\nb\n1;One;g\n2;Two;g\n";
    std::string withZeros = "a\nb\n1;One;g\n";
    // The lengths are given because a string built from a literal alone would stop at its first
    // zero byte. The extra zeros make empty lines, which add no entry.
    withZeros += std::string ("\0\0", 2) + "2;Two;g\n" + std::string ("\0\0\0", 3);

    MidiProgramChangeList plain, zeros;
    plain.readFrom (bytesOf (text));
    zeros.readFrom (bytesOf (withZeros));
    EXPECT_EQ (entriesOf (zeros), entriesOf (plain));
    EXPECT_EQ (zeros.size(), 2);
}

// Groups keep the order they are given in and an empty group writes nothing. Within a group
// capitals sort before small letters, hence Twin before reel and B before a, and a preset listed
// twice is written twice.
TEST (MidiProgramChangeListTest, WritesEveryPresetGroupByGroupOrderedByNameAndReadsItBack)
{
    MidiProgramChangeList list;
    list.setProgramChange ("reel", 3);
    list.setProgramChange ("Twin", 4);
    list.setProgramChange ("Gone", 5);  // not a preset any more: not written

    const std::vector<MidiProgramChangeList::PresetGroup> groups {
        { "Factory", { "reel", "Twin", "March", "Twin" } },
        { "Empty", {} },
        { "Mine", { "B", "a" } },
    };

    const auto text = list.toText ("line one", "line two", groups);
    EXPECT_EQ (text, "line one\nline two\n"
                     "-1;March;Factory\n4;Twin;Factory\n4;Twin;Factory\n3;reel;Factory\n"
                     "-1;B;Mine\n-1;a;Mine\n");

    MidiProgramChangeList reread;
    reread.readFrom (zelvtest::textBytes (text));
    // The two lines for Twin become one entry again, the -1 lines give none, and the order is now
    // that of the file.
    EXPECT_THAT (entriesOf (reread), ElementsAre (Pair (4, "Twin"), Pair (3, "reel")));
    EXPECT_FALSE (MidiProgramChangeList::isForeign (zelvtest::textBytes (text)));
}

TEST (MidiProgramChangeListTest, NamesWithSeparatorsOrLineEndsReadBackWholeAndPlainOnesAreWrittenAsBefore)
{
    // What a reader that takes the name up to the next ";" finds in the file.
    const auto olderReaderNames = [] (const juce::String& text)
    {
        juce::StringArray names;
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.containsChar (';'))
                names.add (line.fromFirstOccurrenceOf (";", false, false).upToFirstOccurrenceOf (";", false, false));
        return names;
    };

    // plain marks the cases whose record must appear in the file exactly as typed.
    struct Case { juce::String name, group; bool plain; };

    // Written unchanged, A;B would read back as A, and a line break would split the record in two.
    // A percent sign alone needs no special form, but a name that already contains %3B beside a
    // real semicolon must come back with both intact. A semicolon in the group is enough to make a
    // record not plain.
    const Case cases[] = {
        { "Highland Pipes", "Factory", true },
        { "50% drones, \"loud\"", "Mine", true },
        { "A;B", "Mine", false },
        { "Two\nlines", "Mine", false },
        { "Old\r\nstyle;;", "Mine", false },
        { "Plain", "My;group", false },
        { "%3B stays %3B; really", "Mine", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiProgramChangeList list;
        list.setProgramChange (c.name, 9);
        const auto text = list.toText ("first", "second", { { c.group, { c.name, "Other" } } });

        MidiProgramChangeList read;
        read.readFrom (bytesOf (text.toStdString()));
        EXPECT_EQ (read.getPresetForProgramChange (9), c.name);
        EXPECT_EQ (read.getProgramChangeForPreset (c.name), 9);
        // A line break from a name or group that reached the file would raise this count.
        EXPECT_EQ (juce::StringArray::fromLines (text).size(), 5);  // two explanatory lines, two records, the end

        if (c.plain)
        {
            EXPECT_TRUE (text.contains ("\n9;" + c.name + ";" + c.group + "\n")) << text;
            EXPECT_TRUE (olderReaderNames (text).contains (c.name));
        }

        EXPECT_TRUE (text.contains ("\n-1;Other;")) << text;  // the other preset stays plain
    }
}

// A file edited by hand still belongs to the program, and so does an empty one or one with nothing
// but header lines. Several lines without a single record are foreign, and so are control bytes,
// even after a valid record. A line numbered -1 counts as a record here, although reading makes no
// entry from it.
TEST (MidiProgramChangeListTest, TellsAForeignFileFromAnEditedOne)
{
    struct Case
    {
        std::string bytes;
        bool foreign;
    };

    const Case cases[] = {
        { "", false },
        { "header\nheader\n", false },
        { "header\nheader\n-1;Unassigned;g\nnot a record\n", false },
        { "header\nheader\n7;Edited by hand", false },
        { "header only, no records\n", false },
        { "name,value\nvolume,3\nbalance,4\n", true },
        { "<?xml version=\"1.0\"?>\n<ZELV_CONFIG>\n<MIDI/>\n</ZELV_CONFIG>\n", true },
        { std::string ("h\nh\n1;A;g\n\x01\x02\x03\x7f", 14), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiProgramChangeList::isForeign (bytesOf (c.bytes)), c.foreign) << c.bytes;
}
}
