#include "engine/effects/ExtReverb.h"

#include "engine/ZelvNoDenormals.h"
#include "platform/ZelvSimd.h"

#include <cmath>
#include <cstring>
#include <limits>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif
#if ZELV_HAS_AVX2_FORM
 #include <immintrin.h>
#endif


namespace
{
constexpr float scaleRoom = 0.28f;
constexpr float offsetRoom = 0.7f;
constexpr float scaleDamp = 0.4f;
constexpr float fixedGain = 0.015f;

// Denormals (and zero, of either sign) become exact zero, as the mix gives them out.
inline float undenormalise (float v) noexcept
{
    return std::abs (v) < std::numeric_limits<float>::min() ? 0.0f : v;
}

bool anyAtLeast (const float* samples, int n, float level) noexcept
{
    int loud = 0;
    for (int i = 0; i < n; ++i)
        loud |= std::abs (samples[i]) >= level ? 1 : 0;
    return loud != 0;
}

// The combs' input: (left + right) × gain. The input never overlaps the reverb's own scratch.
void sumInputs (const float* __restrict left, const float* __restrict right, float* __restrict out, int n,
                float gain) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = (left[i] + right[i]) * gain;
}

// sumInputs, and whether any sample of either input is at least level (as anyAtLeast decides).
[[gnu::always_inline]] inline bool sumLoudInputs (const float* __restrict left, const float* __restrict right,
                                                  float* __restrict out, int n, float gain, float level) noexcept
{
    int loud = 0;
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        out[i] = (l + r) * gain;
        loud |= (std::abs (l) >= level ? 1 : 0) | (std::abs (r) >= level ? 1 : 0);
    }
    return loud != 0;
}

bool sumLoudInputsPlain (const float* left, const float* right, float* out, int n, float gain, float level) noexcept
{
    return sumLoudInputs (left, right, out, n, gain, level);
}

#if ZELV_HAS_AVX2_FORM
ZELV_AVX2_FUNCTION bool sumLoudInputsAvx2 (const float* left, const float* right, float* out, int n, float gain,
                                           float level) noexcept
{
    const __m256 g = _mm256_set1_ps (gain), threshold = _mm256_set1_ps (level);
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 loud = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 l = _mm256_loadu_ps (left + i), r = _mm256_loadu_ps (right + i);
        _mm256_storeu_ps (out + i, _mm256_mul_ps (_mm256_add_ps (l, r), g));
        loud = _mm256_or_ps (loud, _mm256_or_ps (_mm256_cmp_ps (_mm256_and_ps (l, magnitude), threshold, _CMP_GE_OQ),
                                                 _mm256_cmp_ps (_mm256_and_ps (r, magnitude), threshold, _CMP_GE_OQ)));
    }
    const bool loudTail = i < n && sumLoudInputs (left + i, right + i, out + i, n - i, gain, level);
    return _mm256_movemask_ps (loud) != 0 || loudTail;
}
#endif

#if ZELV_HAS_AVX512_FORM
// The last lanes of a stretch of sixteen that n - i samples fill.
ZELV_AVX512_FUNCTION inline __mmask16 lanesLeft (int n, int i) noexcept
{
    return (__mmask16) (n - i >= 16 ? 0xffffu : (1u << (n - i)) - 1u);
}

// sumLoudInputsAvx2 sixteen samples at a time (the last under a mask): bound by the vector units.
ZELV_AVX512_FUNCTION bool sumLoudInputsAvx512 (const float* left, const float* right, float* out, int n, float gain,
                                               float level) noexcept
{
    const __m512 g = _mm512_set1_ps (gain), threshold = _mm512_set1_ps (level);
    __mmask16 loud = 0;
    for (int i = 0; i < n; i += 16)
    {
        const __mmask16 lanes = lanesLeft (n, i);
        const __m512 l = _mm512_maskz_loadu_ps (lanes, left + i), r = _mm512_maskz_loadu_ps (lanes, right + i);
        _mm512_mask_storeu_ps (out + i, lanes, _mm512_mul_ps (_mm512_add_ps (l, r), g));
        loud |= _mm512_cmp_ps_mask (_mm512_abs_ps (l), threshold, _CMP_GE_OQ)
                | _mm512_cmp_ps_mask (_mm512_abs_ps (r), threshold, _CMP_GE_OQ);
    }
    return loud != 0;
}
#endif

// The longest way through the model: the longest comb, then every allpass of the right channel.
constexpr int longestPath()
{
    int samples = ExtReverb::combLengths.back() + ExtReverb::stereoSpread;
    for (const int length : ExtReverb::allpassLengths)
        samples += length + ExtReverb::stereoSpread;
    return samples;
}
}

ExtReverb::ExtReverb()
{
    auto* next = storage.data();
    const auto place = [this, &next] (int line, int length)
    {
        lines.data[(size_t) line] = next;
        lines.length[(size_t) line] = length;
        next += length + maximumPiece;
    };

    for (int i = 0; i < numCombs; ++i)
    {
        place (i, combLengths[(size_t) i]);
        place (numCombs + i, combLengths[(size_t) i] + stereoSpread);
    }

    for (int i = 0; i < numAllpasses; ++i)
    {
        place (firstAllpassLeft + i, allpassLengths[(size_t) i]);
        place (firstAllpassRight + i, allpassLengths[(size_t) i] + stereoSpread);
    }

    jassert (next == storage.data() + storageSize);
    allpassFeedback.fill (0.5f);

    for (auto* gain : { &glidingWet1, &glidingWet2, &glidingDry })
        gain->reset (gainRampSamples);

    setWet (0.5f);
    setRoomSize (0.5f);
    setDry (0.5f);
    setDamp (0.5f);
    setWidth (1.0f);
    setMode (0.0f);
    mute();
}

void ExtReverb::setRoomSize (float value) { store (roomSize, value * scaleRoom + offsetRoom); }
void ExtReverb::setDamp (float value) { store (damp, value * scaleDamp); }
void ExtReverb::setWet (float value) { store (wet, value); }
void ExtReverb::setDry (float value) { store (dry, value); }
void ExtReverb::setWidth (float value) { store (width, value); }
void ExtReverb::setMode (float value) { store (mode, value); }

