#pragma once

#include "ZelvStrikeIn.h"
#include "ZelvTimbre.h"

// One sustained pipe note: an onset (a drone's strike-in) followed by a loop that is exactly
// periodic, so that the loop end runs into the loop start without a step in level or slope (no
// cross-fade needed), and the onset runs into the loop start the same way.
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
        double onsetSeconds = 0.03;  // a short fade-in, unless the note strikes in
        ZelvStrikeIn strike;         // a drone reed's strike-in in place of the fade-in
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
