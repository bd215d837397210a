/*
 * Models of a reverb, shelf filters, a swept delay and an echo, with a measure of how far two
 * renders lie apart. The processors work in place on a left and a right buffer and keep their
 * lines or filter states between calls, so one object has to be given a signal from its start and
 * in order. The reverb has its gains set by configure, the shelf filters and the echo are set up
 * by their constructors, and the swept delay takes its settings with each call. Rounding is part
 * of a model: regrouping a float sum can change the last bits of its output.
 */
#pragma once

// The effects' signal paths written the plain way, one sample and one filter at a time, as the
// algorithms read. The engine's kernels run the same arithmetic side by side in SIMD lanes and in
// pieces; these models are what their sound is measured against.

#include "EffectTestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zelvtest::reference
{
// Values whose exponent bits are all zero (denormals and zero) become exact zero.
inline float undenormalise (float v)
{
    // Copying the bytes is the defined way to look at a float's bits; a pointer cast would break
    // the aliasing rules.
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    // The mask keeps the eight exponent bits. 1.0e-40f has none set and becomes 0, and -0.0f
    // becomes +0.0f; normal values, infinities and NaNs pass unchanged.
    return (bits & 0x7f800000u) == 0 ? 0.0f : v;
}

// The stereo reverb: eight damped combs and four allpasses per channel, one sample at a time.
class Reverb
{
public:
    // The model's settings as the reverb effect derives them from its parameters.
    void configure (float amount, float width, float size, float damping = 0.2f)
    {
        const float wet = amount, dry = 1.0f - amount;
        // Amount 0.85 and width 1.9 give wet1 = 0.85 * 1.45 = 1.2325 and wet2 = 0.85 * -0.45 =
        // -0.3825. At width 1 wet2 is zero and each side hears only its own filters.
        wet1 = wet * (width / 2.0f + 0.5f);
        wet2 = wet * ((1.0f - width) / 2.0f);
        dryGain = dry;
        // Sizes from 0 to 1 give 0.7 to 0.98. The feedback has to stay below 1 for the tail to die
        // away, which a size above about 1.07 would break.
        feedback = size * 0.28f + 0.7f;
        damp1 = damping;
        damp2 = 1.0f - damping;
    }

    void process (float* left, float* right, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float l = left[i], r = right[i];
            // Both channels' filters are fed the same mono sum; the stereo picture comes from the
            // right side's longer lines.
            const float input = (l + r) * 0.015f;
            float sumLeft = 0.0f, sumRight = 0.0f;
            // The combs run in parallel on one input, with the right channel's at indices 8 to 15.
            // They are added in index order from zero, because another order could round
            // differently.
            for (int c = 0; c < 8; ++c)
            {
                sumLeft += comb (combs[(size_t) c], input);
                sumRight += comb (combs[(size_t) c + 8], input);
            }
            // The allpasses run in series, each fed with the output of the one before.
            for (int a = 0; a < 4; ++a)
            {
                sumLeft = allpass (allpasses[(size_t) a], sumLeft);
                sumRight = allpass (allpasses[(size_t) a + 4], sumRight);
            }
            left[i] = undenormalise (sumLeft * wet1 + sumRight * wet2 + l * dryGain);
            right[i] = undenormalise (sumRight * wet1 + sumLeft * wet2 + r * dryGain);
        }
    }

private:
    // A ring whose single position is both the oldest sample and the next to be overwritten, so
    // the delay equals the length. The length must be above zero. Only the combs use store, the
    // memory of their damping filter.
    struct Line
    {
        explicit Line (int length) : data ((size_t) length, 0.0f) {}
        std::vector<float> data;
        size_t position = 0;
        float store = 0.0f;

        float& current() { return data[position]; }
        void advance() { position = position + 1 == data.size() ? 0 : position + 1; }
    };

    static std::vector<Line> makeLines (std::initializer_list<int> lengths)
    {
        std::vector<Line> lines;
        for (int spread : { 0, 23 })
            for (int length : lengths)
                lines.emplace_back (length + spread);
        return lines;
    }

    // Reads the old sample before overwriting it, smooths it in store and writes it back with the
    // new input. With damping 0.2 and feedback 0.7, an impulse of 1 comes out one lap later as 1,
    // leaves 0.8 in store and goes back into the line as 0.56.
    float comb (Line& c, float input)
    {
        const float out = undenormalise (c.current());
        c.store = undenormalise (out * damp2 + c.store * damp1);
        c.current() = input + c.store * feedback;
        c.advance();
        return out;
    }

    // An impulse of 1 gives -1 at once, 1 after one lap, 0.5 after two, and then half as much each
    // lap.
    static float allpass (Line& a, float input)
    {
        const float buffered = undenormalise (a.current());
        a.current() = input + buffered * 0.5f;
        a.advance();
        return buffered - input;
    }

    std::vector<Line> combs = makeLines ({ 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 });
    std::vector<Line> allpasses = makeLines ({ 556, 441, 341, 225 });
    // Until configure is called the output gains are zero and process gives silence.
    float wet1 = 0, wet2 = 0, dryGain = 0, feedback = 0, damp1 = 0, damp2 = 1;
};

