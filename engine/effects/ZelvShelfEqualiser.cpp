#include "engine/effects/ZelvShelfEqualiser.h"

#include "engine/ZelvNoDenormals.h"

#include <emmintrin.h>
#include <type_traits>

namespace
{
using Register = ZelvBiquadLanes::Register;

struct Channels
{
    float* left;
    float* right;
};

// Each channel's three bands (lanes 0 to 2 of its register) added in band order, left and right
// scaled by a third in one step (a product, cheaper than a division), into frame i.
constexpr float third = 1.0f / 3.0f;

inline void storeMeans (const Channels& channels, int i, __m128 leftBands, __m128 rightBands) noexcept
{
    const __m128 firstTwo = _mm_unpacklo_ps (leftBands, rightBands);  // l0 r0 l1 r1
    const __m128 thirdBand = _mm_unpackhi_ps (leftBands, rightBands); // l2 r2 ..
    const __m128 sums = _mm_add_ps (_mm_add_ps (firstTwo, _mm_movehl_ps (firstTwo, firstTwo)), thirdBand);
    const __m128 means = _mm_mul_ps (sums, _mm_set1_ps (third));
    _mm_store_ss (channels.left + i, means);
    _mm_store_ss (channels.right + i, _mm_shuffle_ps (means, means, 1));
}

#if ZELV_HAS_AVX2_FORM
// The wide form: an equaliser's left bands in lanes 0 to 3 of its register, right in 4 to 7, as
// the two registers of the baseline form. Four frames at a time (see processWideTogether): the
// inputs of frames i to i + 3, left in the low half and right in the high half, each frame's
// then spread over its half by one shuffle; the outputs of four frames transposed, so that each
// band's four frames are in one register, their means made in the same order as storeMeans's and
// stored with one 128-bit store per channel.
ZELV_AVX2_FUNCTION inline __m256 inputsOfFour (const Channels& channels, int i) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (channels.left + i)), _mm_loadu_ps (channels.right + i), 1);
}

template <int j>
ZELV_AVX2_FUNCTION inline __m256 inputOfFrame (__m256 inputs, std::integral_constant<int, j>) noexcept
{
    return _mm256_permute_ps (inputs, _MM_SHUFFLE (j, j, j, j));
}

// Two frames' bands interleaved: band 0 and 1 of frames f and f + 1 in low, band 2 (and the
// unused lane 3) in high, each half of the register a channel.
struct TwoFrames
{
    __m256 low, high;
};

ZELV_AVX2_FUNCTION inline TwoFrames interleave (__m256 first, __m256 second) noexcept
{
    return { _mm256_unpacklo_ps (first, second), _mm256_unpackhi_ps (first, second) };
}

// The first (or second) two lanes of each half of a, then of b.
ZELV_AVX2_FUNCTION inline __m256 joinLow (__m256 a, __m256 b) noexcept
{
    return _mm256_castpd_ps (_mm256_unpacklo_pd (_mm256_castps_pd (a), _mm256_castps_pd (b)));
}

ZELV_AVX2_FUNCTION inline __m256 joinHigh (__m256 a, __m256 b) noexcept
{
    return _mm256_castpd_ps (_mm256_unpackhi_pd (_mm256_castps_pd (a), _mm256_castps_pd (b)));
}

ZELV_AVX2_FUNCTION inline void storeMeansOfFour (const Channels& channels, int i, TwoFrames firstTwo, TwoFrames lastTwo) noexcept
{
    const __m256 band0 = joinLow (firstTwo.low, lastTwo.low);  // frames i to i + 3, left | right
    const __m256 band1 = joinHigh (firstTwo.low, lastTwo.low);
    const __m256 band2 = joinLow (firstTwo.high, lastTwo.high);
    const __m256 means = _mm256_mul_ps (_mm256_add_ps (_mm256_add_ps (band0, band1), band2), _mm256_set1_ps (third));
    _mm_storeu_ps (channels.left + i, _mm256_castps256_ps128 (means));
    _mm_storeu_ps (channels.right + i, _mm256_extractf128_ps (means, 1));
}

