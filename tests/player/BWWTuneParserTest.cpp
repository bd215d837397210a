// Reading BWW text into a play list: lines and headers, notes and lengths, accidentals, time
// signatures, duration marks, and the tunes the factory library ships.
#include "player/BWWTuneParser.h"

#include "LibraryFixtures.h"
#include "TuneFixtures.h"

#include <gtest/gtest.h>

#include <set>

using zelvtest::bww;
using zelvtest::describe;
using zelvtest::expectEntries;

namespace
{
TEST (BWWTuneParserLines, EachKindOfLineIsReadOrSkipped)
{
    expectEntries ({
        { "LA_4 B_8", "LA=1 B=0.5" },                         // no marker word: every word is read
        { "! LA_4 B_8", "LA=1 B=0.5" },
        { "LA_4", "LA=1" },
        { "!LA_4 B_8", "B=0.5" },                             // the marker glued to a note takes it along
        { "\tLA_4\t\tB_8   ", "LA=1 B=0.5" },                 // tabs and runs of blanks separate like one
        { "& LA_4", "LA=1" },
        { "&", "" },
        { "! LA_4\r\n! B_8\r\n", "LA=1 B=0.5" },
        { "\"Tune\",(T,L,0) & sharpc C_4", "C#=1" },         // a header line going on as a staff line
        { "\"Tune\",(T,L,0) ! LA_4", "LA=1" },
        { "\"Tune\",(T,L,0) LA_4", "" },                      // neither "&" nor "!": a text line
        { "Bagpipe notes LA_4", "" },
        { "MIDINoteMappings,(LA_4)", "" },
        { "FontSizes,LA_4", "" },
        { "TuneTempo,LA_4", "" },
        { "bagpipe LA_4", "LA=1" },                           // prefixes are case-sensitive
    });
}

TEST (BWWTuneParserLines, TheFirstQuotedTextIsTheTitleAndTheOthersAreComments)
{
    const auto tune = bww ("\"  \"\n\"First tune\",(T,L)\n\"\"\n\"Second\"\nLA_4\n\" Third \"");
    EXPECT_EQ (tune->title, "First tune");
    EXPECT_EQ (tune->comments, juce::StringArray ({ "Second", " Third " }));

    EXPECT_TRUE (bww ("LA_4")->title.isEmpty());
    EXPECT_EQ (bww ("\"Caf\xc3\xa9\"")->title, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
    EXPECT_EQ (bww ("\"Caf\xe9\"")->title, juce::String ("Caf") + juce::String::charToString (0xe9)); // not UTF-8
}

TEST (BWWTuneParserLines, TheTempoLineGivesAWholeTempoWithinTheRange)
{
    const std::pair<const char*, int> cases[] = { { "TuneTempo,90", 90 }, { "TuneTempo,  72", 72 },
                                                  { "TuneTempo,90bpm", 90 }, { "TuneTempo,0", 1 },
                                                  { "TuneTempo,", 1 }, { "TuneTempo,-5", 1 },
                                                  { "TuneTempo,400", 360 },
                                                  { "TuneTempo,99999999999999999999", 360 },
                                                  { "TuneTempo,60\nTuneTempo,80", 80 } };
    for (auto [text, tempo] : cases)
    {
        const auto tune = bww (text);
        EXPECT_TRUE (tune->hasTempo) << text;
        EXPECT_EQ (tune->tempo, tempo) << text;
    }

    EXPECT_FALSE (bww ("LA_4")->hasTempo);
}

TEST (BWWTuneParserNotes, TheNumberAfterTheBarGivesFourOverItBeats)
{
    expectEntries ({
        { "LG_4 LA_4 B_4 C_4 D_4 E_4 F_4 HG_4 HA_4", "LG=1 LA=1 B=1 C=1 D=1 E=1 F=1 HG=1 HA=1" },
        { "LA_8 LA_16 LA_2 LA_1 LA_32", "LA=0.5 LA=0.25 LA=2 LA=4 LA=0.125" },
        { "REST_2 REST_4", "R=2 R=1" },
        { "LAr_8 HGl_16", "LA=0.5 HG=0.25" },      // beam marks between the note and the bar
        { "la_8 Rest_4", "" },                     // letter case is significant
        { "C_4 C C_", "C=1" },                     // "C" is common time, "C_" cut time
        { "LA_0.0001", "LA=10000" },               // no note lasts longer than the longest entry
    });
}

TEST (BWWTuneParserNotes, ANoteWithoutAUsableLengthAddsNothing)
{
    for (auto* token : { "LA", "LA_", "LA_0", "LA_-4", "LA_x", "LA_ 8", "LA_1e-400", "LA_1e400", "LA_nan", "LA_inf",
                         "REST", "REST_0" })
        EXPECT_EQ (describe (bww (std::string ("LA_4 ") + token + " B_4")->entries), "LA=1 B=1") << token;

    // The whole tune stays finite.
    const auto tune = bww ("LA_0 LA_1e-320 B_4");
    EXPECT_EQ (tune->length, 1.0);
}

TEST (BWWTuneParserNotes, DecimalNumbersAreReadAsTheFormatWritesThem)
{
    const std::pair<const char*, double> cases[] = { { "8", 8.0 }, { " 16x", 16.0 }, { "1.5e1", 15.0 }, { "x", 0.0 },
                                                     { "", 0.0 }, { "-4", -4.0 }, { ".5", 0.5 }, { "2.", 2.0 },
                                                     { "1e", 1.0 }, { "1e+2", 100.0 }, { "0x10", 0.0 } };
    for (auto [text, value] : cases)
        EXPECT_DOUBLE_EQ (BWWTuneParser::decimalValue (text), value) << text;
}

TEST (BWWTuneParserAccidentals, AnAccidentalMovesItsDegreeUntilTheNextStaffLine)
{
    expectEntries ({
        { "& sharpf sharpc F_4 C_4 B_4", "F#=1 C#=1 B=1" },
        { "& sharpc C_4\n& C_4", "C#=1 C=1" },             // cleared at the next staff line
        { "& sharpc C_4\n! C_4", "C#=1 C#=1" },            // a music line keeps them
        { "& sharphg LG_4 HG_4", "LG#=1 HG#=1" },           // LG and HG share the degree G
        { "& flatla LA_4 HA_4", "LG#=1 HG#=1" },
        { "& sharpla naturalla LA_4", "LA=1" },
        { "& sharplg LG_4", "LG=1" },                       // no sharp is written for LG
        { "& sharpf naturallg F_4", "F#=1" },
        { "& sharpc cg C_4", "c# C#=1" },                   // gracenotes take them too
        { "& flatb flatc flatd flate flatf B_4 C_4 D_4 E_4 F_4", "LA#=1 B=1 C#=1 75=1 E=1" },
    });
}

TEST (BWWTuneParserTimeSignatures, SignaturesOfEighthsSixteenthsAndHalvesSetTheTimeFactor)
{
    const std::pair<const char*, double> cases[] = {
        { "LA_4", 1.0 },   { "2_8", 2.0 },    { "6_8", 2.0 },  { "12_8", 2.0 },  { "13_8", 1.0 }, { "15_8", 2.0 },
        { "18_8", 2.0 },   { "21_8", 2.0 },   { "24_8", 1.0 }, { "2_16", 4.0 },  { "12_16", 4.0 }, { "15_16", 1.0 },
        { "2_2", 0.5 },    { "3_2", 0.5 },    { "4_2", 1.0 },  { "C_", 0.5 },    { "6_8 C", 1.0 }, { "2_4 3_4 4_4", 1.0 },
        { "6_8 2_4", 2.0 }, { "6_8 2_2", 0.5 }, { "06_8", 1.0 }, { "6_8\n& 9_8", 2.0 } };

    for (auto [text, factor] : cases)
        EXPECT_EQ (bww (std::string ("& ") + text)->timeFactor, factor) << text;
}

TEST (BWWTuneParserDurationMarks, DotsFermatasAndTripletsLengthenTheNotesBefore)
{
    expectEntries ({
        { "LA_4 'la", "LA=1.5" },
        { "LA_4 ''la", "LA=1.75" },
        { "LA_4 fermatla", "LA=1.75" },
        { "LA_4 '3", "LA=1.5" },                            // any other mark of an ending counts as a dot
        { "LA_4 'intro 'bis", "LA=1" },
        { "'la LA_4", "LA=1" },                             // a dot before any note changes nothing
        { "gg 'hg", "hg(1.5)" },
        { "LA_8 B_8 C_8 ^3e", "LA=0.3333 B=0.3333 C=0.3333" },
        { "^3s LA_8 B_8 gg C_8 ^3e", "LA=0.3333 B=0.3333 hg C=0.3333" },
        { "LA_4 B_8 C_8 D_8 ^3e", "LA=1 B=0.3333 C=0.3333 D=0.3333" }, // the three latest melody notes
        { "C_8 ^3e", "C=0.3333" },
        { "LA_8 B_8 C_8 gg ^3e", "LA=0.3333 B=0.3333 C=0.3333 hg" }, // a gracenote last: the melody note before it
        { "gg ^3e", "hg" },
    });

    // Dots upon dots stay finite.
    std::string text = "LA_4";
    for (int i = 0; i < 3000; ++i)
        text += " ''la";
    EXPECT_EQ (bww (text)->entries.front().duration, TuneNoteList::maxBeats);
}

TEST (BWWTuneParserTunes, TheShippedTunesReadWholeAtTheirLengths)
{
    struct Shipped
    {
        const char* file;
        const char* title;
        double beats, timeFactor;
        int tempo;
    };

    const Shipped tunes[] = { { "glen_ardrin_lament.bww", "Glen Ardrin Lament", 72.0, 1.0, 60 },
                              { "kerrow_bridge.bww", "Kerrow Bridge", 64.0, 1.0, 76 },
                              { "lantern_at_skerrow.bww", "The Lantern at Skerrow", 96.0, 2.0, 80 },
                              { "embellishment_exercises.bww", "Embellishment Exercises", 61.5, 1.0, 60 } };

    const auto folder = zelvtest::builtFactoryLibrary().getChildFile ("Tunes");
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.bww"), (int) std::size (tunes));

    // Only bar lines and the time signatures of quarter notes go unread.
    const std::set<std::string> unread = { "!", "!I", "2_4", "3_4", "4_4" };

    for (const auto& shipped : tunes)
    {
        SCOPED_TRACE (shipped.file);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile (shipped.file).loadFileAsData (bytes));

        std::vector<std::string> untaken;
        const auto tune = BWWTuneParser::parse (bytes.getData(), bytes.getSize(), &untaken);
        EXPECT_EQ (tune->title, shipped.title);
        EXPECT_EQ (tune->comments.size(), 2);
        EXPECT_NEAR (tune->length, shipped.beats, 1.0e-9);
        EXPECT_EQ (tune->timeFactor, shipped.timeFactor);
        EXPECT_EQ (tune->tempo, shipped.tempo);

        for (const auto& token : untaken)
            EXPECT_TRUE (unread.count (token) > 0) << token;

        // Every note lies on the Highland chanter's scale (F and C sharpened).
        for (const auto& e : tune->entries)
            EXPECT_TRUE (std::set<int> ({ -1, 67, 69, 71, 73, 74, 76, 78, 79, 81 }).count (e.note) > 0) << e.note;
    }
}
}
