#pragma once

#include <juce_core/juce_core.h>

// The plain text format of the content sources in resources/: sections opened by a line
// "[kind name]", then "key = value" lines; "#" at the start of a line or after a blank starts a
// comment (a line whose key starts with "_", a dictionary entry, has none); blank lines are ignored.
// A key may occur several times in a section (every occurrence is kept, in order).
class ZelvTextTable
{
public:
    struct Entry
    {
        juce::String key, value;
        int line = 0;
    };

    struct Section
    {
        juce::String kind, name;
        int line = 0;
        std::vector<Entry> entries;

        // The value of the first entry with that key, or the fallback.
        juce::String get (const juce::String& key, const juce::String& fallback = {}) const;
        bool has (const juce::String& key) const;
        std::vector<juce::String> getAll (const juce::String& key) const;
        // A required value: throws with the section's position when it is missing.
        juce::String require (const juce::String& key) const;
        double getDouble (const juce::String& key, double fallback) const;
        std::vector<double> getNumbers (const juce::String& key) const;
        // "low high": two numbers, the first below the second (or equal to it when allowed), or
        // the fallback when the key is missing; throws with the section's position otherwise.
        std::pair<double, double> getRange (const juce::String& key, std::pair<double, double> fallback, bool allowEqual = false) const;
        juce::String where() const;

        juce::String source;
    };

    // Reads a file; throws std::runtime_error with file and line on a malformed line.
    static ZelvTextTable fromFile (const juce::File& file);
    static ZelvTextTable fromText (const juce::String& text, const juce::String& sourceName);

    std::vector<Section> sections;

    std::vector<const Section*> sectionsOfKind (const juce::String& kind) const;
    const Section* find (const juce::String& kind, const juce::String& name) const;

    // "5/4", "1.25" or "-3": a rational or decimal number; throws on anything else.
    static double parseNumber (const juce::String& text, const juce::String& where);
    // Numbers separated by blanks or commas.
    static std::vector<double> parseNumbers (const juce::String& text, const juce::String& where);
};