void ExtReverb::store (std::atomic<float>& setting, float value)
{
    setting.store (value, std::memory_order_relaxed);
    update();
}

void ExtReverb::update()
{
    const float w = wet.load (std::memory_order_relaxed);
    const float wd = width.load (std::memory_order_relaxed);
    wetGain1.store (w * (wd / 2.0f + 0.5f), std::memory_order_relaxed);
    wetGain2.store (w * ((1.0f - wd) / 2.0f), std::memory_order_relaxed);

    if (isFrozen())
    {
        effectiveFeedback.store (1.0f, std::memory_order_relaxed);
        effectiveDamp.store (0.0f, std::memory_order_relaxed);
        inputGain.store (0.0f, std::memory_order_relaxed);
    }
    else
    {
        effectiveFeedback.store (roomSize.load (std::memory_order_relaxed), std::memory_order_relaxed);
        effectiveDamp.store (damp.load (std::memory_order_relaxed), std::memory_order_relaxed);
        inputGain.store (fixedGain, std::memory_order_relaxed);
    }
}

void ExtReverb::clearLines() noexcept
{
    storage.fill (0.0f);
    combStores.fill (0.0f);
}

void ExtReverb::mute() noexcept
{
    if (isFrozen())
        return;

    clearLines();
    lines.rewind();
}

void ExtReverb::Lines::rewind() noexcept
{
    stretch = data;
    room = length;
}

#if JUCE_USE_SSE_INTRINSICS
namespace
{
// One bit a line, in line order, for each of the 24 rooms (four to a register) below limit: the
// lanes' comparisons packed into bytes. (The rooms come by value, so that they stay in registers.)
[[gnu::always_inline]] inline unsigned roomsBelow (__m128i r0, __m128i r1, __m128i r2, __m128i r3, __m128i r4, __m128i r5,
                                                   int limit) noexcept
{
    const __m128i l = _mm_set1_epi32 (limit);
    const __m128i first = _mm_packs_epi16 (_mm_packs_epi32 (_mm_cmplt_epi32 (r0, l), _mm_cmplt_epi32 (r1, l)),
                                           _mm_packs_epi32 (_mm_cmplt_epi32 (r2, l), _mm_cmplt_epi32 (r3, l)));
    const __m128i rest = _mm_packs_epi32 (_mm_cmplt_epi32 (r4, l), _mm_cmplt_epi32 (r5, l));
    return (unsigned) _mm_movemask_epi8 (first) | ((unsigned) _mm_movemask_epi8 (_mm_packs_epi16 (rest, rest)) & 0xffu) << 16;
}
}
#endif

[[gnu::always_inline]] inline ExtReverb::Lines::Ends ExtReverb::Lines::endsWithin (int n) const noexcept
{
    Ends ends { 0, 0 };
   #if JUCE_USE_SSE_INTRINSICS
    static_assert (numLines == 24);
    const auto* rooms = reinterpret_cast<const __m128i*> (room.data());
    const __m128i r0 = _mm_load_si128 (rooms), r1 = _mm_load_si128 (rooms + 1), r2 = _mm_load_si128 (rooms + 2);
    const __m128i r3 = _mm_load_si128 (rooms + 3), r4 = _mm_load_si128 (rooms + 4), r5 = _mm_load_si128 (rooms + 5);
    ends.wrapping = roomsBelow (r0, r1, r2, r3, r4, r5, n);
    ends.reached = roomsBelow (r0, r1, r2, r3, r4, r5, n + 1);
   #else
    for (int l = 0; l < numLines; ++l)
    {
        ends.wrapping |= (room[(size_t) l] < n ? 1u : 0u) << l;
        ends.reached |= (room[(size_t) l] <= n ? 1u : 0u) << l;
    }
   #endif
    return ends;
}

[[gnu::always_inline]] inline ExtReverb::Lines::Ends ExtReverb::Lines::open (int n) noexcept
{
    const Ends ends = endsWithin (n);
    for (unsigned m = ends.wrapping; m != 0; m &= m - 1)
    {
        const auto l = (size_t) __builtin_ctz (m);
        std::copy (data[l], data[l] + (n - room[l]), data[l] + length[l]);
    }
    return ends;
}

[[gnu::always_inline]] inline void ExtReverb::Lines::close (int n, Ends ends) noexcept
{
    for (size_t l = 0; l < (size_t) numLines; ++l)
    {
        stretch[l] += n;
        room[l] -= n;
    }

    // The lines whose end the piece reached start again from the start; those it wrapped in
    // (their room now below zero: as many samples as ran into the slack) get their slack back.
    for (unsigned m = ends.reached; m != 0; m &= m - 1)
    {
        const auto l = (size_t) __builtin_ctz (m);
        std::copy (data[l] + length[l], data[l] + length[l] - room[l], data[l]);
        stretch[l] -= length[l];
        room[l] += length[l];
    }
}

int ExtReverb::decaySamples (float feedback) noexcept
{
    if (! (feedback < 1.0f))
        return -1;
    if (feedback <= 0.0f)
        return longestPath();

    // Each trip round the longest comb takes the feedback once.
    const double trips = std::ceil (std::log ((double) silenceLevel) / std::log ((double) feedback));
    const double samples = trips * (combLengths.back() + stereoSpread) + longestPath();
    return (int) juce::jmin (samples, (double) (std::numeric_limits<int>::max() / 2));
}

[[gnu::always_inline]] inline bool ExtReverb::gainsAreGliding() const noexcept
{
    return glidingWet1.isGliding() || glidingWet2.isGliding() || glidingDry.isGliding();
}

void ExtReverb::processReplace (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // The lines never hold denormals: arithmetic that would give one gives zero instead. The
    // processor's block already runs so; other callers get it here.
    const ZelvNoDenormals noDenormals;

    const Gains gains = startBlock();
    const Form form = currentForm();
    const bool rests = restsFor (inLeft, inRight, numSamples, gains, form);
    processBlock (inLeft, inRight, outLeft, outRight, numSamples, gains, form, rests);
}

