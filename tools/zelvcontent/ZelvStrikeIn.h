#pragma once

#include "ZelvTextTable.h"

#include <vector>

// How a drone reed strikes in, as a sound designer writes it in resources/sound/instruments.txt:
// the air rushes through the drone for a moment, the reed catches with an uneven, raspy
// flutter, its level rises quickly while its upper harmonics lag behind, and its pitch settles
// from a little flat into the steady tone. A drone sample holds this before its loop start, so
// that starting a drone from the sample's beginning strikes it in and starting it at the loop
// start begins in the steady tone.
struct ZelvStrikeIn
{
    double settleSeconds = 0;           // from the latest catch to the steady tone (0: no strike-in)
    double delayMinMs = 0, delayMaxMs = 0; // when the reed catches, drawn per reed from this range
    double riseMs = 70;                 // the level reaches -1 dB of the steady tone this long after the catch
    double swellDb = 0;                 // the level swells this far above the steady tone after the rise
    double cents = 0;                   // how flat the reed catches
    double brightness = 0;              // how much later the upper harmonics arrive
    double raspDb = -12;                // reed noise at the catch, against the steady tone's level
    double raspMs = 60;                 // how quickly the rasp and the flutter die away
    double rasp = 0;                    // flutter at the catch: uneven cycles (0 .. 1)
    double raspLowHz = 400, raspHighHz = 6000;

    static ZelvStrikeIn fromSection (const ZelvTextTable::Section& section);

    bool isOn() const { return settleSeconds > 0; }

    // The strike-in of one reed, sample by sample up to the loop start (index length()).
    // Everything reaches the steady tone at the loop start with no step in value or slope.
    struct Curves
    {
        std::vector<double> level;       // the tone's level (1 = the steady tone)
        std::vector<double> catchLevel;  // 0 .. 1 as the reed gets going: upper harmonics follow it more slowly
        std::vector<double> phase;       // the phase the glide and the flutter add, 0 at the loop start
        std::vector<double> unevenness;  // alternate cycles louder and softer by this (0 .. 1)
        std::vector<double> noise;       // reed and air noise, in units of the steady tone's RMS

        int length() const { return (int) level.size(); }
    };

    // Deterministic for a seed: the catch delay, the flutter and the noise are drawn from it.
    Curves render (double f0, double sampleRate, juce::uint32 seed) const;
};
