/*
 * Maps embellishment tokens to lists of gracenotes and writes them into a play list. The
 * constructor fills the table when get is first called, partly by joining prefixes to note
 * suffixes and partly from written-out lists. Its order matters, because some tokens copy the
 * graces of tokens added earlier. Applying a token looks it up, reshapes the melody note before it
 * if the entry asks for that, appends the gracenotes and may then append a closing melody note.
 * Once built, the table is reached only through const access.
 */
#include "player/BWWEmbellishments.h"

#include <cassert>
#include <utility>

namespace
{
using Grace = BWWEmbellishments::Grace;
using Insert = BWWEmbellishments::Insert;

constexpr int LG = TuneNoteList::LG, LA = TuneNoteList::LA, B = TuneNoteList::B, C = TuneNoteList::C,
              D = TuneNoteList::D, E = TuneNoteList::E, F = TuneNoteList::F, HG = TuneNoteList::HG,
              HA = TuneNoteList::HA;

// The note suffixes of the tokens.
struct Suffix
{
    // Joined to a prefix to make a token: "hst" and "hg" give "hsthg".
    const char* text;
    int note;
};

// The lower-case constants pair a suffix with its note; the upper-case ones are the bare note
// numbers.
constexpr Suffix lg { "lg", LG }, la { "la", LA }, b { "b", B }, c { "c", C }, d { "d", D }, e { "e", E },
                 f { "f", F }, hg { "hg", HG }, ha { "ha", HA };

// The gracenote a prefix letter names.
int graceOf (char letter)
{
    // Every letter not listed gives HA, so a new prefix needs a case of its own.
    switch (letter)
    {
        case 'd': return D;
        case 'e': return E;
        case 'f': return F;
        case 'g': return HG;
        default:  return HA; // 't'
    }
}

// The note above n in a doubling.
int above (int n)
{
    // This is not the next note of the scale: LG, LA, B and C all give D. HG and HA would give D
    // as well, which is why their doublings are written out in the constructor.
    switch (n)
    {
        case D: return E;
        case E: return F;
        case F: return HG;
        default: return D; // LG, LA, B, C
    }
}

// The note below n in a strike (the light D forms strike on C instead).
int below (int n)
{
    // E strikes down to LA, not to D. LG would map to itself, so the strike lists in the
    // constructor start at la.
    switch (n)
    {
        case E: return LA;
        case F: return E;
        case HG: return F;
        case HA: return HG;
        default: return LG; // LA, B, C, D
    }
}

// The higher and lower notes of a pele on n.
int peleHigh (int n) { return n == E ? F : n == F ? HG : E; }
// Both pele helpers are called only for la to f. E and F have their own pairs; LA, B, C and D
// share E above and LG below.
int peleLow (int n) { return n == E ? LA : n == F ? E : LG; }

// The tail of a grip on n.
std::vector<Grace> gripTail (int n) { return { { LG }, { n == F ? F : D }, { LG } }; }

// Gives each gracenote one unit. Lists with longer gracenotes spell out their Grace values
// instead.
std::vector<Grace> notes (std::initializer_list<int> list)
{
    std::vector<Grace> graces;
    for (auto n : list)
        graces.push_back ({ n, 1.0 });
    return graces;
}

// The left side is taken by value, so it can be extended and returned while the caller's list
// stays as it was.
std::vector<Grace> operator+ (std::vector<Grace> first, const std::vector<Grace>& then)
{
    first.insert (first.end(), then.begin(), then.end());
    return first;
}

// n, z(n) repeated.
std::vector<Grace> strikes (int n, int z, int times)
{
    // strikes (B, LG, 2) gives B, LG, B, LG. The result begins on n, so a form that opens on
    // another note puts that note in front itself.
    std::vector<Grace> graces;
    for (int i = 0; i < times; ++i)
        graces = graces + notes ({ n, z });
    return graces;
}
}

const BWWEmbellishments& BWWEmbellishments::get()
{
    // The language makes this initialisation happen once even when several threads call at the
    // same time; the others wait until the table is full.
    static const BWWEmbellishments embellishments;
    return embellishments;
}

