#pragma once

#include "ZelvPipeSynth.h"

// One factory instrument (a chanter or a set of drones) as resources/sound/instruments.txt
// describes it, synthesised into its samples and written as an instrument definition.
class ZelvInstrumentBuilder
{
public:
    struct Sample
    {
        juce::String name, file;
        int note = 0;
        double targetHz = 0;
        ZelvPipeNote audio;
    };

    struct Instrument
    {
        juce::String id, name, entry;
        bool chanter = false;
        int keynote = 70;
        int referenceIndex = 0; // the sample of the keynote
        std::vector<Sample> samples;
    };

    // Reads the section and synthesises every sample (in parallel).
    static Instrument build (const ZelvTextTable::Section& section);

    // The ZELV_INSTRUMENT document of the instrument.
    static juce::String definition (const Instrument& instrument);

    // The international letter name with octave number of a note: 70 -> "Bb3".
    static juce::String noteName (int note);
};
