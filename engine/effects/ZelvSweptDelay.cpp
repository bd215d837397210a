#include "engine/effects/ZelvSweptDelay.h"

#include "platform/ZelvSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#if ZELV_HAS_AVX2_FORM
 #include <immintrin.h>
#endif

namespace
{
// The line and the buffers hold floats, moved here a frame (two of them) at a time as one double:
// read and written only through FrameBits and __m64, types the compiler takes as aliasing the
// floats, so that it never moves such a read past a store of the floats it reads.
using FrameBits = double __attribute__ ((may_alias));

inline __m128d loadFrameBits (const void* at) noexcept
{
    return _mm_set_sd (*static_cast<const FrameBits*> (at));
}

inline __m128d loadFrameBitsHigh (__m128d low, const void* at) noexcept
{
    return _mm_castps_pd (_mm_loadh_pi (_mm_castpd_ps (low), static_cast<const __m64*> (at)));
}

// Two floats (a frame) from memory into the low half of a register, and back.
inline __m128 loadFrame (const float* at) noexcept
{
    return _mm_castpd_ps (loadFrameBits (at));
}

inline __m128 loadFrameHigh (__m128 low, const float* at) noexcept
{
    return _mm_castpd_ps (loadFrameBitsHigh (_mm_castps_pd (low), at));
}

inline void storeFrame (float* at, __m128 frame) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (at), frame);
}

// Left and right side by side into frames.
void interleave (float* __restrict f, const float* __restrict l, const float* __restrict r, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        f[2 * j] = l[j];
        f[2 * j + 1] = r[j];
    }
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
    sweepSteps.known = false;
    depthInLine.known = false;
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
    const int run = juce::jmin (n, length - writePosition);
    interleave (frames.get() + 2 * (size_t) writePosition, left, right, run);
    if (run < n)
        interleave (frames.get(), left + run, right + run, n - run);
}

void ZelvSweptDelay::writeFramesInTurn (const float* left, const float* right, int from, int to, int frame) noexcept
{
    float* const f = frames.get();
    for (int j = from; j < to; ++j)
    {
        f[2 * frame] = left[j];
        f[2 * frame + 1] = right[j];
        frame = frame + 1 == length ? 0 : frame + 1;
    }
}

[[gnu::always_inline]] inline ZelvSweptDelay::PieceStart ZelvSweptDelay::startPiece (float frequency, int n) noexcept
{
    followSweepSteps (frequency, n);
    return { writePosition, sweepTime * (double) frequency, sweepSteps.cyclesPerSample };
}

[[gnu::always_inline]] inline void ZelvSweptDelay::endPiece (float frequency, int n) noexcept
{
    // A piece is shorter than the line, and a time short of the period is its own remainder.
    writePosition = writePosition + n >= length ? writePosition + n - length : writePosition + n;

    sweepTime += sweepSteps.pieceSeconds;
    if (frequency > 0.0f)
    {
        const double period = sweepSteps.period;
        if (sweepTime >= period)
            sweepTime = std::fmod (sweepTime, period);
    }
}

// Inline in process, its only caller: a block of one piece makes one call.
[[gnu::always_inline]] inline void ZelvSweptDelay::processPiece (float* left, float* right, int n, const Settings& s) noexcept
{
    writeFrames (left, right, n);
    const auto piece = startPiece (s.frequency, n);

    for (int offset = 0; offset < n; offset += chunk)
    {
        const int m = juce::jmin (chunk, n - offset);
        sweepChunk (offset, m, piece.startCycles, piece.cyclesPerSample, s.shape);
        fillGains (m);

        positionChunk (offset, m, piece.position);
        readChunk (offset, m, piece.position, s.regeneration);
        mixChunk (left + offset, right + offset, m);
    }

    endPiece (s.frequency, n);
}

[[gnu::always_inline]] inline ZelvSweptDelay::Chunk ZelvSweptDelay::chunkAt (int offset, int m, int n, const PieceStart& piece,
                                                                            const Settings& s) noexcept
{
    const double firstCycles = piece.startCycles + (double) offset * piece.cyclesPerSample;
    Chunk c;
    c.firstPhase = (float) (firstCycles - (double) (int) firstCycles);
    c.step = (float) piece.cyclesPerSample;
    c.first = piece.position + length + offset;
    c.back = piece.position + offset >= length ? piece.position + offset - length : piece.position + offset;
    // A sample that reads no delay takes the frame after its own, with no weight: the chunk
    // writes the frame after its last too, where the piece has one.
    c.framesToWrite = offset + m < n ? m + 1 : m;
    c.held = ! (depth.isGliding() || wet.isGliding() || dry.isGliding());
    c.depthSamples = heldDepthSamples();
    c.wetGain = wet.target();
    c.dryGain = dry.target();
    c.regeneration = s.regeneration;
    c.shape = s.shape;
    return c;
}

