/*
 * Synthesises a pipe note by adding harmonics and filtered noise over a loop with a whole number
 * of cycles, then puts an onset in front of it. chooseLoop fixes the length and with it the exact
 * frequency. Tone, shimmer, pitch wander and noise all repeat with that length, and the onset
 * evaluates the same functions at negative sample positions, so both joins fit without a
 * cross-fade. One seeded generator feeds the loop, so the order of its draws is part of the
 * result.
 */
#include "ZelvPipeSynth.h"

#include <cmath>
#include <stdexcept>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// A second-order section (RBJ cookbook), high- or low-pass.
struct Biquad
{
    // The defaults pass the input through unchanged. z1 and z2 carry the filter's memory, so one
    // instance can serve only one signal.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

    static Biquad pass (bool high, double hz, double sampleRate)
    {
        // Keeps the corner between 10 Hz and 45 % of the sample rate (19845 Hz at 44100), because
        // the formulas break down at zero and at half the rate.
        const auto w = twoPi * juce::jlimit (10.0, sampleRate * 0.45, hz) / sampleRate;
        const auto alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
        const auto c = std::cos (w);
        const auto a0 = 1 + alpha;
        Biquad q;
        q.b0 = (high ? (1 + c) / 2 : (1 - c) / 2) / a0;
        q.b1 = (high ? -(1 + c) : (1 - c)) / a0;
        q.b2 = q.b0;
        q.a1 = -2 * c / a0;
        q.a2 = (1 - alpha) / a0;
        return q;
    }

