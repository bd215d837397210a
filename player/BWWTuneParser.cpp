/*
 * Turns the bytes of a tune text into a Tune in one pass. Text is cut into lines, a line is routed
 * by its first characters, and the words of staff and music lines go one at a time to a chain of
 * token parsers, where the first that accepts a word ends the search. Notes and embellishments
 * collect in a shared note list that later marks change in place, so tokens must be handled in
 * reading order. The closing step comes last: it unfolds the repeats, moves the entries into the
 * tune and adds up its length.
 */
#include "player/BWWTuneParser.h"

#include "player/BWWEmbellishments.h"

#include <cmath>

namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Returns a view of the same characters, so nothing is copied and the result lasts only as long as
// the text behind it. A text of blanks alone becomes empty.
std::string_view trimmed (std::string_view s) noexcept
{
    while (! s.empty() && isBlank (s.front()))
        s.remove_prefix (1);
    while (! s.empty() && isBlank (s.back()))
        s.remove_suffix (1);
    return s;
}

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal
// instead of being read past its end.
bool startsWith (std::string_view s, std::string_view prefix) noexcept
{
    return s.substr (0, prefix.size()) == prefix;
}

// The next word of the text (blanks of any kind separate words), or an empty view at its end.
std::string_view nextWord (std::string_view& text) noexcept
{
    size_t start = 0;
    while (start < text.size() && isBlank (text[start]))
        ++start;

    size_t end = start;
    while (end < text.size() && ! isBlank (text[end]))
        ++end;

    const auto word = text.substr (start, end - start);
    // The caller's view moves past the word, which is how repeated calls walk through a line. At
    // the end of the text start equals end, and the empty word stops the loops in parseMusicLine.
    text.remove_prefix (end);
    return word;
}

// Skips leading blanks and a sign: the index after them, and whether the sign was a minus.
size_t afterBlanksAndSign (std::string_view text, bool& negative) noexcept
{
    size_t i = 0;
    while (i < text.size() && isBlank (text[i]))
        ++i;

    negative = false;
    // At most one sign is taken: "-4" gives index 1 and a minus, while "--4" stops at the second
    // minus, where the callers find no digit.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    return i;
}

// Header texts are UTF-8; bytes that are not read as Latin-1.
juce::String toText (std::string_view s)
{
    if (juce::CharPointer_UTF8::isValidString (s.data(), (int) s.size()))
        return juce::String::fromUTF8 (s.data(), (int) s.size());

    juce::String text;
    // A Latin-1 character from 0x80 up needs two bytes in UTF-8, so twice the size holds the whole
    // text without growing again.
    text.preallocateBytes (s.size() * 2);
    // The step through uint8 keeps high bytes positive where char is signed: 0xE9 becomes
    // character 233, not a negative value.
    for (auto c : s)
        text += (juce::juce_wchar) (juce::uint8) c;
    return text;
}

// Lines that start like this add nothing to the tune. Without the list they would reach the last
// branch of parseLine and have their words read as tokens.
const std::string_view ignoredLinePrefixes[] = { "Bagpipe", "MIDINoteMappings,", "InstrumentMappings,",
                                                 "GracenoteDurations,", "FrequencyMappings,", "FontSizes,",
                                                 "TuneFormat," };

struct NotePrefix
{
    std::string_view prefix;
    int note;
};

// Tested in this order: "LG" before "LA", "HG" before "HA", "REST" last.
constexpr NotePrefix notePrefixes[] = { { "LG", TuneNoteList::LG }, { "LA", TuneNoteList::LA },
                                        { "B", TuneNoteList::B },   { "C", TuneNoteList::C },
                                        { "D", TuneNoteList::D },   { "E", TuneNoteList::E },
                                        { "F", TuneNoteList::F },   { "HG", TuneNoteList::HG },
                                        { "HA", TuneNoteList::HA }, { "REST", -1 } };
}

BWWTuneParser::BWWTuneParser() : tune (std::make_unique<Tune>())
{
    tune->kind = Tune::Kind::bww;
}