[[gnu::always_inline]] inline float ZelvSweptDelay::heldDepthSamples() noexcept
{
    const float seconds = depth.target();
    if (! depthInLine.known || seconds != depthInLine.seconds)
    {
        const float samples = _mm_cvtss_f32 (_mm_min_ss (_mm_set_ss ((float) (length - maximumPiece - 2)),
                                                         _mm_max_ss (_mm_setzero_ps(), _mm_set_ss (seconds * (float) sampleRate))));
        depthInLine = { true, seconds, samples };
    }
    return depthInLine.samples;
}

[[gnu::always_inline]] inline void ZelvSweptDelay::followSweepSteps (float frequency, int n) noexcept
{
    if (! sweepSteps.known || frequency != sweepSteps.frequency)
    {
        sweepSteps.frequency = frequency;
        sweepSteps.cyclesPerSample = (double) frequency / sampleRate;
        sweepSteps.period = 1.0 / (double) frequency;  // (used only for a frequency above zero)
    }
    if (! sweepSteps.known || n != sweepSteps.pieceLength)
    {
        sweepSteps.pieceLength = n;
        sweepSteps.pieceSeconds = (double) n / sampleRate;
    }
    sweepSteps.known = true;
}

void ZelvSweptDelay::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    // (Looked at before it is taken: a block without a request does no locked exchange.)
    if (clearRequested.load (std::memory_order_relaxed) && clearRequested.exchange (false, std::memory_order_acquire))
        clearNow();

    depth.follow (settings.depthSeconds);
    wet.follow (settings.wetGain);
    dry.follow (settings.dryGain);

   #if ZELV_HAS_AVX2_FORM
    if (ZelvSimd::useAvx2())
    {
       #if ZELV_HAS_AVX512_FORM
        if (ZelvSimd::useAvx512())
        {
            processWidest (left, right, numSamples, settings);
            return;
        }
       #endif
        processWide (left, right, numSamples, settings);
        return;
    }
   #endif
    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (left + offset, right + offset, juce::jmin (maximumPiece, numSamples - offset), settings);
}

void ZelvSweptDelay::fillGains (int m) noexcept
{
    // Held still, the values fill whole chunks and stay there for as long as they hold.
    const bool held = ! (depth.isGliding() || wet.isGliding() || dry.isGliding());
    const std::array<float, 3> targets { depth.target(), wet.target(), dry.target() };
    if (held && heldInArrays && targets == heldValues)
        return;

    const int count = held ? chunk : m;
    depth.fill (depths.data(), count);
    wet.fill (wets.data(), count);
    dry.fill (dries.data(), count);
    heldInArrays = held;
    heldValues = targets;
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
            e[j] = triangleOf (e[j]);
        return;
    }

    for (int j = 0; j < m; ++j)
        e[j] = raisedCosineOf (e[j]);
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
        const auto k = (size_t) j;
        const auto tap = tapOf (sweeps[k] * std::min (deepest, std::max (0.0f, depths[k] * rate)), wets[k], first + j);
        float* weightsOut = readWeights.data() + 4 * j;
        weightsOut[0] = weightsOut[1] = tap.nearer;
        weightsOut[2] = weightsOut[3] = tap.further;
        reads[k] = tap.read;
        nextReads[k] = tap.nextRead;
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

void ZelvSweptDelay::positionAt (int j, const Chunk& c) noexcept
{
    // Sample j of the chunk on its own: the steps of sweepChunk and positionChunk.
    const float deepest = (float) (length - maximumPiece - 2);
    const float cycles = c.firstPhase + (float) j * c.step;
    const float phase = cycles - (float) (int) cycles;
    const float sweep = c.shape == Shape::triangle ? triangleOf (phase) : raisedCosineOf (phase);

    const auto at = (size_t) j;
    const float depthSamples = c.held ? c.depthSamples : std::min (deepest, std::max (0.0f, depths[at] * (float) sampleRate));
    const auto tap = tapOf (sweep * depthSamples, c.held ? c.wetGain : wets[at], c.first + j);
    nearers[at] = tap.nearer;
    furthers[at] = tap.further;
    reads[at] = tap.read;
    nextReads[at] = tap.nextRead;
}

