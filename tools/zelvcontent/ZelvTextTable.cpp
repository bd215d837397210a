/*
 * Parses sectioned text into a list of sections with their entries, then answers lookups on it.
 * fromFile hands its text to fromText, which keeps values as plain strings; they become numbers
 * only when a caller asks, so a bad number is reported at lookup and not at load. Sections carry
 * their source name and line so that where() can put a position into those later errors. Lookups
 * scan in file order and compare keys exactly, including case.
 */
#include "ZelvTextTable.h"

#include <stdexcept>

namespace
{
// Marked noreturn so that functions such as require may end in a call to it without returning a
// value.
[[noreturn]] void fail (const juce::String& message)
{
    throw std::runtime_error (message.toStdString());
}

// A comment starts with "#" at the start of a line or after a blank ("F#" is no comment).
juce::String stripComment (const juce::String& line)
{
    for (int i = 0; i < line.length(); ++i)
        if (line[i] == '#' && (i == 0 || juce::CharacterFunctions::isWhitespace (line[i - 1])))
            return line.substring (0, i).trim();

    return line.trim();
}
}

juce::String ZelvTextTable::Section::get (const juce::String& key, const juce::String& fallback) const
{
    for (auto& e : entries)
        if (e.key == key)
            return e.value;

    return fallback;
}

bool ZelvTextTable::Section::has (const juce::String& key) const
{
    for (auto& e : entries)
        if (e.key == key)
            return true;

    return false;
}

std::vector<juce::String> ZelvTextTable::Section::getAll (const juce::String& key) const
{
    std::vector<juce::String> values;

    for (auto& e : entries)
        if (e.key == key)
            values.push_back (e.value);

    return values;
}

juce::String ZelvTextTable::Section::require (const juce::String& key) const
{
    for (auto& e : entries)
        if (e.key == key)
            return e.value;

    fail (where() + ": missing \"" + key + "\"");
}

double ZelvTextTable::Section::getDouble (const juce::String& key, double fallback) const
{
    // The fallback serves only a missing key. A key that is present with an empty value reaches
    // parseNumber and throws.
    return has (key) ? parseNumber (get (key), where() + " " + key) : fallback;
}

std::vector<double> ZelvTextTable::Section::getNumbers (const juce::String& key) const
{
    // A missing key gives an empty list and no error, so callers that need values must check the
    // size.
    return parseNumbers (get (key), where() + " " + key);
}

std::pair<double, double> ZelvTextTable::Section::getRange (const juce::String& key, std::pair<double, double> fallback, bool allowEqual) const
{
    if (! has (key))
        return fallback;

    const auto v = getNumbers (key);

    // The size is tested first, which keeps v[0] and v[1] within the list.
    if (v.size() != 2 || v[0] > v[1] || (v[0] == v[1] && ! allowEqual))
        throw std::runtime_error ((where() + ": \"" + key + "\" is \"low high\"").toStdString());

    return { v[0], v[1] };
}

juce::String ZelvTextTable::Section::where() const
{
    // Gives for instance "modes.txt:12 [mode 3]"; a section without a name leaves out the blank
    // after its kind.
    return source + ":" + juce::String (line) + " [" + kind + (name.isEmpty() ? "" : " " + name) + "]";
}

ZelvTextTable ZelvTextTable::fromFile (const juce::File& file)
{
    // loadFileAsString returns an empty string for a file it cannot open, which would pass as a
    // table without sections.
    if (! file.existsAsFile())
        fail ("cannot read " + file.getFullPathName());

    return fromText (file.loadFileAsString(), file.getFileName());
}

ZelvTextTable ZelvTextTable::fromText (const juce::String& text, const juce::String& sourceName)
{
    ZelvTextTable table;
    juce::StringArray lines;
    lines.addLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        // Blank and comment lines are counted too, so the number matches what a text editor shows.
        const auto lineNumber = i + 1;
        const auto raw = lines[i];
        const auto line = raw.trimStart().startsWithChar ('_') ? raw.trim() : stripComment (raw);

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        if (line.startsWithChar ('['))
        {
            if (! line.endsWithChar (']'))
                fail (sourceName + ":" + juce::String (lineNumber) + ": unclosed section header");

            // The line both starts with "[" and ends with "]", so it has at least two characters
            // and the substring is valid.
            const auto inside = line.substring (1, line.length() - 1).trim();
            Section s;
            // Only the first blank divides kind from name: "[a b c]" has kind "a" and name "b c",
            // and "[a]" has an empty name.
            s.kind = inside.upToFirstOccurrenceOf (" ", false, false).trim();
            s.name = inside.fromFirstOccurrenceOf (" ", false, false).trim();
            s.line = lineNumber;
            s.source = sourceName;
            table.sections.push_back (std::move (s));
            continue;
        }

        const auto equals = line.indexOfChar ('=');

        // The position is -1 without "=" and 0 when the key is empty; both are refused. Refusing
        // entries ahead of the first header also keeps sections.back() below valid.
        if (equals <= 0 || table.sections.empty())
            fail (sourceName + ":" + juce::String (lineNumber) + ": expected \"key = value\" inside a section");

        // The split is at the first "=", so "a = b = c" stores "b = c" under the key "a".
        table.sections.back().entries.push_back ({ line.substring (0, equals).trim(),
                                                   line.substring (equals + 1).trim(),
                                                   lineNumber });
    }

    return table;
}

std::vector<const ZelvTextTable::Section*> ZelvTextTable::sectionsOfKind (const juce::String& kind) const
{
    std::vector<const Section*> found;

    for (auto& s : sections)
        if (s.kind == kind)
            found.push_back (&s);

    return found;
}

const ZelvTextTable::Section* ZelvTextTable::find (const juce::String& kind, const juce::String& name) const
{
    // With duplicate headers the first section in the file wins; callers must be ready for
    // nullptr.
    for (auto& s : sections)
        if (s.kind == kind && s.name == name)
            return &s;

    return nullptr;
}

double ZelvTextTable::parseNumber (const juce::String& text, const juce::String& where)
{
    const auto t = text.trim();
    const auto slash = t.indexOfChar ('/');

    // Both sides are parsed by the same function: "5/4" becomes 5 / 4 = 1.25. A leading slash is
    // not split and then fails the character check below.
    if (slash > 0)
        return parseNumber (t.substring (0, slash), where) / parseNumber (t.substring (slash + 1), where);

    if (t.isEmpty() || ! t.containsOnly ("+-0123456789.eE"))
        fail (where + ": \"" + text + "\" is not a number");

    return t.getDoubleValue();
}

std::vector<double> ZelvTextTable::parseNumbers (const juce::String& text, const juce::String& where)
{
    std::vector<double> numbers;

    // Runs of separators leave empty tokens, which are skipped. A rational must be written without
    // blanks, since "5 / 4" would yield "/" as a token of its own and throw.
    for (auto& token : juce::StringArray::fromTokens (text.replaceCharacter (',', ' '), " \t", ""))
        if (token.isNotEmpty())
            numbers.push_back (parseNumber (token, where));

    return numbers;
}