// A row of high shelves filtering the same input, each through its own JUCE biquad.
struct Shelves
{
    // The three vectors are read by the same index, so q and gains need an entry for each
    // frequency.
    Shelves (double rate, const std::vector<double>& frequencies, const std::vector<double>& q,
             const std::vector<float>& gains)
    {
        for (size_t b = 0; b < frequencies.size(); ++b)
        {
            // A shelf above half the sample rate cannot be realised, so it moves just below: 30000
            // Hz at a rate of 48000 becomes 23760 Hz.
            const auto f = frequencies[b] > rate / 2.0 ? 0.99 * (rate / 2.0) : frequencies[b];
            const auto c = juce::IIRCoefficients::makeHighShelf (rate, f, q[b], gains[b]);
            left.emplace_back().setCoefficients (c);
            right.emplace_back().setCoefficients (c);
        }
    }

    // Each band's output for the block, from the unfiltered input.
    static void bands (const float* in, std::vector<juce::IIRFilter>& filters, std::vector<std::vector<float>>& out, int n)
    {
        out.assign (filters.size(), {});
        for (size_t b = 0; b < filters.size(); ++b)
        {
            // processSamples works in place, so each filter gets its own copy. The input stays as
            // it was, and Spreader later adds to it.
            out[b].assign (in, in + n);
            filters[b].processSamples (out[b].data(), n);
        }
    }

    std::vector<juce::IIRFilter> left, right;
    std::vector<std::vector<float>> bandLeft, bandRight;
};

// The three-shelf equaliser: the average of the shelves.
struct Equaliser : Shelves
{
    static std::vector<double> frequencies (bool chanter)
    {
        return chanter ? std::vector<double> { 500, 2067, 4944 } : std::vector<double> { 386, 1342, 6168 };
    }

    // Each q is centre over bandwidth: for the chanter 500 / 1000 = 0.5, 2067 / 5000 = 0.4134 and
    // 4944 / 10000 = 0.4944.
    static std::vector<double> qs (bool chanter)
    {
        auto q = frequencies (chanter);
        const double widths[] { 1000, 5000, 10000 };
        for (size_t b = 0; b < 3; ++b)
            q[b] /= widths[b];
        return q;
    }

    // The helpers are static because they run before the base class exists. Three gains are
    // needed, one per shelf.
    Equaliser (double rate, bool chanter, const std::vector<float>& gains)
        : Shelves (rate, frequencies (chanter), qs (chanter), gains)
    {
    }

    void process (float* l, float* r, int n)
    {
        bands (l, left, bandLeft, n);
        bands (r, right, bandRight, n);
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            // Dividing by three keeps the level: with gains of 1 each shelf passes its input, and
            // the average is that input again.
            l[i] = (bandLeft[0][i] + bandLeft[1][i] + bandLeft[2][i]) / 3.0f;
            r[i] = (bandRight[0][i] + bandRight[1][i] + bandRight[2][i]) / 3.0f;
        }
    }
};

