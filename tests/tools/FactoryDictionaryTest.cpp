// The generated dictionaries: every translation key the program's code uses has an english
// entry, and the three languages translate the same keys.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace
{
const juce::File dictionaries = juce::File (ZELVANE_FACTORY_LIBRARY_DIR).getChildFile ("Dictionnaries");

// Name markers the look-and-feel finds inside component names, id suffixes and the suffixes of
// the pictures' resource names: they are written like keys but are never translated.
const std::set<std::string> notKeys { "_lcd", "_tab", "_rot", "_rot_deg", "_deg", "_deg2", "_deg3", "_deg4",
                                      "_st1", "_st12", "_st2", "_ped", "_ecran", "_blue", "_brown", "_fx",
                                      "_midi_", "_drone_", "_png", "_2x_png", "_pressed" };

// String literals written as translation keys: a leading underscore, then a lower-case letter
// or a digit ("_1/2_tone"); bare id suffixes such as "_3" are not keys.
std::set<std::string> keysInSource (const juce::String& text)
{
    static const std::regex literal (R"re("(_[a-z0-9][^"\\\s]*)")re");
    static const std::regex idSuffix ("_[0-9]+");
    std::set<std::string> keys;
    const auto source = text.toStdString();

    for (std::sregex_iterator i (source.begin(), source.end(), literal), end; i != end; ++i)
    {
        const auto key = (*i)[1].str();

        if (notKeys.count (key) == 0 && ! std::regex_match (key, idSuffix))
            keys.insert (key);
    }

    return keys;
}

// Every key used in the code, with the first file that uses it.
std::map<std::string, juce::String> keysInCode()
{
    std::map<std::string, juce::String> keys;
    const juce::File root (ZELVANE_SOURCE_DIR);

    for (auto folder : { "params", "engine", "ui", "midi", "player", "standalone", "plugin" })
        for (auto& f : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*"))
            if (f.hasFileExtension ("cpp;h"))
                for (auto& key : keysInSource (f.loadFileAsString()))
                    keys.emplace (key, f.getRelativePathFrom (root));

    return keys;
}

struct Dictionary
{
    juce::String language, manual, tutorials;
    std::map<juce::String, juce::String> entries;
};

Dictionary load (const juce::String& fileName)
{
    Dictionary d;
    auto xml = juce::parseXML (dictionaries.getChildFile (fileName));

    if (xml == nullptr)
        return d;

    d.language = xml->getStringAttribute ("language");
    d.manual = xml->getStringAttribute ("user_manual");
    d.tutorials = xml->getStringAttribute ("tutorials_web");

    for (auto* word : xml->getChildIterator())
        d.entries[word->getStringAttribute ("label")] = word->getStringAttribute ("translation");

    return d;
}
}

TEST (FactoryDictionary, KeysAreFoundInCodeLikeTheTranslationLooksThemUp)
{
    const auto keys = keysInSource (R"(t.translate ("_drone_on_short"); name.contains ("_lcd");
                                       p ("_1/2_tone"); id + "_3"; "__MACOSX/"; "_Overwrite"; "zelv_preset.PST";)");
    EXPECT_EQ (keys, (std::set<std::string> { "_drone_on_short", "_1/2_tone" }));
}

TEST (FactoryDictionary, EveryKeyUsedInTheCodeHasAnEnglishEntry)
{
    const auto english = load ("english.ZVD");
    ASSERT_FALSE (english.entries.empty()) << "no english dictionary in " << dictionaries.getFullPathName();

    juce::StringArray missing;

    for (auto& [key, file] : keysInCode())
        if (english.entries.count (juce::String (key)) == 0)
            missing.add (juce::String (key) + " (" + file + ")");

    EXPECT_TRUE (missing.isEmpty()) << "keys without an english entry: " << missing.joinIntoString (", ");
}

TEST (FactoryDictionary, ThreeLanguagesTranslateTheSameKeysAndNameExistingManuals)
{
    const auto english = load ("english.ZVD");
    const auto library = dictionaries.getParentDirectory();

    for (auto [file, language] : { std::pair { "english.ZVD", "english" },
                                   std::pair { "francais.ZVD", "fran\xc3\xa7" "ais" },
                                   std::pair { "espanol.ZVD", "espa\xc3\xb1" "ol" } })
    {
        SCOPED_TRACE (file);
        const auto d = load (file);
        EXPECT_EQ (d.language, juce::String::fromUTF8 (language));
        EXPECT_EQ (d.entries.size(), english.entries.size());

        for (auto& [key, text] : english.entries)
            EXPECT_TRUE (d.entries.count (key) == 1 && d.entries.at (key).isNotEmpty()) << key;

        EXPECT_TRUE (library.getChildFile (d.manual).existsAsFile()) << d.manual;
        EXPECT_TRUE (d.tutorials.startsWith ("https://")) << d.tutorials;
    }

    // Dictionaries load in natural order of their file names; the first gives the start language.
    auto files = dictionaries.findChildFiles (juce::File::findFiles, false, "*.ZVD");
    std::sort (files.begin(), files.end(), [] (auto& a, auto& b) { return a.getFullPathName().compareNatural (b.getFullPathName()) < 0; });
    ASSERT_EQ (files.size(), 3);
    EXPECT_EQ (files.getFirst().getFileName(), "english.ZVD");

    // A sample of real translations, so that a language never silently falls back to english.
    EXPECT_EQ (load ("francais.ZVD").entries["_drone_on"], "Bourdons");
    EXPECT_EQ (load ("espanol.ZVD").entries["_yes"], juce::String::fromUTF8 ("S\xc3\xad"));
}
