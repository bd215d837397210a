#pragma once

#include "ZelvInstrumentBuilder.h"

// Builds the content from the sources in resources/:
//  - the factory library folder: instrument packages (definitions, samples, MIDI controller
//    definitions), the dictionaries and the manuals (the factory presets follow from
//    tools/zelvpresets, over the built engine);
//  - the files compiled into the program: the metronome and valve packages and the harmony
//    and scale-mode tables.
// Every package written is read back and checked (ZelvSampleChecks); any error stops the build.
class ZelvLibraryBuilder
{
public:
    explicit ZelvLibraryBuilder (juce::File resourcesFolder);

    void buildLibrary (const juce::File& libraryFolder);
    void buildEmbedded (const juce::File& outFolder);

    // Checks every package of a library folder; returns the number of errors (each printed).
    static int checkLibrary (const juce::File& libraryFolder);

private:
    juce::File resources;

    // Everything of the library into a fresh folder (the caller swaps it in when it is complete).
    void writeLibrary (const juce::File& folder, const std::vector<ZelvInstrumentBuilder::Instrument>& instruments,
                       const ZelvTextTable& packages);
};
