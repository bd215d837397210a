/*
 * Reads a pipe's timbre from a text section and computes from it how loud a harmonic is. Missing
 * settings keep the struct's defaults, but "reed_db" is mandatory. harmonicDb adds its parts in
 * dB: the reed's level by harmonic number, then formants and high cut by frequency.
 */
#include "ZelvTimbre.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

ZelvTimbre ZelvTimbre::fromSection (const ZelvTextTable::Section& s)
{
    ZelvTimbre t;
    t.reedDb = s.getNumbers ("reed_db");

    // harmonicDb relies on this: it reads reedDb.back() and divides by the table's size.
    if (t.reedDb.empty())
        throw std::runtime_error ((s.where() + ": \"reed_db\" needs at least one level").toStdString());

    t.reedRolloffDbPerOctave = s.getDouble ("reed_rolloff_db_per_octave", t.reedRolloffDbPerOctave);

    for (auto& f : s.getAll ("formant"))
    {
        const auto v = ZelvTextTable::parseNumbers (f, s.where() + " formant");

        if (v.size() != 3)
            throw std::runtime_error ((s.where() + ": a formant is \"Hz dB width-in-octaves\"").toStdString());

        t.formants.push_back ({ v[0], v[1], v[2] });
    }

    t.highCutHz = s.getDouble ("high_cut_hz", t.highCutHz);
    t.highCutDbPerOctave = s.getDouble ("high_cut_db_per_octave", t.highCutDbPerOctave);
    t.evenDb = s.getDouble ("even_db", t.evenDb);
    t.noiseDb = s.getDouble ("noise_db", t.noiseDb);

    std::tie (t.noiseLowHz, t.noiseHighHz) = s.getRange ("noise_band_hz", { t.noiseLowHz, t.noiseHighHz });

    t.noisePulse = s.getDouble ("noise_pulse", t.noisePulse);
    t.shimmer = s.getDouble ("shimmer", t.shimmer);
    t.wanderCents = s.getDouble ("wander_cents", t.wanderCents);
    t.levelDb = s.getDouble ("level_db", t.levelDb);
    return t;
}

double ZelvTimbre::harmonicDb (int k, double f0) const
{
    const auto n = (int) reedDb.size();
    // k counts from 1. With 8 levels and -9 dB per octave, harmonic 16 lies one octave past the
    // table and gets the last level minus 9 dB.
    auto db = k <= n ? reedDb[(size_t) k - 1]
                     : reedDb.back() + reedRolloffDbPerOctave * std::log2 ((double) k / n);

    if (k % 2 == 0)
        db += evenDb;

    const auto f = k * f0;

    for (auto& formant : formants)
    {
        const auto octaves = std::log2 (f / formant.hz) / formant.widthOctaves;
        // A bell curve over octaves: a 6 dB formant adds 6 dB at its centre and about 3.6 dB one
        // width away on either side.
        db += formant.db * std::exp (-0.5 * octaves * octaves);
    }

    // The cut is 0 dB at highCutHz itself, so levels do not jump there; at twice that frequency -6
    // dB per octave takes off 6 dB.
    if (f > highCutHz)
        db += highCutDbPerOctave * std::log2 (f / highCutHz);

    return db;
}
