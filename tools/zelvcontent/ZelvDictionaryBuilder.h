#pragma once

#include "ZelvTextTable.h"

// The translation dictionaries: one resources/dictionaries/<language>.txt per language
// ([dictionary] with file, language, user_manual and tutorials_web; [entries] with one
// "key = text" line per key) into the "*.ZVD" documents of the library's Dictionnaries folder.
// Every language must translate exactly the keys of the english one.
class ZelvDictionaryBuilder
{
public:
    struct Dictionary
    {
        juce::String fileName, language, userManual, tutorialsLink;
        std::vector<std::pair<juce::String, juce::String>> entries;
    };

    static Dictionary read (const ZelvTextTable& table);
    static juce::String toDocument (const Dictionary& dictionary);

    // Reads every .txt of the folder and writes the dictionaries into outFolder.
    // Throws when a language misses a key of the reference language or has one more.
    static void buildAll (const juce::File& sourceFolder, const juce::File& outFolder,
                          const juce::String& referenceLanguage = "english");
};