void ZelvSweptDelay::readInTurn (float* left, float* right, int from, int to, int back, const Chunk& c) noexcept
{
    // Samples from .. to of the chunk one after another, each reading what those before it fed
    // back: the steps of readChunk and mixChunk.
    float* const f = frames.get();
    const __m128 feedback = _mm_set1_ps (c.regeneration);
    const __m128 audible = _mm_set1_ps (1.0e-15f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    for (int j = from; j < to; ++j)
    {
        const auto at = (size_t) j;
        const __m128 read = _mm_add_ps (_mm_mul_ps (loadFrame (f + 2 * reads[at]), _mm_set1_ps (nearers[at])),
                                        _mm_mul_ps (loadFrame (f + 2 * nextReads[at]), _mm_set1_ps (furthers[at])));
        const float d = c.held ? c.dryGain : dries[at];
        left[j] = left[j] * d + _mm_cvtss_f32 (read);
        right[j] = right[j] * d + _mm_cvtss_f32 (_mm_shuffle_ps (read, read, 1));

        const __m128 fed = _mm_mul_ps (read, feedback);
        const __m128 heard = _mm_cmpgt_ps (_mm_and_ps (fed, magnitude), audible);
        float* into = f + 2 * back;
        storeFrame (into, _mm_add_ps (loadFrame (into), _mm_and_ps (fed, heard)));
        back = back + 1 == length ? 0 : back + 1;
    }
}

#if ZELV_HAS_AVX2_FORM
namespace
{
// An index below twice the length, taken back into the line. (Below the length, index - length
// is negative, far above index when read as unsigned.)
ZELV_AVX2_FUNCTION inline __m256i wrappedWide (__m256i index, __m256i length) noexcept
{
    return _mm256_min_epu32 (index, _mm256_sub_epi32 (index, length));
}

ZELV_AVX2_FUNCTION inline __m256 triangleWide (__m256 phase) noexcept
{
    const __m256 two = _mm256_set1_ps (2.0f);
    const __m256 rising = _mm256_mul_ps (phase, two);
    return _mm256_min_ps (_mm256_sub_ps (two, rising), rising);
}

// 1 - (cosineOfCycle (phase) + 1) / 2, eight at a time.
ZELV_AVX2_FUNCTION inline __m256 raisedCosineWide (__m256 phase) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f), one = _mm256_set1_ps (1.0f);
    const __m256 r = _mm256_and_ps (_mm256_sub_ps (phase, half), _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    const __m256 sign = _mm256_blendv_ps (_mm256_set1_ps (-1.0f), one, _mm256_cmp_ps (r, _mm256_set1_ps (0.25f), _CMP_GT_OQ));
    const __m256 x = _mm256_mul_ps (_mm256_set1_ps (6.2831855f), _mm256_min_ps (_mm256_sub_ps (half, r), r));
    const __m256 z = _mm256_mul_ps (x, x);
    __m256 c = _mm256_set1_ps (ZelvSweptDelay::cosineSeries[0]);
    for (size_t k = 1; k < std::size (ZelvSweptDelay::cosineSeries); ++k)
        c = _mm256_add_ps (_mm256_mul_ps (c, z), _mm256_set1_ps (ZelvSweptDelay::cosineSeries[k]));
    return _mm256_sub_ps (one, _mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (c, sign), one), half));
}

// The phases of eight samples from their places in the chunk (whole numbers, exact in a float):
// the steps of sweepChunk.
ZELV_AVX2_FUNCTION inline __m256 phasesAt (__m256 places, __m256 firstPhase, __m256 step) noexcept
{
    const __m256 cycles = _mm256_add_ps (firstPhase, _mm256_mul_ps (places, step));
    return _mm256_sub_ps (cycles, _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (cycles)));
}

#if ZELV_HAS_AVX512_FORM
// The sweep pass in sixteen lanes where the machine has them: the raised cosine is a long chain of
// multiplies and adds per sample, bound by the vector units, which take sixteen floats a step as
// cheaply as eight. The steps of triangleWide, raisedCosineWide and phasesAt, lane for lane.
ZELV_AVX512_FUNCTION inline __m512 raisedCosineWidest (__m512 phase) noexcept
{
    const __m512 half = _mm512_set1_ps (0.5f), one = _mm512_set1_ps (1.0f);
    const __m512 signBit = _mm512_castsi512_ps (_mm512_set1_epi32 (static_cast<int> (0x80000000u)));
    const __m512 r = _mm512_andnot_ps (signBit, _mm512_sub_ps (phase, half));
    const __mmask16 negative = _mm512_cmp_ps_mask (r, _mm512_set1_ps (0.25f), _CMP_LE_OQ);
    const __m512 x = _mm512_mul_ps (_mm512_set1_ps (6.2831855f), _mm512_min_ps (_mm512_sub_ps (half, r), r));
    const __m512 z = _mm512_mul_ps (x, x);
    __m512 c = _mm512_set1_ps (ZelvSweptDelay::cosineSeries[0]);
    for (size_t k = 1; k < std::size (ZelvSweptDelay::cosineSeries); ++k)
        c = _mm512_add_ps (_mm512_mul_ps (c, z), _mm512_set1_ps (ZelvSweptDelay::cosineSeries[k]));
    // (Times -1 is the sign bit flipped, exactly.)
    const __m512 signedC = _mm512_mask_xor_ps (c, negative, c, signBit);
    return _mm512_sub_ps (one, _mm512_mul_ps (_mm512_add_ps (signedC, one), half));
}

