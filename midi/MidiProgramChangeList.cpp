/*
 * Pairs program numbers with preset names in two parallel arrays, and converts the pairs to and
 * from lines of semicolon-separated text. Reading splits the bytes into lines, parses each into a
 * record and passes the usable ones to setProgramChange, so a later record replaces earlier ones
 * with the same number or name. Writing goes through the preset groups it is given, not through
 * the stored pairs: a preset without a number gets a line with -1, and a pair whose preset is in
 * no group is left out. The check for foreign files uses the same parser but leaves the list
 * alone.
 */
#include "midi/MidiProgramChangeList.h"

#include <algorithm>
#include <climits>

namespace
{
// Calls back with the raw bytes of every line, in order.
template <typename Callback>
void forEachLine (const juce::MemoryBlock& bytes, Callback&& callback)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    size_t start = 0;

    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];

        // A zero byte ends a line too, so callbacks never receive one.
        if (c != '\n' && c != '\r' && c != 0)
            continue;

        callback (data + start, i - start);

        // "\r\n" counts as one line end; without this step it would report an extra empty line.
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;

        start = i + 1;
    }

    // Reports a last line that has no line end; bytes that end in one give no extra empty line.
    if (start < size)
        callback (data + start, size - start);
}

// The leading decimal integer: blanks and a sign may come first, reading stops at the first
// character that is not a digit, and no digit at all reads as 0 (hasDigits tells which).
int leadingInteger (const juce::String& text, bool& hasDigits)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    long long value = 0;
    hasDigits = false;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        hasDigits = true;
        // Capping at every digit keeps the product far inside long long however many digits
        // follow: "99999999999" reads as 2147483647.
        value = std::min<long long> (value * 10 + (*p - '0'), INT_MAX);
    }

    return (int) (negative ? -value : value);
}

// A line's text; a line that is not UTF-8 reads as empty, which no record matches.
juce::String decodeLine (const char* line, size_t length)
{
    if (! juce::CharPointer_UTF8::isValidString (line, (int) length))
        return {};

    return juce::String::fromUTF8 (line, (int) length);
}

struct Record
{
    bool shaped = false;  // "number;name", whatever the number
    int number = 0;
    juce::String name;
};

// Names and groups holding the field separator or a line end are written with those characters
// (and "%") as %XX escapes, and the record ends in a fourth field saying so. Every other record
// is "number;name;group" as it always was: older readers, which take the name up to the next
// ";", read it the same.
constexpr const char* escapedMark = "escaped";

// A "%" alone does not call for escapes: "50%" is written as it stands and read back unchanged,
// because its record lacks the mark.
bool needsEscapes (const juce::String& field) { return field.containsAnyOf (";\r\n"); }

juce::String escaped (const juce::String& field)
{
    // "%" must be replaced first, or the "%" of a fresh "%3B" would be escaped again. "a%;b"
    // becomes "a%25%3Bb".
    return field.replace ("%", "%25").replace (";", "%3B").replace ("\r", "%0D").replace ("\n", "%0A");
}

// Works on UTF-8 bytes in a single pass, so "%253B" gives "%3B" and not ";".
juce::String unescaped (const juce::String& field)
{
    juce::MemoryOutputStream bytes;
    const std::string utf8 = field.toStdString();

    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto digit = [&] (size_t at)
        {
            // Past the end this gives -1, as for a character that is no hex digit, so a cut-off
            // escape such as a final "%4" is copied literally.
            return at < utf8.size() ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) utf8[at]) : -1;
        };

        if (utf8[i] == '%' && digit (i + 1) >= 0 && digit (i + 2) >= 0)
        {
            bytes.writeByte ((char) (digit (i + 1) * 16 + digit (i + 2)));
            i += 2;
        }
        else
        {
            bytes.writeByte (utf8[i]);
        }
    }

    return bytes.toUTF8();
}

