#include "engine/effects/ZelvShelfEqualiser.h"

#include "engine/ZelvNoDenormals.h"

#include <emmintrin.h>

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
// The wide form: one equaliser's left bands in lanes 0 to 3 of its register, right in 4 to 7, as
// the two registers of the baseline form.
ZELV_AVX2_FUNCTION inline __m256 wideInput (const Channels& channels, int i) noexcept
{
    return _mm256_blend_ps (_mm256_broadcast_ss (channels.left + i), _mm256_broadcast_ss (channels.right + i), 0xf0);
}

ZELV_AVX2_FUNCTION void runWide (ZelvBiquadLanes* const (&sets)[1], const Channels (&channels)[1], int numSamples) noexcept
{
    const Channels c = channels[0];
    ZelvBiquadLanes::processWideTogether (
        sets, numSamples, [c] (int i, __m256* x) ZELV_AVX2_FUNCTION { x[0] = wideInput (c, i); },
        [c] (int i, const __m256* y) ZELV_AVX2_FUNCTION
        { storeMeans (c, i, _mm256_castps256_ps128 (y[0]), _mm256_extractf128_ps (y[0], 1)); });
}

// A pair: the sums and means of both in one register, as storeMeans makes them for each; the
// first's left mean in lane 0, the second's in lane 1, their right ones in lanes 4 and 5.
ZELV_AVX2_FUNCTION void runWide (ZelvBiquadLanes* const (&sets)[2], const Channels (&channels)[2], int numSamples) noexcept
{
    const Channels a = channels[0], b = channels[1];
    ZelvBiquadLanes::processWideTogether (
        sets, numSamples,
        [a, b] (int i, __m256* x) ZELV_AVX2_FUNCTION
        {
            x[0] = wideInput (a, i);
            x[1] = wideInput (b, i);
        },
        [a, b] (int i, const __m256* y) ZELV_AVX2_FUNCTION
        {
            const __m256 firstTwo = _mm256_unpacklo_ps (y[0], y[1]);  // al0 bl0 al1 bl1 | ar0 br0 ar1 br1
            const __m256 thirdBand = _mm256_unpackhi_ps (y[0], y[1]); // al2 bl2 .. | ar2 br2 ..
            const __m256 second = _mm256_permute_ps (firstTwo, _MM_SHUFFLE (3, 2, 3, 2));
            const __m256 means = _mm256_mul_ps (_mm256_add_ps (_mm256_add_ps (firstTwo, second), thirdBand), _mm256_set1_ps (third));
            const __m128 lefts = _mm256_castps256_ps128 (means), rights = _mm256_extractf128_ps (means, 1);
            _mm_store_ss (a.left + i, lefts);
            _mm_store_ss (b.left + i, _mm_movehdup_ps (lefts));
            _mm_store_ss (a.right + i, rights);
            _mm_store_ss (b.right + i, _mm_movehdup_ps (rights));
        });
}
#endif

template <size_t numSets>
void run (ZelvBiquadLanes* const (&sets)[numSets], const Channels (&channels)[numSets], int numSamples) noexcept
{
    // A decaying shelf may pass through denormal values within a block.
    const ZelvNoDenormals noDenormals;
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