// The delays of the first wide samples of a chunk (a multiple of eight) into delays: the steps of
// the sweep pass in wideEights.
template <ZelvSweptDelay::Shape shape, bool held>
ZELV_AVX512_FUNCTION void sweepDelaysWidest (float* delays, const float* depths, int wide, float firstPhaseOf, float stepOf,
                                             float deepestOf, float rateOf, float heldDepthOf) noexcept
{
    const __m512 firstPhase = _mm512_set1_ps (firstPhaseOf), step = _mm512_set1_ps (stepOf);
    const __m512 deepest = _mm512_set1_ps (deepestOf), rate = _mm512_set1_ps (rateOf), two = _mm512_set1_ps (2.0f);
    __m512 places = _mm512_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f);
    for (int j = 0; j < wide; j += 16)
    {
        const __mmask16 lanes = j + 16 <= wide ? (__mmask16) 0xffff : (__mmask16) 0x00ff;  // the last eight alone
        const __m512 cycles = _mm512_add_ps (firstPhase, _mm512_mul_ps (places, step));
        const __m512 phase = _mm512_sub_ps (cycles, _mm512_cvtepi32_ps (_mm512_cvttps_epi32 (cycles)));
        __m512 sweep;
        if constexpr (shape == ZelvSweptDelay::Shape::triangle)
        {
            const __m512 rising = _mm512_mul_ps (phase, two);
            sweep = _mm512_min_ps (_mm512_sub_ps (two, rising), rising);
        }
        else
            sweep = raisedCosineWidest (phase);
        __m512 depthSamples = _mm512_set1_ps (heldDepthOf);
        if constexpr (! held)
            depthSamples = _mm512_min_ps (deepest, _mm512_max_ps (_mm512_setzero_ps(), _mm512_mul_ps (_mm512_maskz_loadu_ps (lanes, depths + j), rate)));
        _mm512_mask_storeu_ps (delays + j, lanes, _mm512_mul_ps (sweep, depthSamples));
        places = _mm512_add_ps (places, _mm512_set1_ps (16.0f));
    }
}
#endif

// Two frames, of the samples a and b (or the frames after theirs), from memory into one register
// (a frame is as wide as a double, so that an index reaches its frame in one step).
ZELV_AVX2_FUNCTION inline __m128d loadTwoFrames (const float* f, const int* index, int a, int b, int after = 0) noexcept
{
    const auto* frame = reinterpret_cast<const FrameBits*> (f) + after;
    return loadFrameBitsHigh (loadFrameBits (frame + index[a]), frame + index[b]);
}

// Four frames, of the samples a, b, c and d, from memory into one register.
ZELV_AVX2_FUNCTION inline __m256 loadFourFrames (const float* f, const int* index, int a, int b, int c, int d) noexcept
{
    return _mm256_castpd_ps (_mm256_insertf128_pd (_mm256_castpd128_pd256 (loadTwoFrames (f, index, a, b)),
                                                   loadTwoFrames (f, index, c, d), 1));
}

// 1 when every lane of reach is more than frames, else 0.
ZELV_AVX2_FUNCTION inline int allBeyond (__m256i reach, int frames) noexcept
{
    return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (reach, _mm256_set1_epi32 (frames)))) == 0xff ? 1 : 0;
}

// The part of a read that returns into the line: dropped where it is too small to be heard.
ZELV_AVX2_FUNCTION inline __m256 keptOf (__m256 read, __m256 feedback) noexcept
{
    const __m256 fed = _mm256_mul_ps (read, feedback);
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    return _mm256_and_ps (fed, _mm256_cmp_ps (_mm256_and_ps (fed, magnitude), _mm256_set1_ps (1.0e-15f), _CMP_GT_OQ));
}

ZELV_AVX2_FUNCTION inline __m128 keptOf (__m128 read, __m128 feedback) noexcept
{
    const __m128 fed = _mm_mul_ps (read, feedback);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    return _mm_and_ps (fed, _mm_cmpgt_ps (_mm_and_ps (fed, magnitude), _mm_set1_ps (1.0e-15f)));
}

// Samples 0 1 4 5 2 3 6 7 into their order.
ZELV_AVX2_FUNCTION inline __m256 inOrder (__m256 v) noexcept
{
    return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (v), _MM_SHUFFLE (3, 1, 2, 0)));
}

// The steps of mixChunk for eight samples, from their frames read: those of the first four in
// low, of the last four in high.
ZELV_AVX2_FUNCTION inline void mixEight (float* left, float* right, __m256 low, __m256 high, __m256 dryGain) noexcept
{
    const __m256 readLeft = inOrder (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
    const __m256 readRight = inOrder (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
    _mm256_storeu_ps (left, _mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (left), dryGain), readLeft));
    _mm256_storeu_ps (right, _mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (right), dryGain), readRight));
}

