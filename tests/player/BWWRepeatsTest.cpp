// Repeated parts and first and second endings, unfolded into the play list.
#include "player/BWWRepeats.h"

#include "TuneFixtures.h"

#include <gtest/gtest.h>

namespace
{
// The notes of a play list by letter: "LA_4 B_4" is "AB".
std::string letters (const std::string& text)
{
    std::string out;
    const auto tune = zelvtest::bww (text);
    for (const auto& e : tune->entries)
        out += e.grace ? '-' : zelvtest::noteName (e.note).back();
    return out;
}

TEST (BWWRepeats, PartsAndEndingsPlayInTheOrderTheMarksSay)
{
    struct Case
    {
        const char* text;
        const char* played;
    };

    const Case cases[] = {
        { "I!'' LA_4 B_4 ''!I", "ABAB" },
        { "I!'' LA_4 ''!I I!'' B_4 C_4 ''!I", "AABCBC" },                                 // A A B B
        { "I!'' LA_4 '1 B_4 _' ''!I", "ABA" },                                             // a first ending only
        { "I!'' LA_4 '1 B_4 _' ''!I '2 C_4 _'", "ABAC" },                                  // the second ending after the end mark
        { "I!'' LA_4 '1 B_4 _' '2 C_4 _' ''!I", "ABAC" },                                  // both endings inside
        { "I!'' LA_4 D_4 '1 B_4 E_4 _' '2 C_4 F_4 _' ''!I", "ADBEADCF" },
        { "I!'' LA_4 '1 B_4 _' D_4 '2 C_4 _' ''!I", "ABDADC" },                          // the second ending leaves the first pass
        { "I!'' LA_4 '1 B_4 _' '2 C_4 _' ''!I I!'' D_4 '1 E_4 _' '2 F_4 _' ''!I", "ABACDEDF" },
        { "HA_4 I!'' LA_4 '1 B_4 _' '2 C_4 _' ''!I E_4", "AABACE" },
        { "LA_4 ''!I B_4", "AB" },                                                         // an end without a start
        { "I!'' LA_4 B_4", "AB" },                                                         // a start never closed
        { "I!'' ''!I LA_4", "A" },                                                         // an empty part copies nothing
        { "I!'' LA_4 '1 B_4 ^te _' ''!I", "AB" },                                          // "_'" after "^te" makes no mark
        { "I!'' LA_4 '1 B_4 ^te tie _' ''!I", "ABA" },                                     // ... only right after it
        { "LA_4 '1 B_4 _' ''!I", "AB" },
        { "I!'' gg LA_4 ''!I", "-A-A" },                                                   // gracenotes are copied with their notes
    };

    for (const auto& c : cases)
        EXPECT_EQ (letters (c.text), c.played) << c.text;
}

TEST (BWWRepeats, MarksAreNotedWithTheEntriesBeforeThem)
{
    BWWRepeats repeats;
    EXPECT_TRUE (repeats.parseMark ("I!''", {}, 0));
    EXPECT_TRUE (repeats.parseMark ("'1", "!", 3));
    EXPECT_TRUE (repeats.parseMark ("_'", "^te", 5));   // taken, no mark
    EXPECT_TRUE (repeats.parseMark ("_'", "!", 5));
    EXPECT_TRUE (repeats.parseMark ("''!I", {}, 5));
    EXPECT_FALSE (repeats.parseMark ("!I", {}, 5));
    EXPECT_FALSE (repeats.parseMark ("'3", {}, 5));

    const auto& marks = repeats.getMarks();
    ASSERT_EQ (marks.size(), 4u);
    EXPECT_EQ (marks[1].type, BWWRepeats::firstEnding);
    EXPECT_EQ (marks[1].count, 3);
    EXPECT_EQ (marks[3].type, BWWRepeats::partEnd);
}

TEST (BWWRepeats, MarksOutOfReachOfTheListAreIgnored)
{
    // Counts that no reading could give (beyond the list, or going back) change nothing.
    std::vector<TuneEntry> entries { { 69, 1.0, false }, { 71, 1.0, false } };
    BWWRepeats repeats;
    repeats.parseMark ("I!''", {}, 1);
    repeats.parseMark ("''!I", {}, 7);
    repeats.parseMark ("I!''", {}, 2);
    repeats.parseMark ("'1", {}, 1);
    repeats.parseMark ("_'", {}, 2);
    repeats.parseMark ("''!I", {}, 2);
    repeats.unfold (entries);
    EXPECT_EQ (zelvtest::describe (entries), "LA=1 B=1");
}
}