    double process (double x)
    {
        const auto y = b0 * x + z1;
        // z1 has to be updated before z2, as it needs the value z2 had at the previous sample.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Band-limited noise that repeats exactly every n samples: white noise filtered circularly
// (three passes round the ring, the last one kept, so the filters' start-up has died away).
std::vector<double> periodicNoise (int n, double lowHz, double highHz, double sampleRate, juce::Random& random)
{
    std::vector<double> white ((size_t) n), out ((size_t) n);

    for (auto& w : white)
        w = random.nextDouble() * 2.0 - 1.0;

    // Two equal sections in series on each side double the slope to about 24 dB per octave.
    std::array<Biquad, 4> filters { Biquad::pass (true, lowHz, sampleRate), Biquad::pass (true, lowHz, sampleRate),
                                    Biquad::pass (false, highHz, sampleRate), Biquad::pass (false, highHz, sampleRate) };

    // The filters keep their state from one pass to the next, so on the last pass the first sample
    // is filtered with the end of the ring as its past.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < n; ++i)
        {
            auto x = white[(size_t) i];

            for (auto& f : filters)
                x = f.process (x);

            out[(size_t) i] = x;
        }

    double energy = 0;

    for (auto v : out)
        energy += v * v;

    const auto rms = std::sqrt (energy / n);

    // Scales the noise to an RMS of 1, so that callers can set its level by a plain factor. Pure
    // silence is left as it is.
    for (auto& v : out)
        v /= rms > 0 ? rms : 1.0;

    return out;
}

// The range must not be empty, since the sum is divided by its length.
double rmsOf (const std::vector<double>& x, size_t from, size_t to)
{
    double energy = 0;

    for (auto i = from; i < to; ++i)
        energy += x[i] * x[i];

    return std::sqrt (energy / (double) (to - from));
}
}

ZelvPipeSynth::Loop ZelvPipeSynth::chooseLoop (double targetHz, double sampleRate, double loopSeconds)
{
    const auto wanted = loopSeconds * sampleRate;
    Loop best;
    auto bestError = 1e9;

    // For 1.5 s at 44100 Hz this tries each length from 56227 to about 76072 samples.
    for (auto samples = (int) (wanted * 0.85); samples <= (int) (wanted * 1.15); ++samples)
    {
        const auto cycles = (int) std::lround (targetHz * samples / sampleRate);

        if (cycles < 1)
            continue;

        // The error is in cents, plus a tiny term that decides between equally good lengths. For
        // 440 Hz, 63945, 66150 and 68355 samples all hold whole cycles; 66150 wins as the length
        // asked for, with 660 cycles.
        const auto error = std::abs (1200.0 * std::log2 (cycles * sampleRate / samples / targetHz))
                           + 1e-9 * std::abs (samples - wanted);

        if (error < bestError)
        {
            bestError = error;
            best = { cycles, samples };
        }
    }

    if (best.samples == 0)
        throw std::runtime_error ("no loop length fits " + std::to_string (targetHz) + " Hz");

    return best;
}

ZelvPipeNote ZelvPipeSynth::synthesise (const ZelvTimbre& timbre, const Request& r)
{
    const auto loop = chooseLoop (r.targetHz, r.sampleRate, r.loopSeconds);
    const auto L = loop.samples;
    // From here on the pitch is that of the loop, not the one requested. The harmonics stop at 48
    // % of the sample rate to avoid aliasing: at 440 Hz and 44100 that gives 48 of them, the
    // highest at 21120 Hz.
    const auto f0 = loop.cycles * r.sampleRate / L;
    const auto K = juce::jmax (1, (int) (0.48 * r.sampleRate / f0));

    juce::Random random ((juce::int64) r.seed);

    // Per harmonic: level, phase, and the slow movement of its level (1 to 3 periods per loop).
    std::vector<double> amp ((size_t) K), cosPhase ((size_t) K), sinPhase ((size_t) K),
                        cosShimmer ((size_t) K), sinShimmer ((size_t) K);
    std::vector<int> shimmerRate ((size_t) K);

    for (int k = 1; k <= K; ++k)
    {
        const auto i = (size_t) k - 1;
        // These draws come from the shared generator, so adding, removing or reordering one
        // changes the sound of every note made with the same seed.
        amp[i] = std::pow (10.0, timbre.harmonicDb (k, f0) / 20.0);
        const auto phase = random.nextDouble() * twoPi;
        cosPhase[i] = std::cos (phase);
        sinPhase[i] = std::sin (phase);
        const auto shimmerPhase = random.nextDouble() * twoPi;
        cosShimmer[i] = std::cos (shimmerPhase);
        sinShimmer[i] = std::sin (shimmerPhase);
        shimmerRate[i] = 1 + random.nextInt (3);
    }

    // Indexed directly by shimmer rate 1 to 3; element 0 stays empty. The tables spare a sine per
    // harmonic and sample in the tone.
    std::array<std::vector<double>, 4> shimmerSin, shimmerCos;

    for (int m = 1; m <= 3; ++m)
    {
        shimmerSin[(size_t) m].resize ((size_t) L);
        shimmerCos[(size_t) m].resize ((size_t) L);

        for (int n = 0; n < L; ++n)
        {
            shimmerSin[(size_t) m][(size_t) n] = std::sin (twoPi * m * n / L);
            shimmerCos[(size_t) m][(size_t) n] = std::cos (twoPi * m * n / L);
        }
    }

    // Slow pitch wander: a phase modulation with a whole number of periods in the loop.
    const auto wanderPeriods = juce::jmax (1, (int) std::lround (L / r.sampleRate * 0.8));
    const auto wanderHz = f0 * (std::pow (2.0, timbre.wanderCents / 1200.0) - 1.0);
    // The peak frequency deviation of a phase modulation is its depth times its rate, so dividing
    // by the rate gives the depth in radians. Ten cents at 440 Hz, for example, is a deviation of
    // about 2.55 Hz.
    const auto wanderDepth = wanderHz * L / (wanderPeriods * r.sampleRate);
    const auto wanderPhase = random.nextDouble() * twoPi;

    auto masterPhase = [&] (int n) // n counted from the loop start; negative in the onset
    {
        // Over one loop the first term grows by whole turns and the second returns to its start,
        // so the phase at n + L sounds the same as at n. This also makes negative n valid.
        return twoPi * (double) loop.cycles * n / L
               + wanderDepth * std::sin (twoPi * wanderPeriods * n / L + wanderPhase);
    };

    // The remainder of a negative number is negative in C++, so L is added before the second
    // modulo: with L = 1000, -30 becomes 970.
    auto wrap = [L] (int n) { return (size_t) (((n % L) + L) % L); };

    // The onset: a drone's strike-in, or else a short fade-in (no glide). Its random parts come
    // from a generator of their own, so that the loop is the same with or without them.
    const auto strike = r.strike.isOn() ? r.strike.render (f0, r.sampleRate, r.seed ^ 0x5a17u) : ZelvStrikeIn::Curves {};
    const auto P = r.strike.isOn() ? strike.length() : juce::jmax (1, (int) std::lround (r.onsetSeconds * r.sampleRate));

    // The onset's level of each harmonic at onset sample i (the upper ones lag in a strike-in).
    auto onsetLevels = [&] (int i, std::vector<double>& out)
    {
        if (! r.strike.isOn())
        {
            // A raised cosine from 0 that would reach 1 at i = P, which is the first loop sample:
            // four onset samples get 0, 0.15, 0.5 and 0.85.
            const auto t = (double) i / P;
            std::fill (out.begin(), out.end(), 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t));
            return;
        }

        const auto at = (size_t) i;

        // The exponent is 0 for the fundamental and reaches the full brightness at harmonic 9.
        // With a catch level of 0.5 and brightness 1, harmonic 9 is halved while the fundamental
        // keeps its level.
        for (int k = 1; k <= K; ++k)
            out[(size_t) k - 1] = strike.level[at] * std::pow (strike.catchLevel[at], r.strike.brightness * (k - 1) / 8.0);
    };

