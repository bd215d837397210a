#include "engine/effects/ZelvSweptDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace
{
// Two floats (a frame) from memory into the low half of a register, and back.
inline __m128 loadFrame (const float* at) noexcept
{
    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (at)));
}

inline __m128 loadFrameHigh (__m128 low, const float* at) noexcept
{
    return _mm_castpd_ps (_mm_loadh_pd (_mm_castps_pd (low), reinterpret_cast<const double*> (at)));
}

inline void storeFrame (float* at, __m128 frame) noexcept
{
    _mm_store_sd (reinterpret_cast<double*> (at), _mm_castps_pd (frame));
}
}

ZelvSweptDelay::ZelvSweptDelay()
{
    setSampleRate (sampleRate);
}

void ZelvSweptDelay::setSampleRate (double rate)
{
    sampleRate = rate;
    // One second, and a piece more so that a whole piece always fits beside the swept delay.
    frames.reset();
    length = (int) (rate + 0.5) + maximumPiece;
    frames = std::make_unique<float[]> (2 * (size_t) length);  // value-initialised: zero
    writePosition = 0;
    sweepTime = 0.0;
    clearRequested.store (false, std::memory_order_relaxed);
    for (auto* glide : { &depth, &wet, &dry })
        glide->reset (rate, glideSeconds);
}

void ZelvSweptDelay::clearNow() noexcept
{
    std::memset (frames.get(), 0, 2 * (size_t) length * sizeof (float));
    writePosition = 0;
    sweepTime = 0.0;
}

void ZelvSweptDelay::writeFrames (const float* left, const float* right, int n) noexcept
{
    // A piece is never longer than the line, so it wraps at most once.
    for (int done = 0; done < n;)
    {
        const int at = (writePosition + done) % length;
        const int run = juce::jmin (n - done, length - at);
        float* __restrict f = frames.get() + 2 * (size_t) at;
        const float* __restrict l = left + done;
        const float* __restrict r = right + done;
        for (int j = 0; j < run; ++j)
        {
            f[2 * j] = l[j];
            f[2 * j + 1] = r[j];
        }
        done += run;
    }
}

void ZelvSweptDelay::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (clearRequested.exchange (false, std::memory_order_acquire))
        clearNow();

    depth.follow (settings.depthSeconds);
    wet.follow (settings.wetGain);
    dry.follow (settings.dryGain);

    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (left + offset, right + offset, juce::jmin (maximumPiece, numSamples - offset), settings);
}

void ZelvSweptDelay::processPiece (float* left, float* right, int n, const Settings& s) noexcept
{
    writeFrames (left, right, n);
    const int position = writePosition;

    // The sweep's cycles at the piece's first sample and their growth per sample.
    const double startCycles = sweepTime * (double) s.frequency;
    const double cyclesPerSample = (double) s.frequency / sampleRate;

    for (int offset = 0; offset < n; offset += chunk)
    {
        const int m = juce::jmin (chunk, n - offset);
        sweepChunk (offset, m, startCycles, cyclesPerSample, s.shape);

        depth.fill (depths.data(), m);
        wet.fill (wets.data(), m);
        dry.fill (dries.data(), m);

        positionChunk (offset, m, position);
        readChunk (offset, m, position, s.regeneration);
        mixChunk (left + offset, right + offset, m);
    }

    writePosition = (writePosition + n) % length;

    sweepTime += (double) n / sampleRate;
    if (s.frequency > 0.0f)
        sweepTime = std::fmod (sweepTime, 1.0 / (double) s.frequency);
}

void ZelvSweptDelay::sweepChunk (int offset, int m, double startCycles, double cyclesPerSample, Shape shape) noexcept
{
    // The chunk's first phase in double (the sweep's time may be long), the rest in float from
    // there: a chunk spans a small part of a cycle, so the phases keep a float's precision.
    const double firstCycles = startCycles + (double) offset * cyclesPerSample;
    const float firstPhase = (float) (firstCycles - (double) (int) firstCycles);  // the cycles are never negative
    const float step = (float) cyclesPerSample;
    float* __restrict e = sweeps.data();

    for (int j = 0; j < m; ++j)
    {
        const float cycles = firstPhase + (float) j * step;
        e[j] = cycles - (float) (int) cycles;
    }

    if (shape == Shape::triangle)
    {
        for (int j = 0; j < m; ++j)
        {
            const float rising = e[j] * 2.0f;
            e[j] = std::min (rising, 2.0f - rising);  // rising until half the period, then falling
        }
        return;
    }

    for (int j = 0; j < m; ++j)
        e[j] = 1.0f - (cosineOfCycle (e[j]) + 1.0f) * 0.5f;
}

