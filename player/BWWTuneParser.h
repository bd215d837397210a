#pragma once

#include "player/BWWRepeats.h"
#include "player/Tune.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads a BWW text tune into a Tune: the header texts (the first non-blank quoted text is the
// title, the later ones are comments), the "TuneTempo," line, and the staff and music lines,
// whose tokens are offered in a fixed order to the accidentals, time signatures, notes, repeat
// marks, duration marks and embellishment families. The melody, the gracenotes and the repeats
// are played; every other token (ties, bar lines, clefs, layout and text tokens) is skipped.
//
// Lengths stay finite: a note without a usable length ("LA", "LA_", "LA_0", "LA_-4", "LA_x")
// adds nothing. Pure and reentrant: any thread.
class BWWTuneParser
{
public:
    // The whole file, as UTF-8 text (a byte order mark is skipped). The tokens no parser took
    // (bar lines, ties, unknown words) are listed in untaken when it is given.
    static std::unique_ptr<Tune> parse (const void* data, size_t size, std::vector<std::string>* untaken = nullptr);

    // The number of beats a note token gives ("LA_8" is 0.5 beat), or 0 when it gives none.
    static double noteBeats (std::string_view numberText);

    // The value of the decimal number at the start of the text (0 when there is none), as a
    // decimal reader of the format reads it: "8" 8, " 16x" 16, "1.5e1" 15, "x" 0.
    static double decimalValue (std::string_view text);

private:
    BWWTuneParser();

    void parseLine (std::string_view line);
    void parseTextLine (std::string_view line);
    void parseTuneTempo (std::string_view text);
    void parseStaffLine (std::string_view line);
    void parseMusicLine (std::string_view line, bool firstWordMarks = true);
    void parseToken (std::string_view token);

    bool parseAccidental (std::string_view token);
    bool parseTimeSignature (std::string_view token);
    bool parseNote (std::string_view token);
    bool parseDurationMark (std::string_view token);

    void lengthenLast (double factor);
    void makeTriplet();

    std::unique_ptr<Tune> finish();

    std::unique_ptr<Tune> tune;
    TuneNoteList list;
    BWWRepeats repeats;
    bool titlePending = true;
    std::string_view previousUntaken;
    std::vector<std::string>* untakenTokens = nullptr;
};