    auto tone = [&] (int n, double phase, const std::vector<double>* harmonicLevels)
    {
        const auto nl = wrap (n);
        const auto s1 = std::sin (phase), c1 = std::cos (phase);
        double sk = s1, ck = c1, sum = 0;

        for (int k = 1; k <= K; ++k)
        {
            const auto i = (size_t) k - 1;
            const auto m = (size_t) shimmerRate[i];
            // Combines the table with the harmonic's own shimmer phase by the sine addition
            // formula, so harmonics of equal rate still move at different moments.
            const auto movement = 1.0 + timbre.shimmer * (shimmerSin[m][nl] * cosShimmer[i] + shimmerCos[m][nl] * sinShimmer[i]);
            auto a = amp[i] * movement;

            if (harmonicLevels != nullptr)
                a *= (*harmonicLevels)[i];

            sum += a * (sk * cosPhase[i] + ck * sinPhase[i]);
            // Steps from harmonic k to k + 1 by the angle addition formulas, with just one sine
            // and cosine per sample. The new sine waits in nextS because the cosine still needs
            // the old one.
            const auto nextS = sk * c1 + ck * s1;
            ck = ck * c1 - sk * s1;
            sk = nextS;
        }

        return sum;
    };

    // The loop, computed once; everything after the loop start repeats it exactly.
    std::vector<double> body ((size_t) L), bodyPhase ((size_t) L);

    for (int n = 0; n < L; ++n)
    {
        bodyPhase[(size_t) n] = masterPhase (n);
        body[(size_t) n] = tone (n, bodyPhase[(size_t) n], nullptr);
    }

    // Measured before the breath is added, since the noise level is relative to the tone alone.
    // Pulsing raises the mean square by 1 + noisePulse² / 2, and the square root below takes that
    // out again.
    const auto toneRms = rmsOf (body, 0, body.size());
    const auto noise = periodicNoise (L, timbre.noiseLowHz, timbre.noiseHighHz, r.sampleRate, random);
    const auto noiseLevel = toneRms * std::pow (10.0, timbre.noiseDb / 20.0)
                            / std::sqrt (1.0 + timbre.noisePulse * timbre.noisePulse / 2.0);
    const auto noisePhase = random.nextDouble() * twoPi;

    auto breath = [&] (int n, double phase) { return noiseLevel * noise[wrap (n)] * (1.0 + timbre.noisePulse * std::cos (phase + noisePhase)); };

    for (int n = 0; n < L; ++n)
        body[(size_t) n] += breath (n, bodyPhase[(size_t) n]);

    std::vector<double> onset ((size_t) P), levels ((size_t) K);

    for (int i = 0; i < P; ++i)
    {
        // Counts from -P to -1, so the last onset sample comes directly before loop sample 0.
        const auto n = i - P;
        onsetLevels (i, levels);

        if (! r.strike.isOn())
        {
            // In a plain fade-in the levels are equal for all harmonics, so the first one serves
            // for the breath as well.
            onset[(size_t) i] = tone (n, masterPhase (n), &levels) + levels[0] * breath (n, masterPhase (n));
            continue;
        }

        // The reed's tone with its uneven first cycles, the breath as the reed gets going, and
        // the rasp, which pulses with the reed once it has caught.
        const auto at = (size_t) i;
        const auto phase = masterPhase (n) + strike.phase[at];
        // The cosine runs at half the reed's frequency, so successive cycles are alternately
        // stronger and weaker as long as the unevenness lasts.
        const auto uneven = 1.0 + strike.unevenness[at] * std::cos (0.5 * phase);
        const auto rasp = toneRms * strike.noise[at] * (1.0 + timbre.noisePulse * strike.catchLevel[at] * std::cos (phase + noisePhase));
        onset[at] = tone (n, phase, &levels) * uneven + strike.catchLevel[at] * breath (n, phase) + rasp;
    }

    // The level is set from the loop's RMS with its breath included, so a loud or long onset does
    // not change how loud the sustained note is. A levelDb of -20 gives an RMS of 0.1.
    const auto gain = std::pow (10.0, timbre.levelDb / 20.0) / rmsOf (body, 0, body.size());

    ZelvPipeNote note;
    note.sampleRate = r.sampleRate;
    note.frequency = f0;
    note.loopStart = P;
    note.loopEnd = P + L;
    note.samples.reserve ((size_t) (P + L + 2));

    for (auto v : onset)
        note.samples.push_back ((float) (v * gain));

    // The two extra samples repeat the start of the loop, so a player that interpolates just past
    // loopEnd reads the values it would find at loopStart.
    for (int n = 0; n < L + 2; ++n)
        note.samples.push_back ((float) (body[(size_t) n % (size_t) L] * gain));

    return note;
}