void ZelvSweptDelay::positionChunk (int offset, int m, int position) noexcept
{
    // The delay in samples is split into whole samples and a fraction, so that float keeps its
    // precision however far into the line the piece lies; four samples to a register, the last
    // few one by one with the same steps. The sweep never reaches further back than the line
    // allows.
    const float deepest = (float) (length - maximumPiece - 2);
    const float rate = (float) sampleRate;
    const int first = position + length + offset;  // never negative after the delay: a line length minus the depth at least

    const __m128 deepestV = _mm_set1_ps (deepest), rateV = _mm_set1_ps (rate), zero = _mm_setzero_ps(),
                 one = _mm_set1_ps (1.0f);
    const __m128i lengthV = _mm_set1_epi32 (length), four = _mm_set1_epi32 (4);
    __m128i at = _mm_setr_epi32 (first, first + 1, first + 2, first + 3);

    int j = 0;
    for (; j + 4 <= m; j += 4)
    {
        const __m128 depthSamples = _mm_min_ps (deepestV, _mm_max_ps (zero, _mm_mul_ps (_mm_load_ps (depths.data() + j), rateV)));
        const __m128 delay = _mm_mul_ps (_mm_load_ps (sweeps.data() + j), depthSamples);
        const __m128i whole = _mm_cvttps_epi32 (delay);
        const __m128 fraction = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));
        const __m128 between = _mm_cmpgt_ps (fraction, zero);
        _mm_store_ps (weights.data() + j, _mm_and_ps (between, _mm_sub_ps (one, fraction)));

        __m128i index = _mm_add_epi32 (_mm_sub_epi32 (at, whole), _mm_castps_si128 (between));  // one less when between
        for (int wrap = 0; wrap < 2; ++wrap)
            index = _mm_sub_epi32 (index, _mm_andnot_si128 (_mm_cmpgt_epi32 (lengthV, index), lengthV));
        _mm_store_si128 (reinterpret_cast<__m128i*> (reads.data() + j), index);
        at = _mm_add_epi32 (at, four);
    }

    for (; j < m; ++j)
    {
        const float delay = sweeps[(size_t) j] * std::min (deepest, std::max (0.0f, depths[(size_t) j] * rate));
        const int whole = (int) delay;
        const float fraction = delay - (float) whole;
        const bool between = fraction > 0.0f;
        weights[(size_t) j] = between ? 1.0f - fraction : 0.0f;
        int index = first + j - whole - (between ? 1 : 0);
        index = index >= length ? index - length : index;
        reads[(size_t) j] = index >= length ? index - length : index;
    }
}

void ZelvSweptDelay::readChunk (int offset, int m, int position, float regeneration) noexcept
{
    // Per frame: both neighbours' left and right in one register, weighted, the two halves added
    // (left and right of the read), scaled by the wet gain; the part fed back is dropped where it
    // is too small to be heard, so that a decaying loop ends in exact silence instead of running
    // on denormals.
    float* const f = frames.get();
    float* const wetOut = wetFrames.data();
    const __m128 feedback = _mm_set1_ps (regeneration);
    const __m128 audible = _mm_set1_ps (1.0e-15f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    int at = position + offset;
    at = at >= length ? at - length : at;

    for (int j = 0; j < m; ++j)
    {
        const int a = reads[(size_t) j];
        const int b = a + 1 < length ? a + 1 : 0;
        const __m128 both = loadFrameHigh (loadFrame (f + 2 * a), f + 2 * b);

        const __m128 w = _mm_set1_ps (weights[(size_t) j]);
        const __m128 near = _mm_sub_ps (_mm_set1_ps (1.0f), w);
        const __m128 weighted = _mm_mul_ps (both, _mm_movelh_ps (near, w));
        const __m128 read = _mm_add_ps (weighted, _mm_movehl_ps (weighted, weighted));
        const __m128 scaled = _mm_mul_ps (read, _mm_set1_ps (wets[(size_t) j]));
        storeFrame (wetOut + 2 * j, scaled);

        const __m128 back = _mm_mul_ps (scaled, feedback);
        const __m128 heard = _mm_cmpgt_ps (_mm_and_ps (back, magnitude), audible);
        storeFrame (f + 2 * at, _mm_add_ps (loadFrame (f + 2 * at), _mm_and_ps (back, heard)));
        at = at + 1 < length ? at + 1 : 0;
    }
}

void ZelvSweptDelay::mixChunk (float* left, float* right, int m) noexcept
{
    const float* __restrict read = wetFrames.data();
    const float* __restrict d = dries.data();
    for (int j = 0; j < m; ++j)
    {
        left[j] = left[j] * d[j] + read[2 * j];
        right[j] = right[j] * d[j] + read[2 * j + 1];
    }
}
