/*
 * Turns the dictionary sources into XML documents after checking them against a reference
 * language. buildAll reads all sources through read, gathers the reference's keys, then compares,
 * converts and writes one dictionary at a time. Because checking and writing share a loop, an
 * exception there leaves the dictionaries before it already written.
 */
#include "ZelvDictionaryBuilder.h"

#include "ZelvPackageWriter.h"

#include <set>
#include <stdexcept>

ZelvDictionaryBuilder::Dictionary ZelvDictionaryBuilder::read (const ZelvTextTable& table)
{
    const auto* header = table.find ("dictionary", {});
    const auto* entries = table.find ("entries", {});

    if (header == nullptr || entries == nullptr)
        throw std::runtime_error ("a dictionary source needs a [dictionary] and an [entries] section");

    Dictionary d;
    d.fileName = header->require ("file");
    d.language = header->require ("language");
    d.userManual = header->get ("user_manual");
    d.tutorialsLink = header->get ("tutorials_web");
    std::set<juce::String> seen;

    for (auto& e : entries->entries)
    {
        // An empty text is refused here, so a key that is present always has a translation and the
        // later comparison needs to look at keys only.
        if (! e.key.startsWithChar ('_') || e.value.isEmpty())
            throw std::runtime_error ((entries->source + ":" + juce::String (e.line) + ": \"" + e.key
                                       + "\" needs a key starting with _ and a text").toStdString());

        // insert reports false when the key was already in the set, which catches a repeat before
        // it could reach the document twice.
        if (! seen.insert (e.key).second)
            throw std::runtime_error ((entries->source + ":" + juce::String (e.line) + ": " + e.key + " given twice").toStdString());

        d.entries.emplace_back (e.key, e.value);
    }

    return d;
}

juce::String ZelvDictionaryBuilder::toDocument (const Dictionary& d)
{
    juce::XmlElement root ("DICTIONNAIRE");
    root.setAttribute ("language", d.language);
    root.setAttribute ("user_manual", d.userManual);
    root.setAttribute ("tutorials_web", d.tutorialsLink);

    for (auto& [key, text] : d.entries)
    {
        auto* word = root.createNewChildElement ("MOT");
        word->setAttribute ("label", key);
        word->setAttribute ("translation", text);
    }

    return ZelvPackageWriter::toDocument (root);
}

void ZelvDictionaryBuilder::buildAll (const juce::File& sourceFolder, const juce::File& outFolder,
                                      const juce::String& referenceLanguage)
{
    // Everything is read before the first file is written, so an error in a source leaves the
    // output untouched.
    std::vector<Dictionary> dictionaries;

    for (auto& f : sourceFolder.findChildFiles (juce::File::findFiles, false, "*.txt"))
        dictionaries.push_back (read (ZelvTextTable::fromFile (f)));

    // This points into the vector, which must not grow after this. If two sources name the
    // reference language, the last one read is used.
    const Dictionary* reference = nullptr;

    for (auto& d : dictionaries)
        if (d.language == referenceLanguage)
            reference = &d;

    if (reference == nullptr)
        throw std::runtime_error (("no " + referenceLanguage + " dictionary").toStdString());

    // Sets are compared both ways because equal counts prove nothing: against the keys _a and _b,
    // a dictionary with _a and _c misses _b and has _c too many.
    std::set<juce::String> keys;

    for (auto& e : reference->entries)
        keys.insert (e.first);

    for (auto& d : dictionaries)
    {
        std::set<juce::String> own;

        for (auto& e : d.entries)
            own.insert (e.first);

        juce::StringArray missing, extra;

        for (auto& k : keys)
            if (own.count (k) == 0)
                missing.add (k);

        for (auto& k : own)
            if (keys.count (k) == 0)
                extra.add (k);

        if (! missing.isEmpty() || ! extra.isEmpty())
            throw std::runtime_error ((d.language + " dictionary: missing " + missing.joinIntoString (" ")
                                       + (extra.isEmpty() ? "" : "; not in " + referenceLanguage + ": " + extra.joinIntoString (" "))).toStdString());

        outFolder.createDirectory();
        const auto text = toDocument (d);

        // The flags ask for UTF-8 without a byte order mark, and the null line ending keeps the
        // document's own line breaks.
        if (! outFolder.getChildFile (d.fileName).replaceWithText (text, false, false, nullptr))
            throw std::runtime_error (("cannot write " + d.fileName).toStdString());
    }
}