// The parser works on views into data, so the bytes must stay in place until this returns; the
// texts and untaken tokens it hands out are copies. Null data counts as an empty text, and the
// result is a Tune even then, not null.
std::unique_ptr<Tune> BWWTuneParser::parse (const void* data, size_t size, std::vector<std::string>* untaken)
{
    std::string_view text (static_cast<const char*> (data), data == nullptr ? 0 : size);

    // Left in place, the mark would stand before the first line's opening characters and none of
    // the tests in parseLine would match them.
    if (startsWith (text, "\xEF\xBB\xBF"))
        text.remove_prefix (3);

    BWWTuneParser parser;
    parser.untakenTokens = untaken;

    // Lines end at a line feed or a carriage return ("\r\n" leaves an empty line, which is ignored).
    while (! text.empty())
    {
        const auto end = text.find_first_of ("\r\n");
        parser.parseLine (text.substr (0, end));
        // The last line may have no line end. Adding 1 to npos would wrap to 0, remove nothing and
        // keep the loop running for ever.
        text.remove_prefix (end == std::string_view::npos ? text.size() : end + 1);
    }

    return parser.finish();
}

std::unique_ptr<Tune> BWWTuneParser::finish()
{
    // The repeats are unfolded before the sum below, so a part played twice counts twice in the
    // length.
    repeats.unfold (list.entries());
    tune->entries = std::move (list.entries());
    list.entries().clear();

    double length = 0.0;
    for (const auto& entry : tune->entries)
        if (entry.isMelody() && entry.duration > 0.0)
            length += entry.duration;

    tune->length = length;
    // The member is handed over and left null, so finish can be called once for a parser.
    return std::move (tune);
}

//==============================================================================
void BWWTuneParser::parseLine (std::string_view line)
{
    line = trimmed (line);

    if (line.empty())
        return;

    if (line.front() == '"')
    {
        // The size test keeps a lone quote from passing as both the opening and the closing one.
        if (line.size() > 1 && line.back() == '"')
        {
            parseTextLine (line);
            return;
        }

        // A header line that goes on after its quoted text: a staff or music line may follow.
        const auto after = line.substr (line.find_last_of ('"') + 1);

        if (const auto staff = after.find ('&'); staff != std::string_view::npos)
            parseStaffLine (after.substr (staff));
        else if (const auto music = after.find ('!'); music != std::string_view::npos)
            parseMusicLine (after.substr (music));
        else
            parseTextLine (line);

        return;
    }

    if (startsWith (line, "TuneTempo,"))
    {
        // Ten is the length of "TuneTempo,", so the number starts right after the comma.
        parseTuneTempo (line.substr (10));
        return;
    }

    for (auto prefix : ignoredLinePrefixes)
        if (startsWith (line, prefix))
            return;

    if (line.front() == '&')
        parseStaffLine (line);
    else if (line.front() == '!')
        parseMusicLine (line);
    else
        parseMusicLine (line, false); // as if "! " came first: its first word is read too
}

void BWWTuneParser::parseTextLine (std::string_view line)
{
    // The line must start with a quote, which is dropped here. The text then runs to the next
    // quote or, without one, to the end of the line.
    auto text = line.substr (1);

    if (const auto quote = text.find ('"'); quote != std::string_view::npos)
        text = text.substr (0, quote);

    if (trimmed (text).empty())
        return;

    if (titlePending)
    {
        // Blanks were trimmed for the emptiness test only; those inside the quotes stay in the
        // stored text.
        tune->title = toText (text);
        titlePending = false;
    }
    else
    {
        tune->comments.add (toText (text));
    }
}

void BWWTuneParser::parseTuneTempo (std::string_view text)
{
    bool negative;
    auto i = afterBlanksAndSign (text, negative);

    long value = 0;
    // The cap keeps a long row of digits from overflowing. Reading stops at the first other
    // character, so "90.5" gives 90.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min (value * 10 + (text[i] - '0'), 1000000L);

    tune->hasTempo = true;
    // The limits also cover odd input: a text without digits, "0" and "-50" all give 1, and "999"
    // gives 360.
    tune->tempo = (double) juce::jlimit (1L, 360L, negative ? -value : value);
}

void BWWTuneParser::parseStaffLine (std::string_view line)
{
    // Accidentals last from one staff line to the next; a line that starts with "!" keeps those
    // already set.
    list.clearAccidentals();
    parseMusicLine (line);
}

