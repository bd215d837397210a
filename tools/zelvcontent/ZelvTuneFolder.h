#pragma once

#include <juce_core/juce_core.h>

// The factory library's tune folder: the BWW tunes of resources/tunes, written by hand for
// Zelvane, copied as they are so that a user has tunes to play.
class ZelvTuneFolder
{
public:
    static constexpr const char* folderName = "Tunes";

    // Copies every "*.bww" of the source folder into the library's tune folder; throws when one
    // cannot be copied or the source holds none.
    static void write (const juce::File& sourceFolder, const juce::File& libraryFolder);
};
