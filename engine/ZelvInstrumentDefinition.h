#pragma once

#include "engine/ZelvSampleDefinition.h"

// An instrument (chanter, drone or effect sound) as described by a definition document in a
// library package: a root element (normally "ZELV_INSTRUMENT", any tag is accepted) with the
// attributes NAME (default "DEFAULT") and Bb3 (default 70), matched exactly, and one child
// element per sample.
//
// Reading never fails: a missing, empty or malformed document gives a definition that is not
// readable, with an empty name, Bb3 70 and no samples; the user is told once which file it is.
// Sample values beyond what a real instrument uses are limited, and the file named with them.
class ZelvInstrumentDefinition
{
public:
    // Reads the entry of the package at once. The package is not owned and must outlive the
    // definition's samples while they are loaded.
    ZelvInstrumentDefinition (const juce::String& entryName, ZelvLibraryPackage* package);
    ~ZelvInstrumentDefinition();

    // The index of the first sample with exactly this name (case-sensitive), or -1.
    int indexOfSample (const juce::String& sampleName) const;

    // False when the document could not be read: such a definition is no instrument.
    bool isReadable() const noexcept { return readable; }
    const juce::String& getName() const noexcept { return name; }
    int getBb3() const noexcept { return bb3; }
    int getNumSamples() const noexcept { return samples.size(); }
    ZelvSampleDefinition* getSample (int index) const noexcept { return samples[index]; }
    ZelvLibraryPackage* getPackage() const noexcept { return package; }
    const juce::String& getEntryName() const noexcept { return entryName; }

private:
    juce::String name;
    bool readable = false;
    int bb3 = 70;
    juce::OwnedArray<ZelvSampleDefinition> samples;
    ZelvLibraryPackage* package;
    juce::String entryName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvInstrumentDefinition)
};