void BWWEmbellishments::add (int family, const std::string& token, std::vector<Grace> graces)
{
    Embellishment embellishment;
    embellishment.family = family;
    embellishment.graces = std::move (graces);
    // emplace keeps the entry already there when a token is repeated. Where assert is compiled
    // out, the first entry stands and the later one is dropped.
    [[maybe_unused]] const bool added = table.emplace (token, std::move (embellishment)).second;
    assert (added); // every token belongs to one family
}

void BWWEmbellishments::addReshaping (const std::string& token, bool shorten, Insert insert,
                                      std::vector<Grace> graces, int closing)
{
    add (9, token, std::move (graces));
    // The entry was just made by add, so this finds it and only fills in the remaining fields.
    auto& embellishment = table[token];
    embellishment.reshapes = true;
    embellishment.shorten = shorten;
    embellishment.insert = insert;
    embellishment.closingNote = closing;
}

BWWEmbellishments::BWWEmbellishments()
{
    // 1. Gracenotes.
    for (auto [token, note] : { std::pair { "ag", LA }, { "bg", B }, { "cg", C }, { "dg", D }, { "eg", E },
                                { "fg", F }, { "gg", HG }, { "tg", HA } })
        add (1, token, notes ({ note }));

    // The suffix forms repeat the plain gracenotes, so "strla" and "ag" both give LA. They add LG,
    // which has no plain token, and leave out HA.
    for (auto s : { lg, la, b, c, d, e, f, hg })
        add (1, std::string ("str") + s.text, notes ({ s.note }));

    // 2. Double gracenotes: the gracenote of the prefix letter, then the note.
    const std::pair<char, std::vector<Suffix>> doubles[] = {
        { 'd', { lg, la, b, c } },
        { 'e', { lg, la, b, c, d } },
        { 'f', { lg, la, b, c, d, e } },
        { 'g', { lg, la, b, c, d, e, f } },
        { 't', { lg, la, b, c, d, e, f, hg } } };

    // Each suffix list stops at the note just under the prefix's gracenote. As an example, 'g'
    // with la makes "gla", which gives HG, LA.
    for (const auto& [letter, suffixes] : doubles)
        for (auto s : suffixes)
            add (2, std::string (1, letter) + s.text, notes ({ graceOf (letter), s.note }));

    // 3. Doublings.
    const Suffix lowHand[] = { lg, la, b, c, d, e, f };

    // For B the three forms are "dbb" with HG, B, D, then "tdbb" with HA, B, D, and "hdbb" with B,
    // D and no leading gracenote.
    for (auto s : lowHand)
    {
        add (3, std::string ("db") + s.text, notes ({ HG, s.note, above (s.note) }));
        add (3, std::string ("tdb") + s.text, notes ({ HA, s.note, above (s.note) }));
        add (3, std::string ("hdb") + s.text, notes ({ s.note, above (s.note) }));
    }

    add (3, "dbhg", notes ({ HG, F }));
    add (3, "dbha", notes ({ HA, HG }));

    // 4. to 6. Strikes, single, double and triple, with their light D forms.
    const Suffix gStrike[] = { la, b, c, d, e, f };
    const Suffix tStrike[] = { la, b, c, d, e, f, hg };
    // Only these forms reach ha, as none of them puts a gracenote of HG or HA in front by prefix.
    const Suffix hStrike[] = { la, b, c, d, e, f, hg, ha };

    for (auto s : gStrike)
    {
        // The last argument is the number of strikes and goes with the family: "gstb" gives HG, B,
        // LG in family 4, and "gst2b" gives HG, B, LG, B, LG in family 5.
        add (4, std::string ("gst") + s.text, notes ({ HG }) + strikes (s.note, below (s.note), 1));
        add (5, std::string ("gst2") + s.text, notes ({ HG }) + strikes (s.note, below (s.note), 2));
        add (6, std::string ("gst3") + s.text, notes ({ HG }) + strikes (s.note, below (s.note), 3));
    }

    for (auto s : tStrike)
    {
        add (4, std::string ("tst") + s.text, notes ({ HA }) + strikes (s.note, below (s.note), 1));
        add (5, std::string ("tst2") + s.text, notes ({ HA }) + strikes (s.note, below (s.note), 2));
        add (6, std::string ("tst3") + s.text, notes ({ HA }) + strikes (s.note, below (s.note), 3));
        // Added in this loop and not in the next one, so the table has no "hstha".
        add (4, std::string ("hst") + s.text, strikes (s.note, below (s.note), 1));
    }

    for (auto s : hStrike)
    {
        add (5, std::string ("hst2") + s.text, strikes (s.note, below (s.note), 2));
        add (6, std::string ("hst3") + s.text, strikes (s.note, below (s.note), 3));
        // The low note in front counts as the first strike, so strikes is asked for one fewer than
        // the token's number. "st2b" gives LG, B, LG, and "st3b" gives LG, B, LG, B, LG.
        add (5, std::string ("st2") + s.text, notes ({ below (s.note) }) + strikes (s.note, below (s.note), 1));
        add (6, std::string ("st3") + s.text, notes ({ below (s.note) }) + strikes (s.note, below (s.note), 2));
    }

    // The light D forms can't come from the loops, because below gives LG for D: "gstd" is HG, D,
    // LG, while "lgstd" is HG, D, C.
    add (4, "lgstd", notes ({ HG, D, C }));
    add (4, "ltstd", notes ({ HA, D, C }));
    add (4, "lhstd", notes ({ D, C }));
    add (5, "lgst2d", notes ({ HG, D, C, D, C }));
    add (5, "ltst2d", notes ({ HA, D, C, D, C }));
    add (5, "lhst2d", notes ({ D, C, D, C }));
    add (5, "lst2d", notes ({ C, D, C }));
    add (5, "dbstf", notes ({ F, HG, F }));
    add (5, "dbsthg", notes ({ HG, HA, HG }));
    add (6, "lgst3d", notes ({ HG, D, C, D, C, D, C }));
    add (6, "ltst3d", notes ({ HA, D, C, D, C, D, C }));
    add (6, "lhst3d", notes ({ D, C, D, C, D, C }));
    add (6, "lst3d", notes ({ C, D, C, D, C }));

    // 7. Taorluaths, birls, throws and peles.
    add (7, "tar", notes ({ LG, D, LG, E }));
    add (7, "tarb", notes ({ LG, B, LG, E }));
    add (7, "htar", notes ({ D, LG, E }));
    add (7, "bubly", notes ({ LG, D, LG, C, LG }));
    add (7, "hbubly", notes ({ D, LG, C, LG }));
    add (7, "brl", notes ({ LG, LA, LG }));
    add (7, "abr", notes ({ LA, LG, LA, LG }));
    add (7, "gbr", notes ({ HG, LA, LG, LA, LG }));
    add (7, "tbr", notes ({ HA, LA, LG, LA, LG }));
    add (7, "thrd", notes ({ LG, D, C }));
    add (7, "hvthrd", notes ({ LG, D, LG, C }));
    add (7, "htthrd", notes ({ D, C }));
    add (7, "hhvthrd", notes ({ D, LG, C }));

    for (auto s : gStrike)
    {
        // The four notes common to all three forms. "pelb" gives HG, B, E, B, LG; on E the middle
        // and last notes change, so "pele" gives HG, E, F, E, LA.
        const auto pele = notes ({ s.note, peleHigh (s.note), s.note, peleLow (s.note) });
        add (7, std::string ("pel") + s.text, notes ({ HG }) + pele);
        add (7, std::string ("tpel") + s.text, notes ({ HA }) + pele);
        add (7, std::string ("hpel") + s.text, pele);
    }

    // The light D peles end on C where the loop's "peld" ends on LG.
    add (7, "lpeld", notes ({ HG, D, E, D, C }));
    add (7, "ltpeld", notes ({ HA, D, E, D, C }));
    add (7, "lhpeld", notes ({ D, E, D, C }));
    add (7, "tpelhg", notes ({ HA, F, HA, F, E }));
    add (7, "hpelhg", notes ({ HA, F, HA, F, E }));

    // 8. Grips.
    add (8, "grp", notes ({ LG, D, LG }));
    add (8, "pgrp", notes ({ LG, D, LG }));
    add (8, "deda", notes ({ LG, E, LG }));
    add (8, "hgrp", notes ({ D, LG }));
    add (8, "grpb", notes ({ LG, B, LG }));

    // The middle note of the tail is D except on F: "ggrpb" gives HG, B, LG, D, LG, and "ggrpf"
    // gives HG, F, LG, F, LG.
    for (auto s : gStrike)
        add (8, std::string ("ggrp") + s.text, notes ({ HG, s.note }) + gripTail (s.note));

    // The note d is left out because "tgrpd" has notes of its own further down; adding it here too
    // would break the one-entry rule of add.
    for (auto s : { la, b, c, e, f })
        add (8, std::string ("tgrp") + s.text, notes ({ HA, s.note }) + gripTail (s.note));

    for (auto s : { la, b, c, d, e, f, ha })
        add (8, std::string ("hgrp") + s.text, notes ({ s.note }) + gripTail (s.note));

    add (8, "ggrpdb", notes ({ HG, D, LG, B, LG }));
    add (8, "gadeda", notes ({ HG, D, LG, E, LG }));
    add (8, "tgrpd", notes ({ HA, D, HA, D, LG }));
    add (8, "tgrpdb", notes ({ HA, D, LG, B, LG }));
    add (8, "tgrphg", notes ({ HA, HG, LG, F, LG }));
    add (8, "tadeda", notes ({ HA, D, HA, E, LG }));
    add (8, "hgrpdb", notes ({ D, LG, B, LG }));
    add (8, "hgrphg", notes ({ HG, LG, D, LG }));

    // Second names for grips already in the table, so this must stay after the loops that add
    // them: at throws when the name is missing. "genbain" copies "ggrpla" and gives HG, LA, LG, D,
    // LG. The graces are copied into add's parameter before the table grows.
    for (auto [token, as] : { std::pair { "genbain", "ggrpla" }, { "gotro", "ggrpb" }, { "godro", "ggrpc" },
                              { "tenbain", "tgrpla" }, { "totro", "tgrpb" }, { "todro", "tgrpc" },
                              { "enbain", "hgrpla" }, { "penbain", "hgrpla" }, { "otro", "hgrpb" },
                              { "potro", "hgrpb" }, { "odro", "hgrpc" }, { "podro", "hgrpc" } })
        add (8, token, table.at (as).graces);

    add (8, "adeda", notes ({ D, LG, E, LG }));
    add (8, "padeda", notes ({ D, LG, E, LG }));

    // 9. Piobaireachd movements and cadences.
    const std::pair<std::vector<const char*>, std::vector<Grace>> movements[] = {
        { { "edre", "pedre", "edrela", "pedrela", "endari", "pendari" }, notes ({ E, LA, F, LA }) },
        { { "edrelg", "pedrelg", "embari", "pembari" }, notes ({ E, LG, F, LG }) },
        { { "edreb", "pedreb" }, notes ({ E, B, F, B }) },
        { { "edrec", "pedrec" }, notes ({ E, C, F, C }) },
        { { "edred", "pedred" }, notes ({ E, D, F, D }) },
        { { "gedre" }, notes ({ HG, E, LA, F, LA }) },
        { { "tedre" }, notes ({ HA, E, LA, F, LA }) },
        { { "dre" }, notes ({ LA, F, LA }) },
        { { "dare", "pdare", "chedare" }, notes ({ F, E, HG, E }) },
        { { "gdare" }, notes ({ HG, F, E, HG, E }) },
        { { "tdare" }, notes ({ HA, F, E, HG, E }) },
        { { "chechere", "pchechere" }, notes ({ HG, E, HA, E }) },
        { { "tchechere" }, notes ({ HA, HG, E, HA, E }) },
        { { "hchechere" }, notes ({ E, HA, E }) },
        { { "chedari", "pchedari" }, notes ({ F, E, HG, E, F, E }) },
        { { "hedari", "phedari" }, notes ({ E, HG, E, F, E }) },
        { { "hedale" }, notes ({ E, HG, E }) },
        { { "dili", "pdili" }, notes ({ HA, HG }) },
        { { "tra", "ptra", "tra8", "ptra8" }, { { LG, 2.0 }, { D }, { C } } },
        { { "htra", "phtra" }, notes ({ D, C }) },
        { { "darodo", "pdarodo" }, notes ({ LG, D, LG, C, LG }) },
        { { "darodo16", "pdarodo16" }, { { LG, 2.0 }, { D }, { LG }, { C }, { LG, 2.0 } } },
        { { "hdarodo", "phdarodo" }, notes ({ D, LG, C, LG }) },
        { { "hiharin", "phiharin" }, { { D, 2.0 }, { LA }, { LG }, { LA }, { LG } } },
        { { "rodin" }, notes ({ LG, B, LG }) },
        { { "chelalho" }, { { F, 3.0 }, { D }, { E } } },
        { { "din" }, { { LG, 1.5 } } },
        { { "lem", "lembrea" }, notes ({ LG, D, LG }) },
        { { "lemb", "lembbrea" }, notes ({ LG, B, LG }) },
        { { "hlemla", "hlemlabrea", "phllabrea" }, notes ({ D, LA }) },
        { { "hlemlg" }, notes ({ D, LG }) },
        { { "tarbrea", "tarlg" }, notes ({ LG, D, LG, E }) },
        { { "tarbbrea", "tarblg" }, notes ({ LG, B, LG, E }) },
        { { "htarla", "htarlabrea" }, notes ({ D, LA, E }) },
        { { "htarlg", "htarlgbrea" }, notes ({ D, LG, E }) },
        { { "crunl", "crunlbrea" }, notes ({ LG, D, LG, E, LA, F, LA }) },
        { { "crunlb", "crunlbbrea" }, notes ({ LG, B, LG, E, LA, F, LA }) },
        { { "hcrunlla", "hcrunllabrea" }, notes ({ D, LA, E, LA, F, LA }) },
        { { "hcrunlg" }, notes ({ D, LG, E, LA, F, LA }) },
        { { "hcrunllg" }, notes ({ D, LG, E, LG, F, LG }) },
        { { "crunllg" }, notes ({ LG, D, LG, E, LG, F, LG }) },
        { { "tcrunblg" }, notes ({ LG, B, LG, E, LG, F, LG }) },
        { { "cadged", "fcadged" }, { { HG }, { E, 4.0 }, { D } } },
        { { "cadge", "fcadge" }, { { HG }, { E, 4.0 } } },
        { { "caded", "fcaded" }, { { E, 4.0 }, { D } } },
        { { "cade", "fcade" }, { { E, 4.0 } } },
        { { "cadaed", "fcadaed" }, { { HA }, { E, 4.0 }, { D } } },
        { { "cadae", "fcadae" }, { { HA }, { E, 4.0 } } },
        { { "cadgf", "fcadgf" }, { { HG }, { F, 4.0 } } },
        { { "cadaf", "fcadaf" }, { { HA }, { F, 4.0 } } } };

    // Every spelling in a row gets its own copy of the row's graces. Rows that need other lengths
    // give the units themselves: "cadged" is HG for 1 unit, E for 4 and D for 1.
    for (const auto& [tokens, graces] : movements)
        for (auto* token : tokens)
            add (9, token, graces);

    const auto byNote = Insert::byNote, highG = Insert::highG;
    const auto grip = notes ({ LG, D, LG }), gripB = notes ({ LG, B, LG });
    const auto taorluath = grip + notes ({ E }), taorluathB = gripB + notes ({ E });
    // Built up step by step: the grip LG, D, LG, then E, then LA, F, LA. A change to grip or gripB
    // therefore reaches each movement below that is made from it.
    const auto crunluath = taorluath + notes ({ LA, F, LA }), crunluathB = taorluathB + notes ({ LA, F, LA });

    // In these rows shortening and a closing note go together: the note before is set to 0.75 beat
    // and the closing note adds 0.25, which makes one beat. Rows with -1 leave the note before at
    // its length and append no melody note.
    addReshaping ("pl", true, byNote, grip, E);
    addReshaping ("plbrea", false, byNote, grip, -1);
    addReshaping ("plb", true, highG, gripB, E);
    addReshaping ("phlla", false, highG, notes ({ D, LA }), -1);
    // The closing note varies by group. The pt rows and "phtla" close on LA, the taorluath
    // spellings ending in lg close on LG, and the pl and pc groups close on E.
    addReshaping ("pt", true, byNote, taorluath, LA);
    addReshaping ("ptbrea", false, byNote, taorluath, -1);
    addReshaping ("ptb", true, highG, taorluathB, LA);
    addReshaping ("ptbbrea", false, highG, taorluathB, -1);
    addReshaping ("phtla", true, highG, notes ({ D, LA, E }), LA);
    addReshaping ("phtlabrea", false, highG, notes ({ D, LA, E }), -1);
    addReshaping ("ptlg", true, highG, taorluath, LG);
    addReshaping ("ptblg", true, highG, taorluathB, LG);
    addReshaping ("phptlg", true, highG, notes ({ D, LG, E }), LG);
    addReshaping ("pc", true, byNote, crunluath, E);
    addReshaping ("pcbrea", false, byNote, crunluath, -1);
    addReshaping ("pcb", true, highG, crunluathB, E);
    addReshaping ("pcbbrea", false, highG, crunluathB, -1);
    addReshaping ("phcla", true, highG, notes ({ D, LA, E, LA, F, LA }), E);
    addReshaping ("phclabrea", false, highG, notes ({ D, LA, E, LA, F, LA }), -1);
    addReshaping ("phclg", true, highG, notes ({ D, LG, E, LG, F, LG }), E);
    addReshaping ("pclg", true, highG, notes ({ LG, D, LG, E, LG, F, LG }), E);
    addReshaping ("pcblg", true, highG, notes ({ LG, B, LG, E, LG, F, LG }), E);

    // 10. Echo beats: one gracenote of two units.
    for (auto s : { lg, la, b, c, d, e, f, hg, ha })
        add (10, std::string ("echo") + s.text, { { s.note, 2.0 } });
}