// Where eight samples read (the steps of positionChunk), in registers: the nearer frames and how
// far back each lies, and the weights of it and of the frame after it, the gain in them.
struct TapsWide
{
    __m256 nearer, further;
    __m256i read, reach;
};

// The taps delay samples back from the frames at (plus a line length).
ZELV_AVX2_FUNCTION inline TapsWide tapsWide (__m256 delay, __m256 gain, __m256i at, __m256i lengthV) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256i whole = _mm256_cvttps_epi32 (delay);
    const __m256 fraction = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (whole));
    const __m256 between = _mm256_cmp_ps (fraction, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 w = _mm256_and_ps (between, _mm256_sub_ps (one, fraction));
    const __m256i reach = _mm256_sub_epi32 (whole, _mm256_castps_si256 (between));  // one more when between
    return { _mm256_mul_ps (_mm256_sub_ps (one, w), gain), _mm256_mul_ps (w, gain),
             wrappedWide (wrappedWide (_mm256_sub_epi32 (at, reach), lengthV), lengthV), reach };
}

// The frames the taps read into index arrays, for the steps that take them one or two at a time.
ZELV_AVX2_FUNCTION inline void storeReads (const TapsWide& t, __m256i lengthV, int* read, int* nextRead) noexcept
{
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (read), t.read);
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (nextRead), wrappedWide (_mm256_add_epi32 (t.read, _mm256_set1_epi32 (1)), lengthV));
}

// Whether eight taps read frames one after another, all more than eight frames back (so none
// that the eight feed back into), none of them nor the frame after the last past the line's end. (Frames in a row reach equally far
// back; taps that reach equally far back read frames in a row unless they pass the line's last
// frame.) beforeLast holds the index of the frame before the line's last.
ZELV_AVX2_FUNCTION inline bool readsInARow (const TapsWide& t, __m256i beforeLast) noexcept
{
    const __m128i firstReach = _mm256_castsi256_si128 (t.reach);
    const __m256i sameReach = _mm256_cmpeq_epi32 (t.reach, _mm256_broadcastd_epi32 (firstReach));
    const __m256i inARow = _mm256_andnot_si256 (_mm256_cmpgt_epi32 (t.read, beforeLast), sameReach);
    return _mm256_movemask_ps (_mm256_castsi256_ps (inARow)) == 0xff && _mm_cvtsi128_si32 (firstReach) > 8;
}

// Left and right of eight samples as frames, those of samples 0 1 4 5 in low and of 2 3 6 7 in
// high, and in their order.
ZELV_AVX2_FUNCTION inline __m256 firstFourFrames (__m256 low, __m256 high) noexcept { return _mm256_permute2f128_ps (low, high, 0x20); }
ZELV_AVX2_FUNCTION inline __m256 lastFourFrames (__m256 low, __m256 high) noexcept { return _mm256_permute2f128_ps (low, high, 0x31); }

// Eight samples reading frames in a row, and the eight after each: four loads instead of
// thirty-two. (Also from frames the eight before have just fed back into: a wide load that
// overlaps a store just made may wait for it, but measured it costs less than loads one by
// one.) Their input frames, with the feedback, go to into.
ZELV_AVX2_FUNCTION inline void readEightInARow (const float* f, float* left, float* right, float* into, const TapsWide& t,
                                                __m256 dryGain, __m256 feedback) noexcept
{
    const float* near = reinterpret_cast<const float*> (reinterpret_cast<const FrameBits*> (f) + _mm_cvtsi128_si32 (_mm256_castsi256_si128 (t.read)));
    const __m256i firstHalf = _mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3), secondHalf = _mm256_setr_epi32 (4, 4, 5, 5, 6, 6, 7, 7);
    const __m256 low = _mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (near), _mm256_permutevar8x32_ps (t.nearer, firstHalf)),
                                      _mm256_mul_ps (_mm256_loadu_ps (near + 2), _mm256_permutevar8x32_ps (t.further, firstHalf)));
    const __m256 high = _mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (near + 8), _mm256_permutevar8x32_ps (t.nearer, secondHalf)),
                                       _mm256_mul_ps (_mm256_loadu_ps (near + 10), _mm256_permutevar8x32_ps (t.further, secondHalf)));
    const __m256 l = _mm256_loadu_ps (left), r = _mm256_loadu_ps (right);
    const __m256 inputLow = _mm256_unpacklo_ps (l, r), inputHigh = _mm256_unpackhi_ps (l, r);
    mixEight (left, right, low, high, dryGain);
    _mm256_storeu_ps (into, _mm256_add_ps (firstFourFrames (inputLow, inputHigh), keptOf (low, feedback)));
    _mm256_storeu_ps (into + 8, _mm256_add_ps (lastFourFrames (inputLow, inputHigh), keptOf (high, feedback)));
}

