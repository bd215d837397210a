/*
 * Turns readable note tables into XML text. A harmony section lists its note pairs outright, while
 * a mode section gives one offset per pitch class, from which the pairs are computed. Both paths
 * read their pairs through parsePairs and write them through addNote, in source order. Malformed
 * input throws with the section's position, so no partial document is returned, and nothing is
 * kept between calls.
 */
#include "ZelvTableBuilder.h"

#include <stdexcept>

namespace
{
int parseInteger (const juce::String& text, const juce::String& where)
{
    const auto t = text.trim();

    // Blank text has to be refused here, because getIntValue would quietly read it as 0.
    if (t.isEmpty() || ! t.containsOnly ("+-0123456789"))
        throw std::runtime_error ((where + ": \"" + text + "\" is not a whole number").toStdString());

    return t.getIntValue();
}

juce::String toDocument (juce::XmlElement& root)
{
    juce::XmlElement::TextFormat format;
    return root.toString (format);
}

std::unique_ptr<juce::XmlElement> transposerElement (const ZelvTextTable::Section& s)
{
    auto t = std::make_unique<juce::XmlElement> ("TRANSPOSER");
    t->setAttribute ("name", s.require ("name"));
    // The section's name doubles as the id, so "[mode 3]" gets id 3 and a name that is not a
    // number throws.
    t->setAttribute ("id", parseInteger (s.name, s.where()));
    return t;
}

void addNote (juce::XmlElement& transposer, int noteIn, int noteOut)
{
    auto* note = transposer.createNewChildElement ("NOTE");
    note->setAttribute ("noteIn", noteIn);
    note->setAttribute ("noteOut", noteOut);
}
}

std::vector<std::pair<int, int>> ZelvTableBuilder::parsePairs (const juce::String& text, const juce::String& where)
{
    std::vector<std::pair<int, int>> pairs;

    for (auto& item : juce::StringArray::fromTokens (text, ";", ""))
    {
        // Blank items are skipped, so a trailing ";" is harmless.
        if (item.trim().isEmpty())
            continue;

        if (! item.contains (">"))
            throw std::runtime_error ((where + ": \"" + item.trim() + "\" is not \"in > out\"").toStdString());

        const auto in = item.upToFirstOccurrenceOf (">", false, false).trim();
        const auto out = parseInteger (item.fromFirstOccurrenceOf (">", false, false), where);
        // A range "a..b"; the first character may be a minus sign, so search past it.
        const auto dots = in.indexOf (1, "..");
        // For "-12..-1 > -2" the dots are at index 3, so first is -12, last is -1 and twelve pairs
        // follow, all with -2 as their second number. Without dots the range is the single number.
        const auto first = parseInteger (dots > 0 ? in.substring (0, dots) : in, where);
        const auto last = dots > 0 ? parseInteger (in.substring (dots + 2), where) : first;

        // A reversed range would otherwise run the loop zero times and drop its notes without a
        // word.
        if (last < first)
            throw std::runtime_error ((where + ": empty range \"" + in + "\"").toStdString());

        for (int n = first; n <= last; ++n)
            pairs.emplace_back (n, out);
    }

    return pairs;
}

juce::String ZelvTableBuilder::buildHarmonyTable (const ZelvTextTable& source)
{
    juce::XmlElement root ("ZELV_HARMONY");

    for (auto* s : source.sectionsOfKind ("harmony"))
    {
        auto t = transposerElement (*s);

        for (auto [in, out] : parsePairs (s->require ("notes"), s->where()))
            addNote (*t, in, out);

        // The root takes ownership of the released element and deletes it with its other children.
        root.addChildElement (t.release());
    }

    return toDocument (root);
}

juce::String ZelvTableBuilder::buildModeTable (const ZelvTextTable& source)
{
    juce::XmlElement root ("ZELV_GAMME");

    for (auto* s : source.sectionsOfKind ("mode"))
    {
        auto t = transposerElement (*s);

        // A mode without "offsets" still gets its TRANSPOSER element, only with no notes in it.
        if (s->has ("offsets"))
        {
            const auto offsets = ZelvTextTable::parseNumbers (s->get ("offsets"), s->where());

            if (offsets.size() != 12)
                throw std::runtime_error ((s->where() + ": \"offsets\" needs 12 values").toStdString());

            std::map<int, int> octaveBelow;

            // Here a pair means pitch class and offset, not two notes. If a pitch class occurs
            // twice, the later offset wins.
            for (auto [pitchClass, offset] : parsePairs (s->get ("octave_below"), s->where()))
                octaveBelow[pitchClass] = offset;

            auto offsetOf = [&] (int note)
            {
                // In C++ the remainder of a negative number is negative or zero, so 12 is added:
                // note -1 gives -1, then 11, a valid index into the 12 offsets.
                const auto pitchClass = ((note % 12) + 12) % 12;

                if (note < 0 && octaveBelow.count (pitchClass) > 0)
                    return octaveBelow[pitchClass];

                return (int) offsets[(size_t) pitchClass];
            };

            // The octaves from 0 to 23 come first and the one below 0 last; this is the order of
            // the NOTE elements in the document.
            for (int note = 0; note <= 23; ++note)
                addNote (*t, note, note + offsetOf (note));

            for (int note = -12; note <= -1; ++note)
                addNote (*t, note, note + offsetOf (note));
        }

        root.addChildElement (t.release());
    }

    return toDocument (root);
}
