// The embellishment tokens of BWW tunes and the gracenotes they add, family by family, and the
// movements that reshape the melody note before them.
#include "player/BWWEmbellishments.h"

#include "TuneFixtures.h"

#include <gtest/gtest.h>

using zelvtest::describe;
using zelvtest::expectEntries;

namespace
{
TEST (BWWEmbellishments, TheTenFamiliesHoldTheirTokens)
{
    const auto& table = BWWEmbellishments::get();
    // Families are numbered from 1 and the array from 0, hence family - 1 below. The array needs
    // an entry for each family up to numFamilies, or the loop reads past its end.
    const int counts[] = { 16, 30, 23, 23, 35, 33, 36, 45, 116, 9 };

    for (int family = 1; family <= BWWEmbellishments::numFamilies; ++family)
        EXPECT_EQ (table.countInFamily (family), counts[family - 1]) << "family " << family;

    // The ten counts add up to 366, so a token filed outside the families would show up here. A
    // new token changes its family's count and this total.
    EXPECT_EQ (table.size(), 366);
}

TEST (BWWEmbellishments, GracenotesAndDoubleGracenotes)
{
    // Each row gives BWW text and the entries it must produce. Lower-case names are gracenotes,
    // upper-case ones melody notes with their beats, and a row with several tokens lists their
    // gracenotes one after another: gg adds hg and tg adds ha. An empty right side means that
    // nothing is added.
    expectEntries ({
        { "ag bg cg dg eg fg gg tg", "la b c d e f hg ha" },
        { "strlg strla strb strhg", "lg la b hg" },
        { "gd", "hg d" },
        { "thg", "ha hg" },
        { "dlg ec fe gf tla", "d lg e c f e hg f ha la" },
        { "dd ee ff gg2 thha", "" },               // no double gracenote on its own note
    });
}

TEST (BWWEmbellishments, Doublings)
{
    // The prefixes change the opening gracenote: dbf is "hg f hg", tdbf opens with ha instead, and
    // hdbe drops the hg of dbe. The high notes have shapes of their own, and tdbhg and hdbha add
    // nothing.
    expectEntries ({
        { "dbd", "hg d e" },
        { "dbla", "hg la d" },
        { "dbe", "hg e f" },
        { "dbf", "hg f hg" },
        { "dbhg", "hg f" },
        { "dbha", "ha hg" },
        { "tdbf", "ha f hg" },
        { "tdbc", "ha c d" },
        { "hdblg", "lg d" },
        { "hdbe", "e f" },
        { "tdbhg hdbha", "" },
    });
}

TEST (BWWEmbellishments, StrikesDoubleAndTriple)
{
    // The digit repeats the strike: gst2b plays "b lg" twice after its hg, gst3c "c lg" three
    // times. For d, the forms with l strike to c instead of lg. lhst3d has three pairs "d c",
    // while lst3d starts on the strike and so lacks the first d.
    expectEntries ({
        { "gstd", "hg d lg" },
        { "lgstd", "hg d c" },
        { "tste", "ha e la" },
        { "tsthg", "ha hg f" },
        { "hstf", "f e" },
        { "lhstd", "d c" },
        { "gst2b", "hg b lg b lg" },
        { "ltst2d", "ha d c d c" },
        { "hst2ha", "ha hg ha hg" },
        { "st2e", "la e la" },
        { "lst2d", "c d c" },
        { "dbstf", "f hg f" },
        { "dbsthg", "hg ha hg" },
        { "gst3c", "hg c lg c lg c lg" },
        { "tst3hg", "ha hg f hg f hg f" },
        { "lhst3d", "d c d c d c" },
        { "st3ha", "hg ha hg ha hg" },
        { "lst3d", "c d c d c" },
        { "gsthg gst2hg tstha", "" },
    });
}

TEST (BWWEmbellishments, TaorluathsBirlsThrowsAndPeles)
{
    // brl is the bare "lg la lg"; abr, gbr and tbr build on it with la, "hg la" and "ha la" in
    // front. The h forms mostly drop the opening gracenote, as htar does, but hpelhg keeps it and
    // equals tpelhg.
    expectEntries ({
        { "tar", "lg d lg e" },
        { "tarb", "lg b lg e" },
        { "htar", "d lg e" },
        { "bubly", "lg d lg c lg" },
        { "brl", "lg la lg" },
        { "abr", "la lg la lg" },
        { "gbr", "hg la lg la lg" },
        { "tbr", "ha la lg la lg" },
        { "thrd", "lg d c" },
        { "hhvthrd", "d lg c" },
        { "pele", "hg e f e la" },
        { "pelc", "hg c e c lg" },
        { "tpelf", "ha f hg f e" },
        { "hpelb", "b e b lg" },
        { "lpeld", "hg d e d c" },
        { "ltpeld", "ha d e d c" },
        { "lhpeld", "d e d c" },
        { "tpelhg", "ha f ha f e" },
        { "hpelhg", "ha f ha f e" },
    });
}

TEST (BWWEmbellishments, Grips)
{
    // The rows with three names join three movements: genbain, gotro and godro give five
    // gracenotes each, and penbain, potro and podro the same without the leading hg, four each.
    expectEntries ({
        { "grp", "lg d lg" },
        { "pgrp", "lg d lg" },
        { "deda", "lg e lg" },
        { "hgrp", "d lg" },
        { "grpb", "lg b lg" },
        { "ggrpd", "hg d lg d lg" },
        { "ggrpf", "hg f lg f lg" },
        { "ggrpdb", "hg d lg b lg" },
        { "genbain gotro godro", "hg la lg d lg hg b lg d lg hg c lg d lg" },
        { "gadeda", "hg d lg e lg" },
        { "tgrpe", "ha e lg d lg" },
        { "tgrpd", "ha d ha d lg" },
        { "tgrphg", "ha hg lg f lg" },
        { "tadeda", "ha d ha e lg" },
        { "hgrpha", "ha lg d lg" },
        { "hgrphg", "hg lg d lg" },
        { "hgrpdb", "d lg b lg" },
        { "penbain potro podro", "la lg d lg b lg d lg c lg d lg" },
        { "padeda", "d lg e lg" },
        { "tgrpha ggrphg", "" },
    });
}

TEST (BWWEmbellishments, PiobaireachdMovementsAndCadences)
{
    // A number in brackets is a gracenote's length in units, and one without a number lasts one
    // unit. Longer movements can contain shorter ones: hcrunllabrea is phllabrea, "d la", followed
    // by edre, "e la f la".
    expectEntries ({
        { "edre", "e la f la" },
        { "pembari", "e lg f lg" },
        { "gedre", "hg e la f la" },
        { "dre", "la f la" },
        { "chedare", "f e hg e" },
        { "tchechere", "ha hg e ha e" },
        { "phedari", "e hg e f e" },
        { "pdili", "ha hg" },
        { "tra8", "lg(2) d c" },
        { "darodo16", "lg(2) d lg c lg(2)" },
        { "phiharin", "d(2) la lg la lg" },
        { "chelalho", "f(3) d e" },
        { "din", "lg(1.5)" },
        { "phllabrea", "d la" },
        { "tarblg", "lg b lg e" },
        { "hcrunllabrea", "d la e la f la" },
        { "tcrunblg", "lg b lg e lg f lg" },
        { "cadged", "hg e(4) d" },
        { "fcade", "e(4)" },
        { "cadaf", "ha f(4)" },
    });
}

TEST (BWWEmbellishments, MovementsThatReshapeTheNoteBeforeThem)
{
    // These tokens edit entries already in the list and may add a closing melody note. The 0.75 is
    // set, not subtracted: E_8 grows from 0.5 to 0.75 and D_2 shrinks from 2. An opening hg or ha
    // goes in front of the earlier note, and the closing note takes the accidental in force, as
    // LA# shows.
    expectEntries ({
        { "B_4 pt", "B=0.75 lg d lg e LA=0.25" },
        { "LA_4 pt", "hg LA=0.75 lg d lg e LA=0.25" },
        { "HG_4 pt", "ha HG=0.75 lg d lg e LA=0.25" },
        { "LA_4 ptb", "hg LA=0.75 lg b lg e LA=0.25" },
        { "HG_4 ptb", "hg HG=0.75 lg b lg e LA=0.25" },
        { "& sharpla LA_4 pt", "LA#=0.75 lg d lg e LA#=0.25" },
        { "LA_2 plbrea", "hg LA=2 lg d lg" },
        { "E_8 pc", "E=0.75 lg d lg e la f la E=0.25" },
        { "D_2 phtla", "hg D=0.75 d la e LA=0.25" },
        { "LA_4 ptlg", "hg LA=0.75 lg d lg e LG=0.25" },
        { "pt", "lg d lg e LA=0.25" },                      // nothing before: nothing to reshape
        { "ptb", "hg lg b lg e LA=0.25" },
        { "LA_4 gg pt", "LA=1 hg lg d lg e LA=0.25" },        // a gracenote before is left as it is
    });
}

TEST (BWWEmbellishments, EchoBeatsAreTwoUnitsLong)
{
    expectEntries ({
        { "echolg echohg echoha", "lg(2) hg(2) ha(2)" },
        { "gg echohg din", "hg hg(2) lg(1.5)" },
    });
}

TEST (BWWEmbellishments, AnUnknownTokenIsSkippedAndBecomesThePreviousUntakenOne)
{
    std::vector<std::string> untaken;
    const auto tune = zelvtest::bww ("! LA_4 dbha2 gstlg ^te _' B_4", &untaken);
    EXPECT_EQ (describe (tune->entries), "LA=1 B=1");
    // Neither the marker "!" at the start of the line nor "_'" is listed. The latter counts as
    // taken although it makes no mark right after "^te", which is why an untaken token must still
    // be remembered as the previous one.
    EXPECT_EQ (untaken, (std::vector<std::string> { "dbha2", "gstlg", "^te" }));
}
}