// The spreader: eight shelves on each channel, their alternating signed sum moved from right to left.
struct Spreader : Shelves
{
    // Cuts 300 to 4000 Hz into eight bands of equal width in octaves, about 0.467 each, and takes
    // their middles, from about 353 to 3402 Hz.
    static std::vector<double> centres()
    {
        std::vector<double> c;
        const double step = std::log2 (4000.0 / 300.0) / 8;
        for (int i = 0; i < 8; ++i)
            c.push_back (300.0 * std::exp2 ((i + 0.5) * step));
        return c;
    }

    static std::vector<double> qs()
    {
        std::vector<double> q;
        const double step = std::log2 (4000.0 / 300.0) / 8;
        for (int i = 0; i < 8; ++i)
        {
            const double low = 300.0 * std::exp2 (i * step), high = 300.0 * std::exp2 ((i + 1) * step);
            // Half of centre over bandwidth. As the bands are equal on a logarithmic scale, the
            // result is the same for each, about 1.54.
            q.push_back (300.0 * std::exp2 ((i + 0.5) * step) / (high - low) * 0.5);
        }
        return q;
    }

    Spreader (double rate, float volume) : Shelves (rate, centres(), qs(), std::vector<float> (8, volume)) {}

    void process (float* l, float* r, int n)
    {
        bands (l, left, bandLeft, n);
        bands (r, right, bandRight, n);
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            // Neighbouring bands enter with opposite signs, so at volume 1, where each shelf
            // passes its input, they cancel and d is nearly zero. What the left gains the right
            // loses, which keeps l + r the same apart from rounding.
            float d = 0.0f;
            for (size_t b = 0; b < 8; b += 2)
                d += (bandLeft[b][i] + bandRight[b][i]) - (bandLeft[b + 1][i] + bandRight[b + 1][i]);
            l[i] += d;
            r[i] -= d;
        }
    }
};

// The flanger's and the vibrato's swept delay, one sample at a time.
class SweptDelay
{
public:
    struct Settings
    {
        float depthSeconds, frequency, regeneration, wetGain, dryGain;
        bool triangle;
    };

    // A piece is written into the lines whole before it is read, so the lines need this much room
    // beyond the longest delay.
    static constexpr int maximumPiece = 4096;

    explicit SweptDelay (double rate)
        : sampleRate (rate), length ((int) (rate + 0.5) + maximumPiece),
          lines { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) }
    {
    }

    void process (float* left, float* right, int n, const Settings& s)
    {
        for (int offset = 0; offset < n; offset += maximumPiece)
            piece (left + offset, right + offset, std::min (maximumPiece, n - offset), s);
    }