// Eight samples reading frames apart (or at the line's end), all more than eight frames back (so none that the eight
// feed back into), from the index arrays near and far. Frames of samples 0 1 4 5 and 2 3 6 7 are
// read together, so that their left and right halves come out in order with one shuffle each.
ZELV_AVX2_FUNCTION inline void readEightApart (const float* f, float* left, float* right, float* into, const int* near, const int* far,
                                               const TapsWide& t, __m256 dryGain, __m256 feedback) noexcept
{
    const __m256 read0 = _mm256_add_ps (_mm256_mul_ps (loadFourFrames (f, near, 0, 1, 4, 5), _mm256_unpacklo_ps (t.nearer, t.nearer)),
                                        _mm256_mul_ps (loadFourFrames (f, far, 0, 1, 4, 5), _mm256_unpacklo_ps (t.further, t.further)));
    const __m256 read1 = _mm256_add_ps (_mm256_mul_ps (loadFourFrames (f, near, 2, 3, 6, 7), _mm256_unpackhi_ps (t.nearer, t.nearer)),
                                        _mm256_mul_ps (loadFourFrames (f, far, 2, 3, 6, 7), _mm256_unpackhi_ps (t.further, t.further)));

    const __m256 readLeft = _mm256_shuffle_ps (read0, read1, _MM_SHUFFLE (2, 0, 2, 0));
    const __m256 readRight = _mm256_shuffle_ps (read0, read1, _MM_SHUFFLE (3, 1, 3, 1));
    const __m256 l = _mm256_loadu_ps (left), r = _mm256_loadu_ps (right);
    _mm256_storeu_ps (left, _mm256_add_ps (_mm256_mul_ps (l, dryGain), readLeft));
    _mm256_storeu_ps (right, _mm256_add_ps (_mm256_mul_ps (r, dryGain), readRight));

    // The input frames come out of the samples as 0 1 4 5 and 2 3 6 7 too.
    const __m256 line0 = _mm256_add_ps (_mm256_unpacklo_ps (l, r), keptOf (read0, feedback));
    const __m256 line1 = _mm256_add_ps (_mm256_unpackhi_ps (l, r), keptOf (read1, feedback));
    _mm256_storeu_ps (into, firstFourFrames (line0, line1));
    _mm256_storeu_ps (into + 8, lastFourFrames (line0, line1));
}

// The frames eight samples read, those of the first four in low, of the last four in high.
struct EightFrames
{
    __m256 low, high;
};

// Eight samples that may read frames the eight feed back into, whose input frames are in the
// line already and none of which reads the line's last frame (so each reads the frame after its
// nearer one): in steps of two (pairs) or one, each step reading only frames fed back before it
// and adding its feedback to into (the steps of readChunk). (Two at a time is as quick as four
// where all read more than four frames back: the pairs then form two chains the processor runs
// side by side, each shorter than a chain of fours.)
ZELV_AVX2_FUNCTION inline EightFrames readEightInSteps (float* f, float* into, const int* near, const float* nearer, const float* further,
                                                        bool pairs, __m256 feedbackWide) noexcept
{
    const auto* frame = reinterpret_cast<const FrameBits*> (f);
    const __m128 feedback = _mm256_castps256_ps128 (feedbackWide);
    __m128 read[4];  // two frames each
    if (pairs)
        for (int k = 0; k < 8; k += 2)
        {
            const __m128 nearerPair = _mm_castpd_ps (loadFrameBits (nearer + k));
            const __m128 furtherPair = _mm_castpd_ps (loadFrameBits (further + k));
            const __m128 both = _mm_add_ps (_mm_mul_ps (_mm_castpd_ps (loadTwoFrames (f, near, k, k + 1)), _mm_unpacklo_ps (nearerPair, nearerPair)),
                                            _mm_mul_ps (_mm_castpd_ps (loadTwoFrames (f, near, k, k + 1, 1)), _mm_unpacklo_ps (furtherPair, furtherPair)));
            _mm_storeu_ps (into + 2 * k, _mm_add_ps (_mm_loadu_ps (into + 2 * k), keptOf (both, feedback)));
            read[k / 2] = both;
        }
    else
        for (int k = 0; k < 8; k += 2)
        {
            __m128 one[2];
            for (int i = 0; i < 2; ++i)
            {
                const int s = k + i;
                one[i] = _mm_add_ps (_mm_mul_ps (_mm_castpd_ps (loadFrameBits (frame + near[s])), _mm_set1_ps (nearer[s])),
                                              _mm_mul_ps (_mm_castpd_ps (loadFrameBits (frame + near[s] + 1)), _mm_set1_ps (further[s])));
                float* fed = into + 2 * s;
                storeFrame (fed, _mm_add_ps (loadFrame (fed), keptOf (one[i], feedback)));
            }
            read[k / 2] = _mm_movelh_ps (one[0], one[1]);
        }
    return { _mm256_insertf128_ps (_mm256_castps128_ps256 (read[0]), read[1], 1),
             _mm256_insertf128_ps (_mm256_castps128_ps256 (read[2]), read[3], 1) };
}
}