void BWWTuneParser::parseMusicLine (std::string_view line, bool firstWordMarks)
{
    // A repeat mark is read together with the last untaken word before it; the reset keeps a word
    // of an earlier line out of that.
    previousUntaken = {};

    // The first word marks the line and is not read; a line of one word holds no token.
    auto rest = trimmed (line);
    if (firstWordMarks)
        nextWord (rest);

    for (auto token = nextWord (rest); ! token.empty(); token = nextWord (rest))
        parseToken (token);
}

void BWWTuneParser::parseToken (std::string_view token)
{
    // The order decides words that fit two parsers. "C" and "C_" are time signatures because that
    // test comes before the notes, while "C_8" fails it and becomes a note.
    if (parseAccidental (token) || parseTimeSignature (token) || parseNote (token)
        || repeats.parseMark (token, previousUntaken, list.size()) || parseDurationMark (token)
        || BWWEmbellishments::get().apply (token, list))
        return;

    previousUntaken = token;

    if (untakenTokens != nullptr)
        untakenTokens->emplace_back (token);
}

//==============================================================================
bool BWWTuneParser::parseAccidental (std::string_view token)
{
    // The kind is cut off the front and the rest must match a name exactly: "sharpf" leaves "f"
    // with offset 1. "sharpfx" matches none and goes on to the next parser.
    int offset = 0;

    if (startsWith (token, "natural"))
        token.remove_prefix (7);
    else if (startsWith (token, "flat"))
        offset = -1, token.remove_prefix (4);
    else if (startsWith (token, "sharp"))
        offset = 1, token.remove_prefix (5);
    else
        return false;

    // LG shares the degree G with HG, but only a natural is written for it.
    const std::pair<std::string_view, TuneNoteList::Degree> degrees[] = {
        { "hg", TuneNoteList::degreeG }, { "la", TuneNoteList::degreeA }, { "ha", TuneNoteList::degreeA },
        { "b", TuneNoteList::degreeB },  { "c", TuneNoteList::degreeC },  { "d", TuneNoteList::degreeD },
        { "e", TuneNoteList::degreeE },  { "f", TuneNoteList::degreeF } };

    if (token == "lg" && offset == 0)
    {
        list.setAccidental (TuneNoteList::degreeG, 0);
        return true;
    }

    for (auto [suffix, degree] : degrees)
    {
        if (token == suffix)
        {
            list.setAccidental (degree, offset);
            return true;
        }
    }

    return false;
}

// The factor scales the tempo for the whole tune, so a later signature replaces an earlier one.
// "6_8" gives 2, which makes beats pass twice as fast as the tempo alone says.
bool BWWTuneParser::parseTimeSignature (std::string_view token)
{
    double factor = 0.0;

    if (token == "C")
    {
        factor = 1.0;
    }
    else if (token == "C_" || token == "2_2" || token == "3_2")
    {
        factor = 0.5;
    }
    else
    {
        const auto bar = token.find ('_');

        // One or two characters must stand before the bar, the first not a zero. This also
        // guarantees that token[0] exists.
        if (bar == std::string_view::npos || bar == 0 || bar > 2 || token[0] == '0')
            return false;

        int beats = 0;
        for (size_t i = 0; i < bar; ++i)
        {
            if (token[i] < '0' || token[i] > '9')
                return false;
            beats = beats * 10 + (token[i] - '0');
        }

        const auto unit = token.substr (bar + 1);

        if (unit == "8" && ((beats >= 2 && beats <= 12) || beats == 15 || beats == 18 || beats == 21))
            factor = 2.0;
        else if (unit == "16" && beats >= 2 && beats <= 12)
            factor = 4.0;
        else
            return false;
    }

    tune->timeFactor = factor;
    return true;
}

// A word with a known prefix is taken even when it has no usable length, so "LA_x" adds no note
// and is not listed as untaken. Letters before the bar do not matter: "LAr_8" gives the same note
// as "LA_8".
bool BWWTuneParser::parseNote (std::string_view token)
{
    for (auto [prefix, note] : notePrefixes)
    {
        if (! startsWith (token, prefix))
            continue;

        const auto bar = token.find ('_');
        const auto number = trimmed (bar == std::string_view::npos ? token : token.substr (bar + 1));

        if (const auto beats = number.empty() ? 0.0 : noteBeats (number); beats > 0.0)
            list.addNote (note, beats, false);

        return true;
    }

    return false;
}