[[gnu::always_inline]] inline ExtReverb::Gains ExtReverb::startBlock() noexcept
{
    const float damp1 = effectiveDamp.load (std::memory_order_relaxed);
    const Gains gains { inputGain.load (std::memory_order_relaxed), effectiveFeedback.load (std::memory_order_relaxed),
                        damp1, 1.0f - damp1 };
    glidingWet1.follow (wetGain1.load (std::memory_order_relaxed));
    glidingWet2.follow (wetGain2.load (std::memory_order_relaxed));
    glidingDry.follow (dry.load (std::memory_order_relaxed));
    return gains;
}

[[gnu::always_inline]] inline ExtReverb::Form ExtReverb::currentForm() noexcept
{
    return ZelvSimd::useAvx512() ? Form::avx512 : ZelvSimd::useAvx2() ? Form::avx2 : Form::plain;
}

[[gnu::always_inline]] inline bool ExtReverb::restsFor (const float* inLeft, const float* inRight, int numSamples,
                                                        const Gains& gains, Form form) noexcept
{
    // A block of one piece looks at its input's level while it sums it for the combs.
    if (numSamples <= maximumPiece)
    {
       #if ZELV_HAS_AVX512_FORM
        const auto sumLoud = form == Form::avx512 ? sumLoudInputsAvx512
                             : form == Form::avx2 ? sumLoudInputsAvx2 : sumLoudInputsPlain;
       #else
        const auto sumLoud = sumLoudInputsPlain;
        juce::ignoreUnused (form);
       #endif
        const bool loudInput = sumLoud (inLeft, inRight, input.data(), numSamples, gains.inputGain, silenceLevel);
        return followSilence (loudInput, numSamples, gains.feedback);
    }

    const bool loudInput = anyAtLeast (inLeft, numSamples, silenceLevel) || anyAtLeast (inRight, numSamples, silenceLevel);
    return followSilence (loudInput, numSamples, gains.feedback);
}

[[gnu::always_inline]] inline void ExtReverb::processBlock (const float* inLeft, const float* inRight, float* outLeft,
                                                            float* outRight, int numSamples, const Gains& gains,
                                                            Form form, bool rests) noexcept
{
    if (rests)
    {
        mixDryOnly (inLeft, inRight, outLeft, outRight, numSamples);
        return;
    }

    // A block of one piece has its input summed already (restsFor).
    const bool summed = numSamples <= maximumPiece;
    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (inLeft + offset, inRight + offset, outLeft + offset, outRight + offset,
                      juce::jmin (maximumPiece, numSamples - offset), gains, form, summed);
}

bool ExtReverb::followSilence (bool loudInput, int numSamples, float feedback) noexcept
{
    if (loudInput)
    {
        quietSamples = 0;
        resting = false;  // the lines were cleared: the reverb starts again from silence
        return false;
    }

    if (resting)
        return true;

    quietSamples = juce::jmin (quietSamples + numSamples, std::numeric_limits<int>::max() / 2);
    const int decay = decaySamples (feedback);
    if (decay >= 0 && quietSamples >= decay && quietTailSamples >= longestPath())
    {
        clearLines();
        resting = true;
    }
    return resting;
}

void ExtReverb::processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                              int numSamples, const Gains& gains, Form form, bool summed) noexcept
{
    const auto ends = openPiece (inLeft, inRight, numSamples, gains, summed);
    runCombs (numSamples, gains, form);
    finishPiece (inLeft, inRight, outLeft, outRight, numSamples, form, ends);
}

[[gnu::always_inline]] inline ExtReverb::Lines::Ends ExtReverb::openPiece (const float* inLeft, const float* inRight,
                                                                           int numSamples, const Gains& gains,
                                                                           bool summed) noexcept
{
    if (! summed)
        sumInputs (inLeft, inRight, input.data(), numSamples, gains.inputGain);
    return lines.open (numSamples);
}

[[gnu::always_inline]] inline void ExtReverb::finishPiece (const float* inLeft, const float* inRight, float* outLeft,
                                                           float* outRight, int numSamples, Form form,
                                                           Lines::Ends ends) noexcept
{
    const bool loud = runAllpasses (numSamples, form);
    lines.close (numSamples, ends);

    if (loud)
        quietTailSamples = 0;
    else
        quietTailSamples = juce::jmin (quietTailSamples + numSamples, std::numeric_limits<int>::max() / 2);

    mix (inLeft, inRight, outLeft, outRight, numSamples, form);
}

struct ExtReverb::CombRun
{
    float* const* lines;
    float* stores;
    const float* input;
    float* sumLeft;
    float* sumRight;
    float damp1, damp2, feedback;
};

[[gnu::always_inline]] inline ExtReverb::CombRun ExtReverb::combRun (const Gains& gains) noexcept
{
    return { lines.stretch.data(), combStores.data(), input.data(), sumLeft.data(), sumRight.data(),
             gains.damp1, gains.damp2, gains.feedback };
}