private:
    // Handles only indices from zero up; callers add length before subtracting a delay.
    int wrap (int index) const
    {
        while (index >= length)
            index -= length;
        return index;
    }

    float read (int c, int index, float w) const
    {
        const int a = wrap (index);
        const int b = a + 1 < length ? a + 1 : 0;
        return (1.0f - w) * lines[c][(size_t) a] + w * lines[c][(size_t) b];
    }

    void add (int c, int index, float value)
    {
        // Values this small are dropped, so a fading feedback stops writing to the line.
        if (value > 1.0e-15f || value < -1.0e-15f)
            lines[c][(size_t) wrap (index)] += value;
    }

    // Rises from 0 to 1 and falls back once per cycle. Both shapes give 0, 0.5, 1 and 0.5 at
    // phases 0, 0.25, 0.5 and 0.75.
    static float sweepAt (double cycles, bool triangle)
    {
        const double phase = cycles - std::floor (cycles);
        if (triangle)
        {
            const double e = phase * 2.0;
            return (float) (phase < 0.5 ? e : 2.0 - e);
        }
        return 1.0f - (std::cos (6.2831855f * (float) phase) + 1.0f) * 0.5f;
    }

    void piece (float* left, float* right, int n, const Settings& s)
    {
        for (int i = 0; i < n; ++i)
        {
            lines[0][(size_t) wrap (position + i)] = left[i];
            lines[1][(size_t) wrap (position + i)] = right[i];
        }

        // The limit keeps the oldest sample read clear of the piece just written. At 44100 Hz the
        // line has 48196 samples and the delay stops at 44098, which lands at position + 4098,
        // beyond the last written position + 4095.
        const double depthSamples = juce::jlimit (0.0, (double) (length - maximumPiece - 2),
                                                  (double) s.depthSeconds * sampleRate);
        const double startCycles = sweepTime * (double) s.frequency;
        const double cyclesPerSample = (double) s.frequency / sampleRate;

        for (int i = 0; i < n; ++i)
        {
            const double cycles = startCycles + (double) i * cyclesPerSample;
            const double readPosition = (double) (position + length + i) - sweepAt (cycles, s.triangle) * depthSamples;
            const int k = (int) std::floor (readPosition);
            const float w = (float) (readPosition - k);
            const float wetLeft = read (0, k, w) * s.wetGain;
            const float wetRight = read (1, k, w) * s.wetGain;
            left[i] = left[i] * s.dryGain + wetLeft;
            right[i] = right[i] * s.dryGain + wetRight;
            // Feedback goes on top of the input already in the line, after this sample's read, so
            // only later reads pick it up.
            add (0, position + i, wetLeft * s.regeneration);
            add (1, position + i, wetRight * s.regeneration);
        }

        position = (position + n) % length;
        sweepTime += (double) n / sampleRate;
        // Keeping the time within one period preserves its precision. At frequency zero there is
        // no period to divide by, and the sweep stays at its start.
        if (s.frequency > 0.0f)
            sweepTime = std::fmod (sweepTime, 1.0 / (double) s.frequency);
    }

    // Members are initialised in the order declared here, and the lines take their size from
    // length, so length must stay above them.
    double sampleRate;
    int length;
    std::vector<float> lines[2];
    int position = 0;
    double sweepTime = 0.0;
};

// The delay's echo: a five-second line read at a fixed delay, one sample at a time.
class Echo
{
public:
    // The line holds five seconds plus 4096 samples, 224596 at 44100 Hz. Longer delays would in
    // the end make the read index in process negative.
    Echo (double rate, double seconds)
        : length ((int) (rate * 5.0 + 0.5) + 4096), lines { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) }
    {
        const double samples = rate * seconds;
        delay = (int) std::floor (samples);
        fraction = (float) ((samples - delay) / rate * seconds);
    }

    void process (float* left, float* right, int n, float mixPercent, bool feedback)
    {
        float* channels[2] = { left, right };
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
            {
                auto& line = lines[c];
                line[(size_t) position] = channels[c][i];
                const int a = (position + length - delay) % length, b = (a + 1) % length;
                const float echo = ((1.0f - fraction) * line[(size_t) a] + fraction * line[(size_t) b]) * (mixPercent / 100.0f);
                channels[c][i] += echo;
                // With feedback the echo is stored too and returns each time scaled by the mix: at
                // 50 percent a click of 1 repeats as 0.5, 0.25 and so on, while at 100 percent it
                // does not fade. Without feedback it sounds once.
                if (feedback && (echo > 1.0e-15f || echo < -1.0e-15f))
                    line[(size_t) position] += echo;
                // Both channels share one position, so it moves on only after the right one is
                // done.
                if (c == 1)
                    position = (position + 1) % length;
            }
    }

private:
    int length, delay = 0;
    float fraction = 0.0f;
    std::vector<float> lines[2];
    int position = 0;
};

// How far apart two renders are: the RMS of their difference against the RMS of the reference,
// in dB, over both channels (-infinity, here -300, when they are identical).
inline double residualDb (const Stereo& rendered, const Stereo& expected)
{
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        for (const auto* pair : { &rendered.left, &rendered.right })
        {
            const auto& ours = *pair;
            // The address tells which channel is being read and so picks its counterpart.
            const auto& theirs = pair == &rendered.left ? expected.left : expected.right;
            const double d = (double) ours[i] - (double) theirs[i];
            difference += d * d;
            level += (double) theirs[i] * theirs[i];
        }
    }
    if (difference == 0.0)
        return -300.0;
    // Both sums are of squares, hence the factor 10: an error a thousandth of the reference's
    // level gives -60 dB. The floor avoids a division by zero when the reference is silent.
    return 10.0 * std::log10 (difference / std::max (level, 1.0e-300));
}
}