template <ZelvSweptDelay::Shape shape, bool held>
ZELV_AVX2_FUNCTION [[gnu::always_inline]] inline int ZelvSweptDelay::wideEights (float* left, float* right, int wide, const Chunk& c) noexcept
{
    // Eight samples at a time: first the delays of all, then from the delay to the mix in one
    // pass, the taps kept in registers (a pass per step stored and loaded them again, and a call
    // inside the loop left no register free across it). The reads, feedback and mix take eight
    // at once where all eight read nine frames back or more (they read nothing the eight feed
    // back), else go in steps of two or one, as short as the shortest delay of the eight asks.
    // The same arithmetic in each lane as the chunk steps. Gives the frame the sample after the
    // eights feeds back into.
    float* const f = frames.get();
    const int lineLength = length;  // (held apart from the stores into the line)
    float* const lineEnd = f + 2 * (size_t) lineLength;
    const __m256 firstPhase = _mm256_set1_ps (c.firstPhase), step = _mm256_set1_ps (c.step);
    const __m256 deepest = _mm256_set1_ps ((float) (lineLength - maximumPiece - 2)), rate = _mm256_set1_ps ((float) sampleRate);
    const __m256 heldDepth = _mm256_set1_ps (c.depthSamples), heldWet = _mm256_set1_ps (c.wetGain), heldDry = _mm256_set1_ps (c.dryGain);
    const __m256 feedback = _mm256_set1_ps (c.regeneration);
    const __m256i lengthV = _mm256_set1_epi32 (lineLength), beforeLast = _mm256_set1_epi32 (lineLength - 2);
    __m256 places = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    __m256i at = _mm256_add_epi32 (_mm256_set1_epi32 (c.first), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));

    // The frames fed back run from into on, up to the line's end, then on from its start: the
    // eight at turnAt either starts at the line's start or runs over its end.
    float* into = f + 2 * (size_t) c.back;
    const int turnAt = (lineLength - c.back) & ~7;
    const bool overTheEnd = (lineLength - c.back) % 8 != 0;

    // The delays in a pass of their own: the sweep is a long chain of steps per eight samples,
    // and in a loop of its own the processor runs several of them at once.
   #if ZELV_HAS_AVX512_FORM
    if (c.widest)
        sweepDelaysWidest<shape, held> (delays.data(), depths.data(), wide, c.firstPhase, c.step, (float) (lineLength - maximumPiece - 2),
                                        (float) sampleRate, c.depthSamples);
    else
   #endif
    for (int j = 0; j < wide; j += 8)
    {
        const __m256 phase = phasesAt (places, firstPhase, step);
        const __m256 sweep = shape == Shape::triangle ? triangleWide (phase) : raisedCosineWide (phase);
        __m256 depthSamples = heldDepth;
        if constexpr (! held)
            depthSamples = _mm256_min_ps (deepest, _mm256_max_ps (_mm256_setzero_ps(), _mm256_mul_ps (_mm256_loadu_ps (depths.data() + j), rate)));
        _mm256_store_ps (delays.data() + j, _mm256_mul_ps (sweep, depthSamples));
        places = _mm256_add_ps (places, _mm256_set1_ps (8.0f));
    }

    for (int j = 0; j < wide; j += 8)
    {
        __m256 wetGain = heldWet, dryGain = heldDry;
        if constexpr (! held)
        {
            wetGain = _mm256_loadu_ps (wets.data() + j);
            dryGain = _mm256_loadu_ps (dries.data() + j);
        }
        const TapsWide t = tapsWide (_mm256_load_ps (delays.data() + j), wetGain, at, lengthV);
        at = _mm256_add_epi32 (at, _mm256_set1_epi32 (8));

        if (j == turnAt)
        {
            if (overTheEnd)
            {
                // The eight that feeds back over the line's end, one after another.
                const int back = (int) (into - f) / 2;
                _mm256_storeu_ps (nearers.data() + j, t.nearer);
                _mm256_storeu_ps (furthers.data() + j, t.further);
                storeReads (t, lengthV, reads.data() + j, nextReads.data() + j);
                writeFramesInTurn (left, right, j, std::min (j + 9, c.framesToWrite), back);
                readInTurn (left, right, j, j + 8, back, c);
                into = f + 2 * (back + 8 - lineLength);
                continue;
            }
            into = f;
        }

        if (readsInARow (t, beforeLast))
            readEightInARow (f, left + j, right + j, into, t, dryGain, feedback);
        else if (allBeyond (t.reach, 8) != 0)
        {
            storeReads (t, lengthV, reads.data() + j, nextReads.data() + j);
            readEightApart (f, left + j, right + j, into, reads.data() + j, nextReads.data() + j, t, dryGain, feedback);
        }
        else
        {
            // The input frames first, and the frame after the last where the piece has one
            // (a sample that reads no delay takes it, with no weight).
            const __m256 l = _mm256_loadu_ps (left + j), r = _mm256_loadu_ps (right + j);
            const __m256 low = _mm256_unpacklo_ps (l, r), high = _mm256_unpackhi_ps (l, r);
            _mm256_storeu_ps (into, firstFourFrames (low, high));
            _mm256_storeu_ps (into + 8, lastFourFrames (low, high));
            if (j + 8 < c.framesToWrite)
                storeFrame (into + 16 == lineEnd ? f : into + 16, _mm_unpacklo_ps (_mm_load_ss (left + j + 8), _mm_load_ss (right + j + 8)));

            _mm256_storeu_ps (nearers.data() + j, t.nearer);
            _mm256_storeu_ps (furthers.data() + j, t.further);
            if (_mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (t.read, beforeLast))) == 0)
            {
                _mm256_storeu_si256 (reinterpret_cast<__m256i*> (reads.data() + j), t.read);
                const auto read = readEightInSteps (f, into, reads.data() + j, nearers.data() + j, furthers.data() + j,
                                                    allBeyond (t.reach, 2) != 0, feedback);
                mixEight (left + j, right + j, read.low, read.high, dryGain);
            }
            else
            {
                // One reads the line's last frame and its start: one after another.
                storeReads (t, lengthV, reads.data() + j, nextReads.data() + j);
                readInTurn (left, right, j, j + 8, (int) (into - f) / 2, c);
            }
        }
        into += 16;
    }
    return into == lineEnd ? 0 : (int) (into - f) / 2;
}