template <size_t numSets>
ZELV_AVX2_FUNCTION void runWide (ZelvBiquadLanes* const (&sets)[numSets], const Channels (&channels)[numSets], int numSamples) noexcept
{
    ZelvBiquadLanes::processWideTogether (
        sets, numSamples,
        [channels] (int i, const auto& step) ZELV_AVX2_FUNCTION
        {
            __m256 inputs[numSets];
            for (size_t s = 0; s < numSets; ++s)
                inputs[s] = inputsOfFour (channels[s], i);

            TwoFrames pairs[2][numSets];
            __m256 previous[numSets];
            ZelvBiquadLanes::forEachOfFour (
                [&] (auto j) ZELV_AVX2_FUNCTION
                {
                    __m256 x[numSets], y[numSets];
                    for (size_t s = 0; s < numSets; ++s)
                        x[s] = inputOfFrame (inputs[s], j);
                    step (x, y);
                    for (size_t s = 0; s < numSets; ++s)
                    {
                        if constexpr (j % 2 == 0)
                            previous[s] = y[s];
                        else
                            pairs[j / 2][s] = interleave (previous[s], y[s]);
                    }
                });

            for (size_t s = 0; s < numSets; ++s)
                storeMeansOfFour (channels[s], i, pairs[0][s], pairs[1][s]);
        },
        [channels] (int i, const auto& step) ZELV_AVX2_FUNCTION
        {
            __m256 x[numSets], y[numSets];
            for (size_t s = 0; s < numSets; ++s)
                x[s] = _mm256_blend_ps (_mm256_broadcast_ss (channels[s].left + i), _mm256_broadcast_ss (channels[s].right + i), 0xf0);
            step (x, y);
            for (size_t s = 0; s < numSets; ++s)
                storeMeans (channels[s], i, _mm256_castps256_ps128 (y[s]), _mm256_extractf128_ps (y[s], 1));
        });
}
#endif

#if ZELV_HAS_AVX512_FORM
// (GCC 12's AVX-512 intrinsics read an undefined register on purpose, and warn of it where inlined.)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wuninitialized"
// The widest form, for a pair: in one register the first equaliser's lanes in the low 256 bits and
// the second's in the high, each half as the wide form's register; so each 128 bits of it are one
// channel (first left, first right, second left, second right), and the inputs, the transposition
// and the means are the wide form's within each 128 bits, for both equalisers at once. The
// coefficients stay in registers, and a frame costs half the wide form's products and sums.
ZELV_AVX512_FUNCTION inline __m512 inputsOfFour (const Channels (&channels)[2], int i) noexcept
{
    const __m512 firstLeft = _mm512_castps128_ps512 (_mm_loadu_ps (channels[0].left + i));
    const __m512 firstTwo = _mm512_insertf32x4 (firstLeft, _mm_loadu_ps (channels[0].right + i), 1);
    return _mm512_insertf32x8 (firstTwo, inputsOfFour (channels[1], i), 1);
}

ZELV_AVX512_FUNCTION inline __m512 inputsOfOne (const Channels (&channels)[2], int i) noexcept
{
    const auto ofSet = [i] (const Channels& c) ZELV_AVX512_FUNCTION
    { return _mm256_blend_ps (_mm256_broadcast_ss (c.left + i), _mm256_broadcast_ss (c.right + i), 0xf0); };
    return _mm512_insertf32x8 (_mm512_castps256_ps512 (ofSet (channels[0])), ofSet (channels[1]), 1);
}

template <int j>
ZELV_AVX512_FUNCTION inline __m512 inputOfFrame (__m512 inputs) noexcept
{
    return _mm512_permute_ps (inputs, _MM_SHUFFLE (j, j, j, j));
}

ZELV_AVX512_FUNCTION inline __m512d asPairs (__m512 v) noexcept
{
    return _mm512_castps_pd (v);
}

