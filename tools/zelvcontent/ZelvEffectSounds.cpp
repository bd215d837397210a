/*
 * Computes two short sounds sample by sample from the numbers of a settings section. Each function
 * adds its parts into a buffer of doubles and hands it to finish, which fades the end, centres the
 * wave and scales it to the wanted peak. The levels inside a sound are therefore only relative to
 * each other. The noise comes from generators with fixed seeds, so the same settings give the same
 * samples on every run.
 */
#include "ZelvEffectSounds.h"

#include <cmath>
#include <stdexcept>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// A missing length reads as 0 and so fails the same test as one that is too short.
int lengthOf (const ZelvTextTable::Section& s)
{
    const auto n = (int) s.getDouble ("length_samples", 0);

    if (n < 16)
        throw std::runtime_error ((s.where() + ": \"length_samples\" is missing or too small").toStdString());

    return n;
}

// One-pole low-pass, used to colour noise.
struct OnePole
{
    // y is the previous output, so each noise path needs a filter of its own; sharing one would
    // mix their histories.
    double a = 0, y = 0;

    // A higher cutoff gives a smaller a and lets more through: 1500 Hz at 88200 samples per second
    // gives about 0.9.
    OnePole (double hz, double sampleRate) : a (std::exp (-twoPi * hz / sampleRate)) {}

    double process (double x) { return y = (1.0 - a) * x + a * y; }
};

ZelvEffectSounds::Sound finish (std::vector<double> x, double sampleRate, double peak, double fadeSeconds)
{
    const auto fade = juce::jmin ((int) x.size(), (int) (fadeSeconds * sampleRate));

    // Counts back from the end: the last sample is multiplied by 0, the one halfway through the
    // fade by 0.5. Limiting the fade to the sound's length keeps the index inside the buffer.
    for (int i = 0; i < fade; ++i)
        x[x.size() - 1 - (size_t) i] *= 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fade);

    double mean = 0;

    for (auto v : x)
        mean += v;

    mean /= (double) x.size();
    double top = 0;

    // The peak is measured after the mean is taken off, so that the scaling below hits the
    // requested level.
    for (auto& v : x)
    {
        v -= mean;
        top = juce::jmax (top, std::abs (v));
    }

    ZelvEffectSounds::Sound sound;
    sound.sampleRate = sampleRate;

    // With a top of 0.5 and a peak of 0.8, a sample of 0.25 becomes 0.4. An all-zero buffer stays
    // zero instead of being divided by zero.
    for (auto v : x)
        sound.samples.push_back ((float) (top > 0 ? v * peak / top : 0.0));

    return sound;
}
}

ZelvEffectSounds::Sound ZelvEffectSounds::click (const ZelvTextTable::Section& s)
{
    const auto sampleRate = s.getDouble ("sample_rate", 44100);
    const auto n = lengthOf (s);
    const auto attack = s.getDouble ("attack_ms", 0.3) / 1000.0;
    std::vector<double> x ((size_t) n, 0.0);

    for (auto& p : s.getAll ("partial"))
    {
        const auto v = ZelvTextTable::parseNumbers (p, s.where() + " partial");

        if (v.size() != 3)
            throw std::runtime_error ((s.where() + ": a partial is \"Hz level decay-ms\"").toStdString());

        for (int i = 0; i < n; ++i)
        {
            const auto t = i / sampleRate;
            // The rise avoids a jump at the start. An attack of 0 skips the division, since t is
            // not below it.
            const auto rise = t < attack ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / attack) : 1.0;
            x[(size_t) i] += v[1] * rise * std::exp (-t / (v[2] / 1000.0)) * std::sin (twoPi * v[0] * t);
        }
    }

    juce::Random random (7);
    const auto burst = s.getDouble ("noise_ms", 1.5) / 1000.0;
    const auto burstLevel = s.getDouble ("noise_level", 0.3);

    // After four decay times the noise is below 2 percent and is cut off; the default 1.5 ms gives
    // 6 ms, or 265 samples at 44100.
    for (int i = 0; i < n && i / sampleRate < burst * 4; ++i)
        x[(size_t) i] += burstLevel * std::exp (-(i / sampleRate) / burst) * (random.nextDouble() * 2 - 1);

    return finish (std::move (x), sampleRate, s.getDouble ("peak", 0.8), 0.004);
}

ZelvEffectSounds::Sound ZelvEffectSounds::plop (const ZelvTextTable::Section& s)
{
    const auto sampleRate = s.getDouble ("sample_rate", 88200);
    const auto n = lengthOf (s);
    const auto thump = s.getNumbers ("thump_hz");     // start and end of the thump's fall
    const auto thumpDecay = s.getDouble ("thump_decay_ms", 40) / 1000.0;
    const auto flapHz = s.getDouble ("flap_hz", 900);
    const auto flapDecay = s.getDouble ("flap_decay_ms", 4) / 1000.0;
    const auto flapLevel = s.getDouble ("flap_level", 0.3);
    const auto airDelay = s.getDouble ("air_delay_ms", 12) / 1000.0;
    const auto airDecay = s.getDouble ("air_decay_ms", 220) / 1000.0;
    const auto airLevel = s.getDouble ("air_level", 0.25);
    const auto airHz = s.getDouble ("air_lowpass_hz", 1500);

    if (thump.size() != 2)
        throw std::runtime_error ((s.where() + ": \"thump_hz\" is \"start end\"").toStdString());

    std::vector<double> x ((size_t) n, 0.0);
    juce::Random random (11);
    OnePole air1 (airHz, sampleRate), air2 (airHz, sampleRate), flapTone (flapHz * 2, sampleRate);
    // The frequency changes with every sample, so the phase is summed step by step; computing it
    // from t times the current frequency would bend the pitch wrongly.
    double phase = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto t = i / sampleRate;
        // Falls from the first value towards the second: for "120 60" it starts at 120 Hz and is
        // near 82 Hz after 0.7 of the decay time.
        const auto hz = thump[1] + (thump[0] - thump[1]) * std::exp (-t / (thumpDecay * 0.7));
        phase += twoPi * hz / sampleRate;
        const auto rise = juce::jmin (1.0, t / 0.002);
        auto v = rise * std::exp (-t / thumpDecay) * std::sin (phase);

        // The flap and the air share this one noise value. It is drawn for every sample, so
        // changing the air's delay does not alter the flap.
        const auto white = random.nextDouble() * 2 - 1;
        v += flapLevel * std::exp (-t / flapDecay) * flapTone.process (white) * std::sin (twoPi * flapHz * t) * 4;

        if (t >= airDelay)
        {
            const auto ta = t - airDelay;
            const auto airRise = juce::jmin (1.0, ta / 0.015);
            // Two equal filters in a row darken the air more steeply than one. They first run when
            // the delay is over, so they start from zero.
            v += airLevel * airRise * std::exp (-ta / airDecay) * air2.process (air1.process (white)) * 3;
        }

        x[(size_t) i] = v;
    }

    return finish (std::move (x), sampleRate, s.getDouble ("peak", 0.034), 0.03);
}
