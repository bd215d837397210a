#include "engine/effects/ZelvEchoLine.h"

#include "platform/ZelvSimd.h"

#include <juce_core/juce_core.h>

#include <cmath>

#include <xmmintrin.h>

namespace
{
// One run of echoes that neither reads nor writes past the line's end. Inlined into both forms
// below, so that the compiler runs it four lanes wide in one and eight in the other, with the
// same arithmetic in each lane.
template <bool feedback>
[[gnu::always_inline]] inline void echoRun (const float* __restrict from, float* __restrict into, float* __restrict out,
                                            const float* __restrict mixAt, int run, float keep, float weight) noexcept
{
    for (int j = 0; j < run; ++j)
    {
        const float echo = (keep * from[j] + weight * from[j + 1]) * mixAt[j];
        out[j] += echo;
        // Values too small to be heard are dropped, so that the loop ends in exact silence.
        if constexpr (feedback)
            into[j] += std::abs (echo) > 1.0e-15f ? echo : 0.0f;
    }
}

// The same run of both channels: line c is read at from and fed back at into, and its echo added to out[c].
struct RunPlace
{
    const float* from[2];
    float* into[2];
    float* out[2];
};

[[gnu::always_inline]] inline void echoRunPair (const RunPlace& at, const float* mixAt, int run, float keep, float weight,
                                                bool feedback) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        if (feedback)
            echoRun<true> (at.from[c], at.into[c], at.out[c], mixAt, run, keep, weight);
        else
            echoRun<false> (at.from[c], at.into[c], at.out[c], mixAt, run, keep, weight);
    }
}

void echoRunPairBaseline (const RunPlace& at, const float* mixAt, int run, float keep, float weight, bool feedback) noexcept
{
    echoRunPair (at, mixAt, run, keep, weight, feedback);
}

ZELV_AVX2_FUNCTION void echoRunPairWide (const RunPlace& at, const float* mixAt, int run, float keep, float weight,
                                         bool feedback) noexcept
{
    echoRunPair (at, mixAt, run, keep, weight, feedback);
}
}

ZelvEchoLine::ZelvEchoLine()
{
    setSampleRate (sampleRate);
}

void ZelvEchoLine::setSampleRate (double rate)
{
    sampleRate = rate;
    // A piece beyond the five seconds, so that the longest delay still reads samples written
    // before the piece being processed.
    line.allocate ((int) (rate * maximumSeconds + 0.5) + maximumPiece);
    maximumDelay = line.getLength() - maximumPiece;
    clearRequested.store (false, std::memory_order_relaxed);
    mix.reset (rate, glideSeconds);
    setDelaySeconds (seconds.load (std::memory_order_relaxed));
}

int ZelvEchoLine::getMaximumDelaySamples() const
{
    return maximumDelay;
}

void ZelvEchoLine::setDelaySeconds (double s)
{
    seconds.store (s, std::memory_order_relaxed);
    const double samples = sampleRate * s;
    const double whole = std::floor (samples);
    const int maximum = getMaximumDelaySamples();

    if (! (whole < (double) maximum))  // also catches a non-finite time
    {
        delay.store (maximum, std::memory_order_relaxed);
        fraction.store (0.0f, std::memory_order_relaxed);
        return;
    }

    delay.store (juce::jmax (0, (int) whole), std::memory_order_relaxed);
    // The weight stays below s / rate, so the echo falls on a whole sample.
    fraction.store (juce::jmax (0.0f, (float) ((samples - whole) / sampleRate * s)), std::memory_order_relaxed);
}

