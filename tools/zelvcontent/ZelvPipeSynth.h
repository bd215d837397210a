#pragma once

#include "ZelvTimbre.h"

// One sustained pipe note: an onset followed by a loop that is exactly periodic, so that the
// loop end runs into the loop start without a step in level or slope (no cross-fade needed).
struct ZelvPipeNote
{
    std::vector<float> samples; // onset, one pass of the loop, then two more loop samples
    int loopStart = 0;          // START: first sample of the loop
    int loopEnd = 0;            // END: one past the last sample of the loop
    double frequency = 0;       // the exact frequency of the loop (whole cycles in the loop)
    double sampleRate = 44100;
};

class ZelvPipeSynth
{
public:
    struct Request
    {
        double targetHz = 440;
        double sampleRate = 44100;
        double loopSeconds = 1.5;
        double onsetSeconds = 0.03;
        double strikeCents = 0;      // the onset glides up from this far below the note
        double strikeBrightness = 0; // upper harmonics arrive this much later in the onset
        juce::uint32 seed = 1;
    };

    static ZelvPipeNote synthesise (const ZelvTimbre& timbre, const Request& request);

    // The loop length in samples and its whole number of cycles closest to the target
    // frequency, the length kept within 15 % of the requested loop duration.
    struct Loop
    {
        int cycles = 0, samples = 0;
    };

    static Loop chooseLoop (double targetHz, double sampleRate, double loopSeconds);
};