double BWWTuneParser::noteBeats (std::string_view numberText)
{
    const auto value = decimalValue (numberText);

    // Written as a negation so that NaN is refused along with zero and negative values.
    if (! (value > 0.0) || ! std::isfinite (value))
        return 0.0;

    // A quarter is one beat: 8 gives 0.5 and 1 gives 4. A value so small that the division
    // overflows gives 0 below.
    const auto beats = 4.0 / value;
    return std::isfinite (beats) && beats > 0.0 ? std::fmin (beats, TuneNoteList::maxBeats) : 0.0;
}

double BWWTuneParser::decimalValue (std::string_view text)
{
    bool negative;
    auto i = afterBlanksAndSign (text, negative);

    double mantissa = 0.0;
    int exponent = 0, significant = 0;
    bool anyDigit = false;

    const auto digit = [&] (bool fraction)
    {
        anyDigit = true;
        // Beyond 18 significant digits the mantissa stops growing. Further whole digits raise the
        // exponent to keep the magnitude, and further fraction digits are dropped. Leading zeros
        // do not count: "0.005" ends as mantissa 5, exponent -3.
        if (significant < 18)
        {
            mantissa = mantissa * 10.0 + (text[i] - '0');
            if (mantissa > 0.0)
                ++significant;
            if (fraction)
                --exponent;
        }
        else if (! fraction)
        {
            ++exponent;
        }
    };

    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        digit (false);

    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            digit (true);

    if (! anyDigit)
        return 0.0;

    // An "e" counts only when digits follow it, so "8e" and "8ex" are still 8. "1.5e1" has
    // mantissa 15 and exponent -1, which the 1 raises to 0.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        auto j = i + 1;
        bool negativeExponent = false;
        if (text[j] == '-' || text[j] == '+')
            negativeExponent = text[j++] == '-';

        if (j < text.size() && text[j] >= '0' && text[j] <= '9')
        {
            int e = 0;
            for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
                e = std::min (e * 10 + (text[j] - '0'), 100000);
            exponent += negativeExponent ? -e : e;
        }
    }

    // A zero mantissa is handled apart, since zero times an infinite power would be NaN. A result
    // that overflows to infinity is refused in noteBeats.
    const auto value = mantissa == 0.0 ? 0.0 : mantissa * std::pow (10.0, juce::jlimit (-400, 400, exponent));
    return negative ? -value : value;
}

// Longer prefixes are tested before the shorter ones they contain: "'bis" would otherwise lengthen
// a note as a dot, "''" would count as a single dot, and "^3s" would close a triplet.
bool BWWTuneParser::parseDurationMark (std::string_view token)
{
    if (startsWith (token, "'intro") || startsWith (token, "'bis"))
        return true;

    if (startsWith (token, "''"))
        lengthenLast (1.75);
    else if (startsWith (token, "'"))
        lengthenLast (1.5);
    else if (startsWith (token, "fermat"))
        lengthenLast (1.75);
    else if (startsWith (token, "^3s"))
        return true;
    else if (startsWith (token, "^3"))
        makeTriplet();
    else
        return false;

    return true;
}

void BWWTuneParser::lengthenLast (double factor)
{
    // A mark that comes before any entry finds nothing to lengthen and is still taken.
    if (auto* last = list.last())
        last->duration = TuneNoteList::limited (last->duration * factor);
}

void BWWTuneParser::makeTriplet()
{
    // The three melody notes before the mark share the length of two of the last one; gracenotes
    // between them keep theirs.
    auto* last = list.lastMelody();

    if (last == nullptr)
        return;

    // Worked out before the loop, which overwrites the last note first. Three notes of 0.5 beat
    // become 1/3 each, together 1 beat. With fewer than three melody notes, those present are
    // changed.
    const auto third = last->duration * 2.0 / 3.0;
    int changed = 0;

    for (auto it = list.entries().rbegin(); it != list.entries().rend() && changed < 3; ++it)
    {
        if (it->isMelody())
        {
            it->duration = third;
            ++changed;
        }
    }
}