Record readRecord (const juce::String& line)
{
    Record record;
    const int separator = line.indexOfChar (';');

    // Without a separator, or with nothing before it, the record stays unshaped with number 0 and
    // an empty name.
    if (separator <= 0)
        return record;

    const auto fields = juce::StringArray::fromTokens (line, ";", {});
    // A plain record is written with three fields, since a ";" in its name or group would have
    // forced escapes; the fourth field therefore tells the two forms apart.
    const bool escapes = fields.size() == 4 && fields[3] == escapedMark;

    const auto rest = line.substring (separator + 1);
    const int nameEnd = rest.indexOfChar (';');
    // The group may be missing: "5;Foo" gives the name "Foo".
    record.name = escapes ? unescaped (fields[1]) : (nameEnd >= 0 ? rest.substring (0, nameEnd) : rest);

    bool hasDigits = false;
    record.number = leadingInteger (line.substring (0, separator), hasDigits);
    record.shaped = hasDigits && record.name.isNotEmpty();
    return record;
}
}

int MidiProgramChangeList::indexOfPreset (const juce::String& name) const
{
    for (int i = 0; i < numbers.size(); ++i)
        if (presetNames[i] == name)
            return i;

    return -1;
}

int MidiProgramChangeList::getProgramChangeForPreset (const juce::String& name) const
{
    const int index = indexOfPreset (name);
    return index >= 0 ? numbers[index] : -1;
}

juce::String MidiProgramChangeList::getPresetForProgramChange (int number) const
{
    const int index = numbers.indexOf (number);
    return index >= 0 ? presetNames[index] : juce::String();
}

// Keeps numbers and names unique, which lets the lookups stop at the first match. With 5 for A and
// 7 for B, giving 5 to B removes both pairs and adds 5 for B.
void MidiProgramChangeList::setProgramChange (const juce::String& name, int number)
{
    for (int i = 0; i < numbers.size();)
    {
        // The index stays put after a removal, because the next pair has moved into its place.
        if (numbers[i] == number || presetNames[i] == name)
            removeAt (i);
        else
            ++i;
    }

    // -1 means no number: the preset's old pair is gone and none is added.
    if (number != -1)
    {
        numbers.add (number);
        presetNames.add (name);
    }
}

// Both arrays must lose the same index, or every later name would belong to the wrong number.
void MidiProgramChangeList::removeAt (int index)
{
    numbers.remove (index);
    presetNames.remove (index);
}

void MidiProgramChangeList::clear()
{
    numbers.clear();
    presetNames.clear();
}

void MidiProgramChangeList::readFrom (const juce::MemoryBlock& bytes)
{
    clear();

    forEachLine (bytes, [this] (const char* line, size_t length)
    {
        const auto record = readRecord (decodeLine (line, length));

        // Drops the -1 lines that toText writes for presets without a number.
        if (record.name.isNotEmpty() && record.number > 0)
            setProgramChange (record.name, record.number);
    });
}

juce::String MidiProgramChangeList::toText (const juce::String& firstLine, const juce::String& secondLine,
                                            const std::vector<PresetGroup>& groups) const
{
    juce::String text;
    text << firstLine << "\n" << secondLine << "\n";

    for (const auto& group : groups)
    {
        std::vector<juce::String> names (group.presetNames.begin(), group.presetNames.end());
        // Sorts a copy, so the caller's groups keep their order; the groups themselves are written
        // in the order given.
        std::stable_sort (names.begin(), names.end(),
                          [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

        for (const auto& name : names)
        {
            text << getProgramChangeForPreset (name) << ";";

            // One mark covers the whole record, so both fields are escaped when either needs it:
            // "50%" in group "a;b" becomes "50%25;a%3Bb;escaped".
            if (needsEscapes (name) || needsEscapes (group.name))
                text << escaped (name) << ";" << escaped (group.name) << ";" << escapedMark << "\n";
            else
                text << name << ";" << group.name << "\n";
        }
    }

    return text;
}

bool MidiProgramChangeList::isForeign (const juce::MemoryBlock& bytes)
{
    bool binary = false;
    int lineNumber = 0, lines = 0, records = 0;

    forEachLine (bytes, [&] (const char* line, size_t length)
    {
        // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
        // characters.
        for (size_t i = 0; i < length; ++i)
            if ((unsigned char) line[i] < 0x20 && line[i] != '\t')
                binary = true;

        // The two heading lines are checked for control characters above but, like empty lines,
        // are not expected to be records.
        if (++lineNumber <= 2 || length == 0)
            return;

        ++lines;

        if (readRecord (decodeLine (line, length)).shaped)
            ++records;
    });

    // One shaped record is enough to accept the text, even "-1;Foo;Bar"; empty bytes or headings
    // alone are accepted too.
    return binary || (lines > 0 && records == 0);
}