// Inline in processPiece, its only caller.
[[gnu::always_inline]] inline void ZelvEchoLine::echoRuns (float* const* samples, int n, int read, int write, int length,
                                                          float weight, bool feedback, bool wide) noexcept
{
    const float keep = 1.0f - weight;
    const auto runEchoes = wide ? echoRunPairWide : echoRunPairBaseline;
    float* const data[2] = { line.channel (0), line.channel (1) };

    // Most pieces read and write one stretch of each line: one run.
    if (n <= length - 1 - read && n <= length - write)
    {
        const RunPlace at { { data[0] + read, data[1] + read }, { data[0] + write, data[1] + write }, { samples[0], samples[1] } };
        runEchoes (at, mixes.data(), n, keep, weight, feedback);
        return;
    }

    for (int i = 0; i < n;)
    {
        // A run in which neither the two samples read nor the one written pass the end of the line.
        const int run = juce::jmin (n - i, length - 1 - read, length - write);
        if (run <= 0)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float echo = (keep * data[c][read] + weight * data[c][0]) * mixes[(size_t) i];
                samples[c][i] += echo;
                if (feedback && (echo > 1.0e-15f || echo < -1.0e-15f))
                    data[c][write] += echo;
            }
            read = 0;
            write = write + 1 == length ? 0 : write + 1;
            ++i;
            continue;
        }

        const RunPlace at { { data[0] + read, data[1] + read }, { data[0] + write, data[1] + write },
                            { samples[0] + i, samples[1] + i } };
        runEchoes (at, mixes.data() + i, run, keep, weight, feedback);

        i += run;
        read += run;
        write += run;
        read = read >= length ? read - length : read;
        write = write >= length ? write - length : write;
    }
}

void ZelvEchoLine::fillMixes (int n) noexcept
{
    // Held still, the mix fills the whole array once and stays there for as long as it holds.
    if (mix.isGliding())
    {
        mix.fill (mixes.data(), n);
        mixesHeld = false;
        return;
    }
    if (mixesHeld && heldMix == mix.target())
        return;
    mix.fill (mixes.data(), maximumPiece);
    heldMix = mix.target();
    mixesHeld = true;
}

// Inline in process, its only caller: a block of one piece makes one call.
[[gnu::always_inline]] inline void ZelvEchoLine::processPiece (float* left, float* right, int n, bool feedback, bool wide) noexcept
{
    line.write (left, right, n);

    fillMixes (n);

    const int length = line.getLength();
    const int position = line.getWritePosition();
    const int delaySamples = delay.load (std::memory_order_relaxed);
    const int read = position + length - delaySamples;
    const float weight = fraction.load (std::memory_order_relaxed);
    float* channels[2] = { left, right };

    // An echo longer than the piece never reads what the piece feeds back: whole runs at once.
    if (delaySamples > n)
        echoRuns (channels, n, read >= length ? read - length : read, position, length, weight, feedback, wide);
    else
        for (int c = 0; c < 2; ++c)
        {
            float* samples = channels[c];
            for (int i = 0; i < n; ++i)
            {
                const float echo = line.read (c, read + i, weight) * mixes[(size_t) i];
                samples[i] += echo;
                if (feedback)
                    line.add (c, position + i, echo);
            }
        }

    prefetchNext (read + n, position + n, n);
    line.advance (n);
}

void ZelvEchoLine::process (float* left, float* right, int numSamples, float mixPercent, bool feedback) noexcept
{
    // (Looked at before it is taken: a block without a request does no locked exchange.)
    if (clearRequested.load (std::memory_order_relaxed) && clearRequested.exchange (false, std::memory_order_acquire))
        line.clear();

    mix.follow (mixPercent / 100.0f);

    const bool wide = ZELV_HAS_AVX2_FORM && ZelvSimd::useAvx2();
    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (left + offset, right + offset, juce::jmin (maximumPiece, numSamples - offset), feedback, wide);
}

void ZelvEchoLine::prefetchNext (int read, int write, int n) noexcept
{
    // The next block most likely reads and writes on from here, as many samples again. A long
    // echo reads samples written a delay ago and writes over samples read seconds ago, both long
    // gone from the caches; in short blocks the processor's own prefetching has no time to find
    // the streams, and every block would wait on memory. Asked for now, the lines arrive while
    // the rest of the render runs.
    // (The line is far longer than a cache line: each step wraps at most once.)
    constexpr int floatsPerLine = 64 / (int) sizeof (float);
    const float* const data[2] = { line.channel (0), line.channel (1) };
    const int length = line.getLength();
    int r = line.wrap (read), w = line.wrap (write);
    for (int i = 0; i <= n; i += floatsPerLine)
    {
        for (const float* channel : data)
        {
            _mm_prefetch (reinterpret_cast<const char*> (channel + r), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (channel + w), _MM_HINT_T0);
        }
        r = r + floatsPerLine >= length ? r + floatsPerLine - length : r + floatsPerLine;
        w = w + floatsPerLine >= length ? w + floatsPerLine - length : w + floatsPerLine;
    }
}

