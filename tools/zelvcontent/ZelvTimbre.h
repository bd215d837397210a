#pragma once

#include "ZelvTextTable.h"

// The timbre of one pipe, as a sound designer writes it in resources/sound/instruments.txt:
// the reed's harmonic levels by harmonic number, the body's resonances (formants) and roll-off
// at fixed frequencies, the breath noise, and the slow movements that keep a looped tone alive.
struct ZelvTimbre
{
    struct Formant
    {
        double hz = 1000, db = 0, widthOctaves = 0.5;
    };

    std::vector<double> reedDb;           // levels of harmonics 1, 2, 3 ... in dB
    double reedRolloffDbPerOctave = -9;   // beyond the last harmonic of the table
    std::vector<Formant> formants;        // added at k * f0, in dB
    double highCutHz = 6000;              // above it the levels fall by highCutDbPerOctave
    double highCutDbPerOctave = -6;
    double evenDb = 0;                    // added to even harmonics (negative: hollow, clarinet-like)
    double noiseDb = -36;                 // breath noise RMS against the tone's RMS
    double noiseLowHz = 800, noiseHighHz = 7000;
    double noisePulse = 0.5;              // 0 steady hiss .. 1 noise pulsing with each reed cycle
    double shimmer = 0.02;                // depth of the slow level movement of each harmonic
    double wanderCents = 0;               // depth of a slow pitch movement inside the loop
    double levelDb = -16;                 // RMS of the sustained tone in dBFS

    static ZelvTimbre fromSection (const ZelvTextTable::Section& section);

    // The level in dB of harmonic k (1 = fundamental) of a tone at f0 Hz.
    double harmonicDb (int k, double f0) const;
};
