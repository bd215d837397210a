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
    const __m128i lengthV = _mm_set1_epi32 (length), four = _mm_set1_epi32 (4), oneStep = _mm_set1_epi32 (1);
    const auto wrapped = [lengthV] (__m128i index)
    { return _mm_sub_epi32 (index, _mm_andnot_si128 (_mm_cmpgt_epi32 (lengthV, index), lengthV)); };
    __m128i at = _mm_setr_epi32 (first, first + 1, first + 2, first + 3);

    int j = 0;
    for (; j + 4 <= m; j += 4)
    {
        const __m128 depthSamples = _mm_min_ps (deepestV, _mm_max_ps (zero, _mm_mul_ps (_mm_load_ps (depths.data() + j), rateV)));
        const __m128 delay = _mm_mul_ps (_mm_load_ps (sweeps.data() + j), depthSamples);
        const __m128i whole = _mm_cvttps_epi32 (delay);
        const __m128 fraction = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));
        const __m128 between = _mm_cmpgt_ps (fraction, zero);

        // The further frame's weight, and the nearer one's; both with the wet gain in them.
        const __m128 w = _mm_and_ps (between, _mm_sub_ps (one, fraction));
        const __m128 gain = _mm_load_ps (wets.data() + j);
        const __m128 nearer = _mm_mul_ps (_mm_sub_ps (one, w), gain), further = _mm_mul_ps (w, gain);
        const __m128 nearerLow = _mm_unpacklo_ps (nearer, nearer), furtherLow = _mm_unpacklo_ps (further, further);
        const __m128 nearerHigh = _mm_unpackhi_ps (nearer, nearer), furtherHigh = _mm_unpackhi_ps (further, further);
        float* weightsOut = readWeights.data() + 4 * j;
        _mm_store_ps (weightsOut, _mm_movelh_ps (nearerLow, furtherLow));
        _mm_store_ps (weightsOut + 4, _mm_movehl_ps (furtherLow, nearerLow));
        _mm_store_ps (weightsOut + 8, _mm_movelh_ps (nearerHigh, furtherHigh));
        _mm_store_ps (weightsOut + 12, _mm_movehl_ps (furtherHigh, nearerHigh));

        __m128i index = _mm_add_epi32 (_mm_sub_epi32 (at, whole), _mm_castps_si128 (between));  // one less when between
        index = wrapped (wrapped (index));
        _mm_store_si128 (reinterpret_cast<__m128i*> (reads.data() + j), index);
        _mm_store_si128 (reinterpret_cast<__m128i*> (nextReads.data() + j), wrapped (_mm_add_epi32 (index, oneStep)));
        at = _mm_add_epi32 (at, four);
    }

    for (; j < m; ++j)
    {
        const float delay = sweeps[(size_t) j] * std::min (deepest, std::max (0.0f, depths[(size_t) j] * rate));
        const int whole = (int) delay;
        const float fraction = delay - (float) whole;
        const bool between = fraction > 0.0f;
        const float w = between ? 1.0f - fraction : 0.0f;
        const float gain = wets[(size_t) j];
        float* weightsOut = readWeights.data() + 4 * j;
        weightsOut[0] = weightsOut[1] = (1.0f - w) * gain;
        weightsOut[2] = weightsOut[3] = w * gain;

        int index = first + j - whole - (between ? 1 : 0);
        index = index >= length ? index - length : index;
        index = index >= length ? index - length : index;
        reads[(size_t) j] = index;
        nextReads[(size_t) j] = index + 1 >= length ? index + 1 - length : index + 1;
    }
}

void ZelvSweptDelay::readChunk (int offset, int m, int position, float regeneration) noexcept
{
    // Per frame: both neighbours' left and right in one register, weighted, the two halves added
    // (left and right of the read); the part fed back is dropped where it is too small to be
    // heard, so that a decaying loop ends in exact silence instead of running on denormals. The
    // frames fed back run up to the line's end, then on from its start.
    float* const f = frames.get();
    const __m128 feedback = _mm_set1_ps (regeneration);
    const __m128 audible = _mm_set1_ps (1.0e-15f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    int start = position + offset;
    start = start >= length ? start - length : start;

    for (int j = 0; j < m;)
    {
        const int end = juce::jmin (m, j + length - start);
        float* back = f + 2 * start;
        for (; j < end; ++j, back += 2)
        {
            const __m128 both = loadFrameHigh (loadFrame (f + 2 * reads[(size_t) j]), f + 2 * nextReads[(size_t) j]);
            const __m128 weighted = _mm_mul_ps (both, _mm_load_ps (readWeights.data() + 4 * j));
            const __m128 read = _mm_add_ps (weighted, _mm_movehl_ps (weighted, weighted));
            storeFrame (wetFrames.data() + 2 * j, read);

            const __m128 fed = _mm_mul_ps (read, feedback);
            const __m128 heard = _mm_cmpgt_ps (_mm_and_ps (fed, magnitude), audible);
            storeFrame (back, _mm_add_ps (loadFrame (back), _mm_and_ps (fed, heard)));
        }
        start = 0;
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