// The four frames' outputs transposed within each 128 bits, as the wide form's interleave, joinLow
// and joinHigh do (with 32 registers, all four frames' outputs are held to the end), so that each
// band's four frames of a channel are in one 128 bits; their means made and stored as the wide form's.
ZELV_AVX512_FUNCTION inline void storeMeansOfFour (const Channels (&channels)[2], int i, __m512 y0, __m512 y1, __m512 y2,
                                                   __m512 y3) noexcept
{
    const __m512d low01 = asPairs (_mm512_unpacklo_ps (y0, y1)), low23 = asPairs (_mm512_unpacklo_ps (y2, y3));
    const __m512d high01 = asPairs (_mm512_unpackhi_ps (y0, y1)), high23 = asPairs (_mm512_unpackhi_ps (y2, y3));
    const __m512 band0 = _mm512_castpd_ps (_mm512_unpacklo_pd (low01, low23));
    const __m512 band1 = _mm512_castpd_ps (_mm512_unpackhi_pd (low01, low23));
    const __m512 band2 = _mm512_castpd_ps (_mm512_unpacklo_pd (high01, high23));
    const __m512 means = _mm512_mul_ps (_mm512_add_ps (_mm512_add_ps (band0, band1), band2), _mm512_set1_ps (third));
    _mm_storeu_ps (channels[0].left + i, _mm512_castps512_ps128 (means));
    _mm_storeu_ps (channels[0].right + i, _mm512_extractf32x4_ps (means, 1));
    _mm_storeu_ps (channels[1].left + i, _mm512_extractf32x4_ps (means, 2));
    _mm_storeu_ps (channels[1].right + i, _mm512_extractf32x4_ps (means, 3));
}

ZELV_AVX512_FUNCTION void runWidest (ZelvBiquadLanes* const (&sets)[2], const Channels (&channels)[2], int numSamples) noexcept
{
    ZelvBiquadLanes::processWidestPair (
        sets, numSamples,
        [channels] (int i, const auto& step) ZELV_AVX512_FUNCTION
        {
            const __m512 inputs = inputsOfFour (channels, i);
            const __m512 y0 = step (inputOfFrame<0> (inputs)), y1 = step (inputOfFrame<1> (inputs));
            const __m512 y2 = step (inputOfFrame<2> (inputs)), y3 = step (inputOfFrame<3> (inputs));
            storeMeansOfFour (channels, i, y0, y1, y2, y3);
        },
        [channels] (int i, const auto& step) ZELV_AVX512_FUNCTION
        {
            const __m512 y = step (inputsOfOne (channels, i));
            storeMeans (channels[0], i, _mm512_castps512_ps128 (y), _mm512_extractf32x4_ps (y, 1));
            storeMeans (channels[1], i, _mm512_extractf32x4_ps (y, 2), _mm512_extractf32x4_ps (y, 3));
        });
}
 #pragma GCC diagnostic pop
#endif

template <size_t numSets>
void run (ZelvBiquadLanes* const (&sets)[numSets], const Channels (&channels)[numSets], int numSamples) noexcept
{
    // A decaying shelf may pass through denormal values within a block.
    const ZelvNoDenormals noDenormals;
#if ZELV_HAS_AVX512_FORM
    if constexpr (numSets == 2)
        if (ZelvSimd::useAvx512())
        {
            runWidest (sets, channels, numSamples);
            return;
        }
#endif
#if ZELV_HAS_AVX2_FORM
    if (ZelvSimd::useAvx2())
    {
        runWide (sets, channels, numSamples);
        return;
    }
#endif
    constexpr auto perSet = ZelvBiquadLanes::numRegisters;
    ZelvBiquadLanes::processTogether (
        sets, numSamples,
        [&channels] (int i, Register* x)
        {
            for (size_t s = 0; s < numSets; ++s)
            {
                x[s * perSet] = Register::expand (channels[s].left[i]);
                x[s * perSet + 1] = Register::expand (channels[s].right[i]);
            }
        },
        [&channels] (int i, const Register* y)
        {
            for (size_t s = 0; s < numSets; ++s)
                storeMeans (channels[s], i, y[s * perSet].value, y[s * perSet + 1].value);
        });
}
}

void ZelvShelfEqualiser::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    ZelvBiquadLanes* const sets[] { &row.lanesForBlock (numSamples) };
    const Channels channels[] { { left, right } };
    run (sets, channels, numSamples);
}

void ZelvShelfEqualiser::processPair (ZelvShelfEqualiser& first, float* firstLeft, float* firstRight,
                                      ZelvShelfEqualiser& second, float* secondLeft, float* secondRight,
                                      int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    ZelvBiquadLanes* const sets[] { &first.row.lanesForBlock (numSamples), &second.row.lanesForBlock (numSamples) };
    const Channels channels[] { { firstLeft, firstRight }, { secondLeft, secondRight } };
    run (sets, channels, numSamples);
}
