#pragma once

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

// Signals and measurements shared by the effect tests.
namespace zelvtest
{
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const { return left.size(); }
};

inline std::vector<float> sine (double frequency, double sampleRate, size_t n, float amplitude = 0.5f,
                                double phase = 0.0)
{
    std::vector<float> out (n);
    for (size_t i = 0; i < n; ++i)
        out[i] = amplitude * (float) std::sin (phase + 2.0 * M_PI * frequency * (double) i / sampleRate);
    return out;
}

inline Stereo stereoSine (double frequency, double sampleRate, size_t n, float amplitude = 0.5f)
{
    Stereo s;
    s.left = sine (frequency, sampleRate, n, amplitude);
    s.right = s.left;
    return s;
}

// Pseudo-random noise in -amplitude .. amplitude, the same on every run.
inline std::vector<float> noise (size_t n, float amplitude = 0.5f, unsigned seed = 1)
{
    std::vector<float> out (n);
    for (auto& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((float) (seed >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
    }
    return out;
}

// Different noise on each channel.
inline Stereo stereoNoise (size_t n, float amplitude = 0.5f, unsigned seed = 1)
{
    Stereo s;
    s.left = noise (n, amplitude, seed);
    s.right = noise (n, amplitude, seed + 1000);
    return s;
}

inline double rms (const float* data, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (double) data[i] * data[i];
    return n > 0 ? std::sqrt (sum / (double) n) : 0.0;
}

inline double peak (const float* data, size_t n)
{
    double p = 0.0;
    for (size_t i = 0; i < n; ++i)
        p = std::max (p, (double) std::abs (data[i]));
    return p;
}

inline double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-30)); }

// The centre of mass of a stretch of samples, in samples from its start: where an impulse that
// was spread over neighbouring samples lies.
inline double centreOf (const float* x, size_t n)
{
    double sum = 0.0, weighted = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        sum += x[i];
        weighted += x[i] * (double) i;
    }
    return weighted / sum;
}

// The mean frequency of a sine between two samples, from its rising zero crossings.
inline double sineFrequency (const std::vector<float>& x, size_t from, size_t to, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from; i + 1 < to; ++i)
        if (x[i] <= 0.0f && x[i + 1] > 0.0f)
        {
            const double at = (double) i + x[i] / (x[i] - x[i + 1]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    return (crossings - 1) / ((last - first) / sampleRate);
}

// Finite and not denormal (zero is fine).
inline bool isCleanSample (float v)
{
    return std::isfinite (v) && (v == 0.0f || std::abs (v) >= std::numeric_limits<float>::min());
}

inline bool allClean (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! isCleanSample (s.left[i]) || ! isCleanSample (s.right[i]))
            return false;
    return true;
}

inline bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

using StereoProcess = std::function<void (float* left, float* right, int n)>;

// Runs the signal through process in blocks of blockSize samples.
inline void runBlocks (const StereoProcess& process, Stereo& s, int blockSize)
{
    for (size_t start = 0; start < s.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, s.size() - start);
        process (s.left.data() + start, s.right.data() + start, n);
    }
}

// Runs the signal through process in blocks whose lengths cycle through the given ones.
inline void runVaryingBlocks (const StereoProcess& process, Stereo& s, const std::vector<int>& lengths)
{
    size_t start = 0;
    while (start < s.size())
        for (const int length : lengths)
        {
            const int n = (int) std::min ((size_t) length, s.size() - start);
            if (n <= 0)
                break;
            process (s.left.data() + start, s.right.data() + start, n);
            start += (size_t) n;
        }
}

// Different noise on each channel for `loud` seconds, then silence until `total` seconds, for
// effects whose tails matter.
inline Stereo burstThenSilence (double sampleRate, double loud, double total, unsigned seed, float amplitude = 0.5f)
{
    auto s = stereoNoise ((size_t) (total * sampleRate), amplitude, seed);
    const auto quietFrom = (long) (loud * sampleRate);
    std::fill (s.left.begin() + quietFrom, s.left.end(), 0.0f);
    std::fill (s.right.begin() + quietFrom, s.right.end(), 0.0f);
    return s;
}

// The steady-state gain of process at one frequency, measured on the second half of two
// seconds of sine, as the ratio of output to input RMS on the left channel.
inline double measuredGain (const StereoProcess& process, double frequency, double sampleRate, int blockSize = 512)
{
    const auto n = (size_t) (2.0 * sampleRate);
    auto s = stereoSine (frequency, sampleRate, n);
    const auto input = s.left;
    runBlocks (process, s, blockSize);
    const size_t half = n / 2;
    return rms (s.left.data() + half, n - half) / rms (input.data() + half, n - half);
}

// Feeds silence and returns the seconds until the output stays below threshold (dB of full
// scale) for at least quietSeconds, in 10 ms windows; -1 when that does not happen within
// maxSeconds.
inline double secondsUntilBelow (const StereoProcess& process, double sampleRate, double thresholdDb,
                                 double maxSeconds, double quietSeconds = 2.5, int blockSize = 512)
{
    const int window = (int) (sampleRate * 0.01);
    Stereo block ((size_t) window);
    const double threshold = std::pow (10.0, thresholdDb / 20.0);
    double lastLoud = 0.0;
    bool everLoud = false;
    const int windows = (int) (maxSeconds / 0.01);

    for (int w = 0; w < windows; ++w)
    {
        std::fill (block.left.begin(), block.left.end(), 0.0f);
        std::fill (block.right.begin(), block.right.end(), 0.0f);
        runBlocks (process, block, blockSize);
        if (peak (block.left.data(), block.size()) > threshold || peak (block.right.data(), block.size()) > threshold)
        {
            lastLoud = (w + 1) * 0.01;
            everLoud = true;
        }
        else if ((w + 1) * 0.01 - lastLoud >= quietSeconds)
            return everLoud ? lastLoud : 0.0;
    }
    return -1.0;
}
}