#if ZELV_HAS_AVX2_FORM
namespace
{
// Four samples of two lines in one register: the first line's in the low half, the second's in the high.
ZELV_AVX2_FUNCTION inline __m256 loadPair (const float* low, const float* high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
}

ZELV_AVX2_FUNCTION inline void storePair (float* low, float* high, __m256 v) noexcept
{
    _mm_storeu_ps (low, _mm256_castps256_ps128 (v));
    _mm_storeu_ps (high, _mm256_extractf128_ps (v, 1));
}

// The 4x4 transpose of each half of four registers.
ZELV_AVX2_FUNCTION inline void transposeHalves (__m256* v) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (v[0], v[1]), t1 = _mm256_unpackhi_ps (v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps (v[2], v[3]), t3 = _mm256_unpackhi_ps (v[2], v[3]);
    v[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    v[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    v[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    v[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

// One step of four samples of one group of four ranks of combs, its outputs added to sum in comb
// order; store is the group's damping filter. A register holds four samples of a left comb and of
// the right comb of the same rank, so a sum of registers in comb order is both channels' sums at
// once; within each half the samples are turned into the lanes for the damping filter, as in the
// four-wide form.
ZELV_AVX2_FUNCTION inline __m256 runCombGroupStep (float* const* left, float* const* right, int i, __m256 x,
                                                   __m256 sum, __m256& store, __m256 damp1, __m256 damp2,
                                                   __m256 feedback) noexcept
{
    // Four samples of each pair of combs, into the sums.
    __m256 v[4];
    for (int c = 0; c < 4; ++c)
    {
        v[c] = loadPair (left[c] + i, right[c] + i);
        sum = _mm256_add_ps (sum, v[c]);
        v[c] = _mm256_mul_ps (v[c], damp2);
    }
    // The group's samples go into the sum now (the empty asm needs the sum in a register here):
    // left to itself the compiler keeps them in registers to add them after the next group's,
    // and spills others for it.
    asm ("" : "+x" (sum));

    // The damping filter sample by sample, the group's combs in the lanes.
    transposeHalves (v);
    for (int s = 0; s < 4; ++s)
    {
        store = _mm256_add_ps (v[s], _mm256_mul_ps (store, damp1));
        v[s] = store;
    }
    transposeHalves (v);

    // What each comb writes back: the input plus its filtered output fed back.
    for (int c = 0; c < 4; ++c)
        storePair (left[c] + i, right[c] + i, _mm256_add_ps (x, _mm256_mul_ps (v[c], feedback)));
    return sum;
}

// Whole steps of four samples of all sixteen combs (lines and stores: the left combs, then the
// right ones). Each step runs the two groups of four ranks one after the other, so that only one
// group's samples are in registers at a time (all of them at once would not fit, and the spills
// cost more than the work); the groups' damping filters are independent, so the processor
// overlaps the one's with the other's. The line pointers are copied out of lines first: a vector
// store may alias anything, the array too, so pointers left there would be read again after
// every store.
ZELV_AVX2_FUNCTION void runCombStepsAvx2 (float* const* lines, float* storesOut, const float* input, float* sumLeft,
                                          float* sumRight, int begin, int steps, float damp1Value, float damp2Value,
                                          float feedbackValue) noexcept
{
    constexpr int half = ExtReverb::numCombs;
    const __m256 damp1 = _mm256_set1_ps (damp1Value), damp2 = _mm256_set1_ps (damp2Value);
    const __m256 feedback = _mm256_set1_ps (feedbackValue);
    float* left[half];
    float* right[half];
    std::copy (lines, lines + half, left);
    std::copy (lines + half, lines + 2 * half, right);
    __m256 stores[2] = { loadPair (storesOut, storesOut + half), loadPair (storesOut + 4, storesOut + half + 4) };

    for (int i = begin; i < steps; i += 4)
    {
        const __m256 x = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (input + i));
        __m256 sum = _mm256_setzero_ps();
        for (int g = 0; g < 2; ++g)
            sum = runCombGroupStep (left + 4 * g, right + 4 * g, i, x, sum, stores[g], damp1, damp2, feedback);
        storePair (sumLeft + i, sumRight + i, sum);
    }

    storePair (storesOut, storesOut + half, stores[0]);
    storePair (storesOut + 4, storesOut + half + 4, stores[1]);
}
}
#endif

#if ZELV_HAS_AVX512_FORM
namespace
{
// The 4x4 transpose of each quarter of four registers.
ZELV_AVX512_FUNCTION inline void transposeQuarters (__m512& a, __m512& b, __m512& c, __m512& d) noexcept
{
    const __m512 t0 = _mm512_unpacklo_ps (a, b), t1 = _mm512_unpackhi_ps (a, b);
    const __m512 t2 = _mm512_unpacklo_ps (c, d), t3 = _mm512_unpackhi_ps (c, d);
    a = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    b = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    c = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    d = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

// Whole steps of eight samples of all sixteen combs, as runCombStepsAvx2 but sixteen lanes a
// register. The AVX2 form is bound by its shuffles (about 100 for eight samples, as many as its
// arithmetic, turning samples into lanes and back); this one needs 48. Register c holds eight
// samples of left comb c and of right comb c (quarters: left 0-3, left 4-7, right 0-3, right
// 4-7), so a sum of registers in comb order is both channels' sums; the right comb's half comes
// in and goes out under a mask (its store addressed eight samples early), so no shuffle fills or
// empties a register. For the damping filter each quarter's 4x4 block is transposed, then the
// quarters of combs 0-3 and 4-7 are paired, leaving a register a sample with all sixteen combs in
// its lanes (left 0-3, right 0-3, left 4-7, right 4-7); the filter runs sample by sample (its
// latency now sets the pace: see runCombStepsPairAvx512) and the samples go back the same way.
// The line pointers are copied out of the run: a vector store may alias anything.
struct CombBankAvx512
{
    __m512 damp1, damp2, feedback, store;
    float* left[ExtReverb::numCombs];
    float* right[ExtReverb::numCombs];
    const float* input;
    float* sumLeft;
    float* sumRight;
};

// The stores array holds left 0-7 then right 0-7; the lanes hold left 0-3, right 0-3, left 4-7, right 4-7.
ZELV_AVX512_FUNCTION inline __m512i storeLanes() noexcept
{
    return _mm512_setr_epi32 (0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
}

[[gnu::always_inline]] ZELV_AVX512_FUNCTION inline CombBankAvx512 openCombBank (const ExtReverb::CombRun& run) noexcept
{
    constexpr int half = ExtReverb::numCombs;
    CombBankAvx512 bank;
    bank.damp1 = _mm512_set1_ps (run.damp1);
    bank.damp2 = _mm512_set1_ps (run.damp2);
    bank.feedback = _mm512_set1_ps (run.feedback);
    const __m512 storesIn = _mm512_loadu_ps (run.stores);
    bank.store = _mm512_permutex2var_ps (storesIn, storeLanes(), storesIn);
    std::copy (run.lines, run.lines + half, bank.left);
    std::copy (run.lines + half, run.lines + 2 * half, bank.right);
    bank.input = run.input;
    bank.sumLeft = run.sumLeft;
    bank.sumRight = run.sumRight;
    return bank;
}

[[gnu::always_inline]] ZELV_AVX512_FUNCTION inline void closeCombBank (const CombBankAvx512& bank, float* storesOut) noexcept
{
    _mm512_storeu_ps (storesOut, _mm512_permutex2var_ps (bank.store, storeLanes(), bank.store));  // the same swap undoes it
}

// One step of eight samples from i, in three phases (so that a pair of banks can run each phase
// of the one beside the other's): the samples into lanes, the damping filter, the samples back.
struct CombStepAvx512
{
    __m512 x, s[8];
};

// The combs' samples into the sums, times damp2, and into lanes: s[e] and s[e + 4] from the
// quarters' element e.
[[gnu::always_inline]] ZELV_AVX512_FUNCTION inline void startCombStep (const CombBankAvx512& bank, int i,
                                                                       CombStepAvx512& step) noexcept
{
    constexpr int half = ExtReverb::numCombs;
    step.x = _mm512_broadcast_f32x8 (_mm256_loadu_ps (bank.input + i));
    __m512 sum = _mm512_setzero_ps();
    __m512 v[half];
    for (int c = 0; c < half; ++c)
    {
        v[c] = _mm512_mask_broadcast_f32x8 (_mm512_zextps256_ps512 (_mm256_loadu_ps (bank.left[c] + i)), 0xff00,
                                            _mm256_loadu_ps (bank.right[c] + i));
        sum = _mm512_add_ps (sum, v[c]);
        v[c] = _mm512_mul_ps (v[c], bank.damp2);
    }
    _mm256_storeu_ps (bank.sumLeft + i, _mm512_castps512_ps256 (sum));
    _mm256_storeu_ps (bank.sumRight + i, _mm512_extractf32x8_ps (sum, 1));

    transposeQuarters (v[0], v[1], v[2], v[3]);
    transposeQuarters (v[4], v[5], v[6], v[7]);
    for (int e = 0; e < 4; ++e)
    {
        step.s[e] = _mm512_shuffle_f32x4 (v[e], v[4 + e], _MM_SHUFFLE (2, 0, 2, 0));
        step.s[e + 4] = _mm512_shuffle_f32x4 (v[e], v[4 + e], _MM_SHUFFLE (3, 1, 3, 1));
    }
}

// The damping filter at sample e of the step, every comb in the lanes.
[[gnu::always_inline]] ZELV_AVX512_FUNCTION inline void filterCombSample (CombBankAvx512& bank, CombStepAvx512& step,
                                                                          int e) noexcept
{
    bank.store = _mm512_add_ps (step.s[e], _mm512_mul_ps (bank.store, bank.damp1));
    step.s[e] = bank.store;
}

// The filtered samples back out of the lanes, and what each comb writes back: the input plus
// its filtered output fed back.
[[gnu::always_inline]] ZELV_AVX512_FUNCTION inline void finishCombStep (const CombBankAvx512& bank, int i,
                                                                        const CombStepAvx512& step) noexcept
{
    constexpr int half = ExtReverb::numCombs;
    // Which quarters of two registers of samples e and e + 4 make the quarters of the combs'
    // samples e (combs 0-3) and e (combs 4-7) again.
    const __m512i lowCombs = _mm512_setr_epi32 (0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    const __m512i highCombs = _mm512_setr_epi32 (8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
    __m512 v[half];
    for (int e = 0; e < 4; ++e)
    {
        v[e] = _mm512_permutex2var_ps (step.s[e], lowCombs, step.s[e + 4]);
        v[4 + e] = _mm512_permutex2var_ps (step.s[e], highCombs, step.s[e + 4]);
    }
    transposeQuarters (v[0], v[1], v[2], v[3]);
    transposeQuarters (v[4], v[5], v[6], v[7]);

    for (int c = 0; c < half; ++c)
    {
        const __m512 out = _mm512_add_ps (step.x, _mm512_mul_ps (v[c], bank.feedback));
        _mm256_storeu_ps (bank.left[c] + i, _mm512_castps512_ps256 (out));
        _mm512_mask_storeu_ps (bank.right[c] + i - 8, 0xff00, out);  // inside storage: a left line comes first
    }
}

ZELV_AVX512_FUNCTION void runCombStepsAvx512 (const ExtReverb::CombRun& run, int steps) noexcept
{
    CombBankAvx512 bank = openCombBank (run);
    for (int i = 0; i < steps; i += 8)
    {
        CombStepAvx512 step;
        startCombStep (bank, i, step);
        for (int e = 0; e < 8; ++e)
            filterCombSample (bank, step, e);
        finishCombStep (bank, i, step);
    }
    closeCombBank (bank, run.stores);
}

// Two models' combs, a step of each in turn, phase by phase. A step's damping filter is a chain
// of sixteen dependent operations; the two models' chains are independent, so the processor runs
// the one's beside the other's (about a tenth faster than one model after the other).
ZELV_AVX512_FUNCTION void runCombStepsPairAvx512 (const ExtReverb::CombRun& firstRun, const ExtReverb::CombRun& secondRun,
                                                  int steps) noexcept
{
    CombBankAvx512 first = openCombBank (firstRun), second = openCombBank (secondRun);
    for (int i = 0; i < steps; i += 8)
    {
        CombStepAvx512 a, b;
        startCombStep (first, i, a);
        startCombStep (second, i, b);
        for (int e = 0; e < 8; ++e)
        {
            filterCombSample (first, a, e);
            filterCombSample (second, b, e);
        }
        finishCombStep (first, i, a);
        finishCombStep (second, i, b);
    }
    closeCombBank (first, firstRun.stores);
    closeCombBank (second, secondRun.stores);
}
}
#endif

[[gnu::always_inline]] inline void ExtReverb::runCombs (int numSamples, const Gains& gains, Form form) noexcept
{
    int begin = 0;
   #if ZELV_HAS_AVX512_FORM
    if (form == Form::avx512)
    {
        begin = numSamples & ~7;
        runCombStepsAvx512 (combRun (gains), begin);
    }
   #endif
    finishCombs (begin, numSamples, gains, form);
}

[[gnu::always_inline]] inline void ExtReverb::finishCombs (int begin, int numSamples, const Gains& gains,
                                                           Form form) noexcept
{
    int i = begin;
   #if ZELV_HAS_AVX2_FORM
    if (form != Form::plain)
    {
        i = numSamples & ~3;
        if (begin < i)
            runCombStepsAvx2 (lines.stretch.data(), combStores.data(), input.data(), sumLeft.data(),
                              sumRight.data(), begin, i, gains.damp1, gains.damp2, gains.feedback);
    }
    else
   #endif
    {
       #if JUCE_USE_SSE_INTRINSICS
        jassert (begin == 0);
        i = runCombSteps (numSamples, gains);
       #endif
    }

    // The samples past the last whole step one at a time, the model's own way.
    for (; i < numSamples; ++i)
    {
        const float in = input[(size_t) i];
        float sums[2] = { 0.0f, 0.0f };
        for (size_t c = 0; c < (size_t) numLanes; ++c)
        {
            float& cell = lines.stretch[c][i];
            const float out = cell;
            sums[c < (size_t) numCombs ? 0 : 1] += out;
            combStores[c] = out * gains.damp2 + combStores[c] * gains.damp1;
            cell = in + combStores[c] * gains.feedback;
        }
        sumLeft[(size_t) i] = sums[0];
        sumRight[(size_t) i] = sums[1];
    }
}

void ExtReverb::processPair (ExtReverb& first, float* firstLeft, float* firstRight, ExtReverb& second,
                             float* secondLeft, float* secondRight, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const ZelvNoDenormals noDenormals;
    const Gains firstGains = first.startBlock(), secondGains = second.startBlock();
    const Form form = currentForm();
    const bool firstRests = first.restsFor (firstLeft, firstRight, numSamples, firstGains, form);
    const bool secondRests = second.restsFor (secondLeft, secondRight, numSamples, secondGains, form);

   #if ZELV_HAS_AVX512_FORM
    if (form == Form::avx512 && ! firstRests && ! secondRests)
    {
        // Each piece as processPiece, but for the two models' combs in one loop.
        const bool summed = numSamples <= maximumPiece;
        for (int offset = 0; offset < numSamples; offset += maximumPiece)
        {
            const int n = juce::jmin (maximumPiece, numSamples - offset);
            float* const l1 = firstLeft + offset;
            float* const r1 = firstRight + offset;
            float* const l2 = secondLeft + offset;
            float* const r2 = secondRight + offset;
            const auto firstEnds = first.openPiece (l1, r1, n, firstGains, summed);
            const auto secondEnds = second.openPiece (l2, r2, n, secondGains, summed);
            const int begin = n & ~7;
            runCombStepsPairAvx512 (first.combRun (firstGains), second.combRun (secondGains), begin);
            first.finishCombs (begin, n, firstGains, form);
            second.finishCombs (begin, n, secondGains, form);
            first.finishPiece (l1, r1, l1, r1, n, form, firstEnds);
            second.finishPiece (l2, r2, l2, r2, n, form, secondEnds);
        }
        return;
    }
   #endif

    first.processBlock (firstLeft, firstRight, firstLeft, firstRight, numSamples, firstGains, form, firstRests);
    second.processBlock (secondLeft, secondRight, secondLeft, secondRight, numSamples, secondGains, form, secondRests);
}

#if JUCE_USE_SSE_INTRINSICS
int ExtReverb::runCombSteps (int numSamples, const Gains& gains) noexcept
{
    const int steps = numSamples & ~3;
    // The left combs, then the right ones: two groups of four at a time keep every running value
    // in a register.
    runCombGroups (lines.stretch.data(), combStores.data(), sumLeft.data(), steps, gains);
    runCombGroups (lines.stretch.data() + numCombs, combStores.data() + numCombs, sumRight.data(), steps, gains);
    return steps;
}

void ExtReverb::runCombGroups (float* const* stretches, float* storesOut, float* sumOut, int steps, const Gains& gains) noexcept
{
    const __m128 damp1 = _mm_set1_ps (gains.damp1), damp2 = _mm_set1_ps (gains.damp2);
    const __m128 feedback = _mm_set1_ps (gains.feedback);
    __m128 stores[2] = { _mm_load_ps (storesOut), _mm_load_ps (storesOut + 4) };
    float* groupLines[8];
    std::copy (stretches, stretches + 8, groupLines);

    for (int i = 0; i < steps; i += 4)
    {
        const __m128 x = _mm_load_ps (input.data() + i);
        __m128 sum = _mm_setzero_ps();

        for (size_t g = 0; g < 2; ++g)
        {
            // Four samples of each comb of the group, into the sum in comb order.
            float* const* group = groupLines + 4 * g;
            __m128 v[4];
            for (size_t c = 0; c < 4; ++c)
            {
                v[c] = _mm_loadu_ps (group[c] + i);
                sum = _mm_add_ps (sum, v[c]);
                v[c] = _mm_mul_ps (v[c], damp2);
            }

            // The damping filter sample by sample, the group's combs in the lanes.
            _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
            for (size_t s = 0; s < 4; ++s)
            {
                stores[g] = _mm_add_ps (v[s], _mm_mul_ps (stores[g], damp1));
                v[s] = stores[g];
            }
            _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);

            // What each comb writes back: the input plus its filtered output fed back.
            for (size_t c = 0; c < 4; ++c)
                _mm_storeu_ps (group[c] + i, _mm_add_ps (x, _mm_mul_ps (v[c], feedback)));
        }

        _mm_store_ps (sumOut + i, sum);
    }

    _mm_store_ps (storesOut, stores[0]);
    _mm_store_ps (storesOut + 4, stores[1]);
}
#endif

namespace
{
// Four allpasses in series over n samples, each line a stretch of n.
void allpassesInSeries (float* __restrict x, float* __restrict a0, float* __restrict a1, float* __restrict a2,
                        float* __restrict a3, float f0, float f1, float f2, float f3, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float v = x[i];
        const float b0 = a0[i];
        a0[i] = v + b0 * f0;
        v = b0 - v;
        const float b1 = a1[i];
        a1[i] = v + b1 * f1;
        v = b1 - v;
        const float b2 = a2[i];
        a2[i] = v + b2 * f2;
        v = b2 - v;
        const float b3 = a3[i];
        a3[i] = v + b3 * f3;
        x[i] = b3 - v;
    }
}

// The dry and wet parts of samples [begin, end) with steady gains.
void mixSteady (const float* l, const float* r, const float* inLeft, const float* inRight, float* outLeft,
                float* outRight, int begin, int end, float wet1, float wet2, float dryGain) noexcept
{
    for (int i = begin; i < end; ++i)
    {
        const float left = inLeft[i], right = inRight[i];
        // The very end of a tail could leave denormal products: they leave as zero.
        outLeft[i] = undenormalise (l[i] * wet1 + r[i] * wet2 + left * dryGain);
        outRight[i] = undenormalise (r[i] * wet1 + l[i] * wet2 + right * dryGain);
    }
}

#if ZELV_HAS_AVX2_FORM
// The allpasses of both channels (x[c] their samples, a the left channel's four lines, then the
// right's), eight samples at a time (a line is only read where it was written before the piece,
// so the samples of a piece are independent); true when any output is at least level. The line
// pointers are copied out of a first: a vector store may alias anything, so pointers left in the
// array would be read again after every store.
ZELV_AVX2_FUNCTION bool allpassesInSeriesAvx2 (float* const* x, float* const* a, const float* f, int n, float level) noexcept
{
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 gains[4];
    for (int k = 0; k < 4; ++k)
        gains[k] = _mm256_set1_ps (f[k]);
    // The largest magnitude given out (outputs are never NaN): one comparison with level at the end.
    __m256 loudest = _mm256_setzero_ps();
    const int whole = n & ~7;
    bool loudTail = false;
    for (int c = 0; c < 2; ++c)
    {
        float* const samples = x[c];
        float* lines[4];
        std::copy (a + 4 * c, a + 4 * c + 4, lines);
        for (int i = 0; i < whole; i += 8)
        {
            __m256 v = _mm256_loadu_ps (samples + i);
            for (int k = 0; k < 4; ++k)
            {
                const __m256 b = _mm256_loadu_ps (lines[k] + i);
                _mm256_storeu_ps (lines[k] + i, _mm256_add_ps (v, _mm256_mul_ps (b, gains[k])));
                v = _mm256_sub_ps (b, v);
            }
            _mm256_storeu_ps (samples + i, v);
            loudest = _mm256_max_ps (loudest, _mm256_and_ps (v, magnitude));
        }

        if (whole < n)
        {
            allpassesInSeries (samples + whole, lines[0] + whole, lines[1] + whole, lines[2] + whole, lines[3] + whole,
                               f[0], f[1], f[2], f[3], n - whole);
            loudTail = loudTail || anyAtLeast (samples + whole, n - whole, level);
        }
    }
    const __m256 loud = _mm256_cmp_ps (loudest, _mm256_set1_ps (level), _CMP_GE_OQ);
    return _mm256_movemask_ps (loud) != 0 || loudTail;
}

#if ZELV_HAS_AVX512_FORM
// allpassesInSeriesAvx2 sixteen samples at a time (every line is longer than a piece, so the
// samples of a piece stay independent): bound by the vector units, it runs in half the steps.
// The last samples of a piece go under a mask (lanes past the end read as zero and are not written).
ZELV_AVX512_FUNCTION bool allpassesInSeriesAvx512 (float* const* x, float* const* a, const float* f, int n,
                                                   float level) noexcept
{
    __m512 gains[4];
    for (int k = 0; k < 4; ++k)
        gains[k] = _mm512_set1_ps (f[k]);
    // The largest magnitude given out (outputs are never NaN): one comparison with level at the end.
    __m512 loudest = _mm512_setzero_ps();
    for (int c = 0; c < 2; ++c)
    {
        float* const samples = x[c];
        float* lines[4];
        std::copy (a + 4 * c, a + 4 * c + 4, lines);
        for (int i = 0; i < n; i += 16)
        {
            const __mmask16 mask = lanesLeft (n, i);
            __m512 v = _mm512_maskz_loadu_ps (mask, samples + i);
            for (int k = 0; k < 4; ++k)
            {
                const __m512 b = _mm512_maskz_loadu_ps (mask, lines[k] + i);
                _mm512_mask_storeu_ps (lines[k] + i, mask, _mm512_add_ps (v, _mm512_mul_ps (b, gains[k])));
                v = _mm512_sub_ps (b, v);
            }
            _mm512_mask_storeu_ps (samples + i, mask, v);
            loudest = _mm512_max_ps (loudest, _mm512_abs_ps (v));
        }
    }
    return _mm512_cmp_ps_mask (loudest, _mm512_set1_ps (level), _CMP_GE_OQ) != 0;
}
#endif

ZELV_AVX2_FUNCTION inline __m256 undenormaliseAvx2 (__m256 v) noexcept
{
    const __m256 magnitude = _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_and_ps (v, _mm256_cmp_ps (magnitude, _mm256_set1_ps (std::numeric_limits<float>::min()), _CMP_NLT_UQ));
}

ZELV_AVX2_FUNCTION void mixSteadyAvx2 (const float* l, const float* r, const float* inLeft, const float* inRight,
                                       float* outLeft, float* outRight, int n, float wet1, float wet2,
                                       float dryGain) noexcept
{
    const __m256 w1 = _mm256_set1_ps (wet1), w2 = _mm256_set1_ps (wet2), dry = _mm256_set1_ps (dryGain);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 left = _mm256_loadu_ps (inLeft + i), right = _mm256_loadu_ps (inRight + i);
        const __m256 wl = _mm256_loadu_ps (l + i), wr = _mm256_loadu_ps (r + i);
        const __m256 ol = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (wl, w1), _mm256_mul_ps (wr, w2)), _mm256_mul_ps (left, dry));
        const __m256 orr = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (wr, w1), _mm256_mul_ps (wl, w2)), _mm256_mul_ps (right, dry));
        _mm256_storeu_ps (outLeft + i, undenormaliseAvx2 (ol));
        _mm256_storeu_ps (outRight + i, undenormaliseAvx2 (orr));
    }
    mixSteady (l, r, inLeft, inRight, outLeft, outRight, i, n, wet1, wet2, dryGain);
}
#endif

#if ZELV_HAS_AVX512_FORM
// mixSteadyAvx2 sixteen samples at a time (the last under a mask): bound by the vector units.
ZELV_AVX512_FUNCTION void mixSteadyAvx512 (const float* l, const float* r, const float* inLeft, const float* inRight,
                                           float* outLeft, float* outRight, int n, float wet1, float wet2,
                                           float dryGain) noexcept
{
    const __m512 w1 = _mm512_set1_ps (wet1), w2 = _mm512_set1_ps (wet2), dry = _mm512_set1_ps (dryGain);
    const __m512 smallest = _mm512_set1_ps (std::numeric_limits<float>::min());
    const auto undenormalised = [smallest] (__m512 v) ZELV_AVX512_FUNCTION
    {
        return _mm512_maskz_mov_ps (_mm512_cmp_ps_mask (_mm512_abs_ps (v), smallest, _CMP_NLT_UQ), v);
    };
    for (int i = 0; i < n; i += 16)
    {
        const __mmask16 lanes = lanesLeft (n, i);
        const __m512 left = _mm512_maskz_loadu_ps (lanes, inLeft + i), right = _mm512_maskz_loadu_ps (lanes, inRight + i);
        const __m512 wl = _mm512_maskz_loadu_ps (lanes, l + i), wr = _mm512_maskz_loadu_ps (lanes, r + i);
        const __m512 ol = _mm512_add_ps (_mm512_add_ps (_mm512_mul_ps (wl, w1), _mm512_mul_ps (wr, w2)), _mm512_mul_ps (left, dry));
        const __m512 orr = _mm512_add_ps (_mm512_add_ps (_mm512_mul_ps (wr, w1), _mm512_mul_ps (wl, w2)), _mm512_mul_ps (right, dry));
        _mm512_mask_storeu_ps (outLeft + i, lanes, undenormalised (ol));
        _mm512_mask_storeu_ps (outRight + i, lanes, undenormalised (orr));
    }
}
#endif
}

[[gnu::always_inline]] inline bool ExtReverb::runAllpasses (int numSamples, Form form) noexcept
{
    static_assert (numAllpasses == 4 && firstAllpassRight == firstAllpassLeft + numAllpasses);
    float* const* stretches = lines.stretch.data() + firstAllpassLeft;
    float* const samples[2] = { sumLeft.data(), sumRight.data() };

   #if ZELV_HAS_AVX512_FORM
    if (form == Form::avx512)
        return allpassesInSeriesAvx512 (samples, stretches, allpassFeedback.data(), numSamples, silenceLevel);
   #endif
   #if ZELV_HAS_AVX2_FORM
    if (form != Form::plain)
        return allpassesInSeriesAvx2 (samples, stretches, allpassFeedback.data(), numSamples, silenceLevel);
   #endif

    bool loud = false;
    for (int c = 0; c < 2; ++c)
    {
        float* const* a = stretches + numAllpasses * c;
        allpassesInSeries (samples[c], a[0], a[1], a[2], a[3], allpassFeedback[0], allpassFeedback[1],
                           allpassFeedback[2], allpassFeedback[3], numSamples);
        loud = anyAtLeast (samples[c], numSamples, silenceLevel) || loud;
    }
    return loud;
}

[[gnu::always_inline]] inline void ExtReverb::mix (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
                     Form form) noexcept
{
    const float* l = sumLeft.data();
    const float* r = sumRight.data();

    if (! gainsAreGliding())
    {
        const float wet1 = glidingWet1.target(), wet2 = glidingWet2.target();
        const float dryGain = glidingDry.target();
       #if ZELV_HAS_AVX512_FORM
        if (form == Form::avx512)
        {
            mixSteadyAvx512 (l, r, inLeft, inRight, outLeft, outRight, numSamples, wet1, wet2, dryGain);
            return;
        }
       #endif
       #if ZELV_HAS_AVX2_FORM
        if (form != Form::plain)
        {
            mixSteadyAvx2 (l, r, inLeft, inRight, outLeft, outRight, numSamples, wet1, wet2, dryGain);
            return;
        }
       #endif
        mixSteady (l, r, inLeft, inRight, outLeft, outRight, 0, numSamples, wet1, wet2, dryGain);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        const float wet1 = glidingWet1.next(), wet2 = glidingWet2.next();
        const float dryGain = glidingDry.next();
        const float left = inLeft[i], right = inRight[i];
        outLeft[i] = undenormalise (l[i] * wet1 + r[i] * wet2 + left * dryGain);
        outRight[i] = undenormalise (r[i] * wet1 + l[i] * wet2 + right * dryGain);
    }
}

void ExtReverb::mixDryOnly (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int numSamples) noexcept
{
    glidingWet1.skip (numSamples);
    glidingWet2.skip (numSamples);

    if (! glidingDry.isGliding())
    {
        const float dryGain = glidingDry.target();
        for (int i = 0; i < numSamples; ++i)
        {
            const float left = inLeft[i], right = inRight[i];
            outLeft[i] = undenormalise (left * dryGain);
            outRight[i] = undenormalise (right * dryGain);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryGain = glidingDry.next();
        const float left = inLeft[i], right = inRight[i];
        outLeft[i] = undenormalise (left * dryGain);
        outRight[i] = undenormalise (right * dryGain);
    }
}