// Inline in processWide, its only caller.
ZELV_AVX2_FUNCTION [[gnu::always_inline]] inline void ZelvSweptDelay::wideChunk (float* left, float* right, int m,
                                                                              const Chunk& c) noexcept
{
    // The whole eights in a pass made for the shape and for held or gliding gains, so that
    // neither is tested per eight; the few samples after them one by one.
    const int wide = m & ~7;
    int back = c.back;
    if (c.shape == Shape::triangle)
        back = c.held ? wideEights<Shape::triangle, true> (left, right, wide, c) : wideEights<Shape::triangle, false> (left, right, wide, c);
    else
        back = c.held ? wideEights<Shape::raisedCosine, true> (left, right, wide, c)
                      : wideEights<Shape::raisedCosine, false> (left, right, wide, c);

    if (wide < m)
    {
        for (int j = wide; j < m; ++j)
            positionAt (j, c);
        writeFramesInTurn (left, right, wide, c.framesToWrite, back);
        readInTurn (left, right, wide, m, back, c);
    }
}

// Inline in processWide and processWidest, its callers, each with widest fixed.
ZELV_AVX2_FUNCTION [[gnu::always_inline]] inline void ZelvSweptDelay::wideBlock (float* left, float* right, int numSamples,
                                                                              const Settings& s, bool widest) noexcept
{
    // The pieces as processPiece takes them, each chunk in one step that writes its input frames
    // as it reads them.
    for (int done = 0; done < numSamples; done += maximumPiece)
    {
        const int n = juce::jmin (maximumPiece, numSamples - done);
        const auto piece = startPiece (s.frequency, n);
        for (int offset = 0; offset < n; offset += chunk)
        {
            const int m = juce::jmin (chunk, n - offset);
            Chunk c = chunkAt (offset, m, n, piece, s);
            c.widest = widest;
            if (! c.held)
                fillGains (m);
            wideChunk (left + done + offset, right + done + offset, m, c);
        }
        endPiece (s.frequency, n);
    }
}

ZELV_AVX2_FUNCTION void ZelvSweptDelay::processWide (float* left, float* right, int numSamples, const Settings& s) noexcept
{
    wideBlock (left, right, numSamples, s, false);
}

 #if ZELV_HAS_AVX512_FORM
// The same steps compiled for AVX-512: the sweep in sixteen lanes (sixteensOfSweep), the rest
// as in processWide, but with the thirty-two vector registers AVX-512 gives, so that the
// pass from delay to mix keeps its constants and taps in registers instead of on the stack.
ZELV_AVX512_FUNCTION void ZelvSweptDelay::processWidest (float* left, float* right, int numSamples, const Settings& s) noexcept
{
    wideBlock (left, right, numSamples, s, true);
}
 #endif
#endif
