#pragma once

// Measurements of a rendered chanter line, taken from the audio alone: where each legato note
// change falls, and whether a change clicks. Header only: the host tests, which do not link the
// project's code, use it as well as the engine's tests.
//
// A mono chanter changes note by a cross-fade: the new note rises while the old one falls, both
// over the attack time, so the two notes' levels (each against its own steady level) cross half
// an attack after the change. The level of a note is read from those of its harmonics that stand
// clear of every harmonic of the other note, under a Hann window centred on the sample; the
// window is symmetric, so the crossing of the two levels stays where the cross-fade crosses.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace zelvtest
{
struct LegatoLine
{
    double sampleRate = 48000.0;
    double crossFadeSamples = 0.0;  // the chanter's attack time, in samples
    int window = 960;               // 20 ms at 48 kHz
    mutable std::vector<double> hann;

    // The level of the harmonics of hz (the first eight) that lie more than a window's main lobe
    // away from every harmonic of otherHz, under the window centred on the sample.
    double clearHarmonicsLevel (const std::vector<float>& x, int centre, double hz, double otherHz) const
    {
        const auto lobe = 2.0 * sampleRate / window * 1.5;
        double sum = 0.0;

        for (int k = 1; k <= 8 && k * hz < 0.45 * sampleRate; ++k)
        {
            const auto f = k * hz;
            const auto nearest = std::round (f / otherHz) * otherHz;

            if (std::abs (f - nearest) > lobe && std::abs (f - (nearest + otherHz)) > lobe)
                sum += levelAt (x, centre, f);
        }

        return sum;
    }

    // |X(hz)| under the window centred on the sample.
    double levelAt (const std::vector<float>& x, int centre, double hz) const
    {
        const int from = std::max (0, centre - window / 2), to = std::min ((int) x.size(), from + window);
        const auto step = 2.0 * 3.141592653589793 * hz / sampleRate;
        const auto cw = std::cos (step), sw = std::sin (step);
        double re = 0, im = 0, c = 1, s = 0;

        if ((int) hann.size() != window)
        {
            hann.resize ((size_t) window);
            for (int i = 0; i < window; ++i)
                hann[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * i / (window - 1));
        }

        for (int i = from; i < to; ++i)
        {
            const auto w = hann[(size_t) (i - from)];
            re += w * x[(size_t) i] * c;
            im -= w * x[(size_t) i] * s;
            const auto nc = c * cw - s * sw;
            s = s * cw + c * sw;
            c = nc;
        }

        return std::sqrt (re * re + im * im);
    }

    // The pitch of a steady stretch within 40 cents of a nominal frequency: where its first
    // harmonics peak together (to a tenth of a cent).
    double pitchNear (const std::vector<float>& x, int centre, double nominalHz, int harmonics = 4) const
    {
        const auto score = [&] (double cents)
        {
            const auto hz = nominalHz * std::pow (2.0, cents / 1200.0);
            double sum = 0.0;
            for (int k = 1; k <= harmonics; ++k)
                sum += levelAt (x, centre, k * hz);
            return sum;
        };

        double best = -40.0, bestScore = -1.0;

        for (double cents = -40.0; cents <= 40.0; cents += 0.5)
            if (const auto v = score (cents); v > bestScore)
                best = cents, bestScore = v;

        for (double step = 0.25; step > 0.05; step /= 2.0)
            for (double cents : { best - step, best + step })
                if (const auto v = score (cents); v > bestScore)
                    best = cents, bestScore = v;

        return nominalHz * std::pow (2.0, best / 1200.0);
    }

    // The sample on which the line changes from a note of hz (steady around steadyBefore) to one
    // of nextHz (steady around steadyAfter), searched from searchFrom to searchTo (between the
    // two): the crossing of their levels less half the cross-fade. None when the levels do not
    // cross there.
    std::optional<double> changeBetween (const std::vector<float>& x, double hz, int steadyBefore, double nextHz,
                                         int steadyAfter, int searchFrom, int searchTo) const
    {
        searchFrom = std::max (searchFrom, steadyBefore);
        searchTo = std::min (searchTo, steadyAfter);

        const auto fullBefore = clearHarmonicsLevel (x, steadyBefore, hz, nextHz);
        const auto leakBefore = clearHarmonicsLevel (x, steadyAfter, hz, nextHz);
        const auto fullAfter = clearHarmonicsLevel (x, steadyAfter, nextHz, hz);
        const auto leakAfter = clearHarmonicsLevel (x, steadyBefore, nextHz, hz);

        if (fullBefore <= leakBefore || fullAfter <= leakAfter)
            return std::nullopt;

        // The share of the new note, from 0 before the change to 1 after it.
        const auto share = [&] (int t)
        {
            const auto before = (clearHarmonicsLevel (x, t, hz, nextHz) - leakBefore) / (fullBefore - leakBefore);
            const auto after = (clearHarmonicsLevel (x, t, nextHz, hz) - leakAfter) / (fullAfter - leakAfter);
            return after - before;
        };

        // The last crossing upwards: where the new note takes over for good.
        constexpr int hop = 16;
        std::optional<double> crossing;
        auto previous = share (searchFrom);

        for (int t = searchFrom + hop; t <= searchTo; t += hop)
        {
            const auto now = share (t);

            if (previous < 0.0 && now >= 0.0)
                crossing = t - hop + hop * previous / (previous - now);

            previous = now;
        }

        if (! crossing)
            return std::nullopt;

        return *crossing - 0.5 * crossFadeSamples;
    }

    // A change that clicks: within [from, to) the waveform steps further from one sample to the
    // next than anywhere in the steady stretches on either side (the two notes sound together
    // for a moment, so some more is normal), or its level drops away: the quietest 3 ms against
    // the quietest 3 ms of the steady stretches.
    struct Click
    {
        double stepRatio = 0.0;
        double dipRatio = 0.0;
    };

    Click clickBetween (const std::vector<float>& x, int from, int to, int steadyBefore, int steadyAfter) const
    {
        const auto largestStep = [&] (int a, int b)
        {
            double largest = 0.0;
            for (int i = std::max (1, a); i < std::min ((int) x.size(), b); ++i)
                largest = std::max (largest, (double) std::abs (x[(size_t) i] - x[(size_t) i - 1]));
            return largest;
        };

        const auto frame = (int) (0.003 * sampleRate);
        const auto quietest = [&] (int a, int b)
        {
            double lowest = 1.0e9;
            for (int i = std::max (0, a); i + frame <= std::min ((int) x.size(), b); i += frame / 6)
            {
                double energy = 0.0;
                for (int j = i; j < i + frame; ++j)
                    energy += (double) x[(size_t) j] * x[(size_t) j];
                lowest = std::min (lowest, std::sqrt (energy / frame));
            }
            return lowest;
        };

        const auto half = window / 2;
        const auto steadyStep = std::max (largestStep (steadyBefore - half, steadyBefore + half),
                                          largestStep (steadyAfter - half, steadyAfter + half));
        const auto steadyQuiet = std::min (quietest (steadyBefore - half, steadyBefore + half),
                                           quietest (steadyAfter - half, steadyAfter + half));

        return { largestStep (from, to) / std::max (1.0e-9, steadyStep),
                 quietest (from, to) / std::max (1.0e-9, steadyQuiet) };
    }
};
}
