#pragma once

#include <juce_core/juce_core.h>

class Translation;

// The help the pages open outside the program, always through the launcher, which opens only
// http, https and mailto links and existing files:
//  - the user manual of the current language: only an existing regular file inside the factory
//    library (never the library folder itself, when a dictionary names no manual);
//  - links that the dictionaries give (the tutorials page, the download page): an empty link, or
//    a key that no dictionary translates, opens nothing.
// Each returns true when something was handed to the desktop. Message thread.
struct ZelvHelpLinks
{
    static bool openUserManual (const Translation& translation, const juce::File& libraryFolder);
    static bool openTutorials (const Translation& translation);
    // The link that the dictionaries give for a key ("_download_link").
    static bool openTranslatedLink (const Translation& translation, const juce::String& key);
    static bool openLink (const juce::String& link);

    // The manual file of the current language, or an invalid file when it is no such file.
    static juce::File userManualFile (const Translation& translation, const juce::File& libraryFolder);
};