const BWWEmbellishments::Embellishment* BWWEmbellishments::find (std::string_view token) const
{
    // Hash and the key comparison both accept a string_view, so no string is built for the lookup.
    // The pointer returned stays good because nothing is added to the table after construction.
    const auto it = table.find (token);
    return it == table.end() ? nullptr : &it->second;
}

int BWWEmbellishments::countInFamily (int family) const
{
    // Counts by walking the whole table, so a family number that no entry has gives 0.
    int count = 0;
    for (const auto& [token, embellishment] : table)
        count += embellishment.family == family ? 1 : 0;
    return count;
}

bool BWWEmbellishments::apply (std::string_view token, TuneNoteList& list) const
{
    // The lookup comes first, so an unknown token leaves the list as it was.
    const auto* embellishment = find (token);

    if (embellishment == nullptr)
        return false;

    apply (*embellishment, list);
    return true;
}

void BWWEmbellishments::apply (const Embellishment& embellishment, TuneNoteList& list)
{
    if (embellishment.reshapes)
    {
        // The note written before the movement; a gracenote there is no melody note to reshape.
        auto* last = list.last();
        // An empty list has no last entry, and this flag also covers that case: last is followed
        // only where the flag is true.
        const bool melodyBefore = last != nullptr && last->isMelody();

        // The length is set to a fixed value, not scaled from what it was. From here on last is
        // used only before anything is appended, so it need not stay valid once the list grows.
        if (embellishment.shorten && melodyBefore)
            last->duration = 0.75;

        // This insert does not look at the note before, so HG is added even to an empty list or
        // after a gracenote.
        if (embellishment.insert == Insert::highG)
        {
            list.addNote (HG, -1.0, true, true);
        }
        else if (embellishment.insert == Insert::byNote && melodyBefore)
        {
            // After LA the extra gracenote is HG. After HG it is HA, since another HG would be the
            // same pitch as the melody note. After any other note nothing is inserted.
            if (last->note == LA)
                list.addNote (HG, -1.0, true, true);
            else if (last->note == HG)
                list.addNote (HA, -1.0, true, true);
        }
    }

    // Gracenotes go in with their units negated, so a gracenote of two units is passed as -2.0,
    // whereas the closing melody note has a positive length in beats. They follow any inserted
    // gracenote, which therefore sounds first.
    for (const auto& grace : embellishment.graces)
        list.addNote (grace.note, -grace.units, true);

    // -1 stands for no closing note, so this test relies on note numbers not being negative. The
    // closing note goes in last, after all the gracenotes.
    if (embellishment.closingNote >= 0)
        list.addNote (embellishment.closingNote, 0.25, false);
}
