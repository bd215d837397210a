#include "engine/effects/ZelvShelfSpreader.h"

#include "engine/ZelvNoDenormals.h"

namespace
{
using Register = ZelvBiquadLanes::Register;

// The signed sum of the eight bands, moved from the right channel to the left at frame i: the
// baseline form's two registers added lane by lane, then their four lanes.
inline void spreadFrame (float* left, float* right, int i, Register firstHalf, Register secondHalf) noexcept
{
    const float d = (firstHalf + secondHalf).sum();
    left[i] += d;
    right[i] -= d;
}

#if ZELV_HAS_AVX2_FORM
// The wide form, four frames at a time (see ZelvBiquadLanes::processWideTogether): the inputs of
// frames i to i + 3 made with one sum of 128-bit loads, each frame's then spread over the
// register by one shuffle; the four frames' outputs transposed, so that their signed sums are
// made side by side in the order of spreadFrame's (the halves added lane by lane, then lanes 0
// and 2, 1 and 3, and the two results), and added to and taken from the channels with 128-bit
// loads and stores.
// Each of two frames' halves added: the first's sums in the low half, the second's in the high.
ZELV_AVX2_FUNCTION inline __m256 halvesAdded (__m256 first, __m256 second) noexcept
{
    return _mm256_add_ps (_mm256_permute2f128_ps (first, second, 0x20), _mm256_permute2f128_ps (first, second, 0x31));
}

ZELV_AVX2_FUNCTION inline void spreadFour (float* left, float* right, int i, __m256 lefts, __m256 rights, const __m256 (&y)[4]) noexcept
{
    const __m256 v01 = halvesAdded (y[0], y[1]), v23 = halvesAdded (y[2], y[3]);
    // Lanes 0 and 2 of each frame added, and 1 and 3: frames 0 and 2 in the low half, 1 and 3 in the high.
    const __m256 pairs = _mm256_add_ps (_mm256_unpackhi_ps (v01, v23), _mm256_unpacklo_ps (v01, v23));
    const __m256 sums = _mm256_add_ps (pairs, _mm256_permute_ps (pairs, _MM_SHUFFLE (1, 0, 3, 2)));
    const __m128 d = _mm_unpacklo_ps (_mm256_castps256_ps128 (sums), _mm256_extractf128_ps (sums, 1));  // frames 0 to 3
    _mm_storeu_ps (left + i, _mm_add_ps (_mm256_castps256_ps128 (lefts), d));
    _mm_storeu_ps (right + i, _mm_sub_ps (_mm256_castps256_ps128 (rights), d));
}

ZELV_AVX2_FUNCTION void runWide (ZelvBiquadLanes& lanes, float* left, float* right, int numSamples) noexcept
{
    ZelvBiquadLanes* const sets[] { &lanes };
    ZelvBiquadLanes::processWideTogether (
        sets, numSamples,
        [left, right] (int i, const auto& step) ZELV_AVX2_FUNCTION
        {
            const __m256 lefts = _mm256_broadcast_ps ((const __m128*) (left + i));
            const __m256 rights = _mm256_broadcast_ps ((const __m128*) (right + i));
            const __m256 inputs = _mm256_add_ps (lefts, rights);
            __m256 outputs[4];
            ZelvBiquadLanes::forEachOfFour (
                [&] (auto j) ZELV_AVX2_FUNCTION
                {
                    constexpr int k = decltype (j)::value;  // (a constant even where nothing is optimised)
                    const __m256 x[] { _mm256_permute_ps (inputs, _MM_SHUFFLE (k, k, k, k)) };
                    __m256 y[1];
                    step (x, y);
                    outputs[j] = y[0];
                });
            spreadFour (left, right, i, lefts, rights, outputs);
        },
        [left, right] (int i, const auto& step) ZELV_AVX2_FUNCTION
        {
            const __m256 x[] { _mm256_set1_ps (left[i] + right[i]) };
            __m256 y[1];
            step (x, y);
            spreadFrame (left, right, i, Register { _mm256_castps256_ps128 (y[0]) }, Register { _mm256_extractf128_ps (y[0], 1) });
        });
}
#endif
}

std::array<ZelvShelfSpreader::Row::Place, (size_t) ZelvShelfSpreader::numBands> ZelvShelfSpreader::places()
{
    std::array<Row::Place, (size_t) numBands> p;
    for (int band = 0; band < numBands; ++band)
        p[(size_t) band] = { band, -1, band % 2 == 0 ? 1.0f : -1.0f };
    return p;
}

void ZelvShelfSpreader::prepare (double sampleRate) noexcept
{
    row.prepare (sampleRate);
    prepared = true;
}

void ZelvShelfSpreader::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || ! prepared)
        return;

    auto& lanes = row.lanesForBlock (numSamples);
    // A decaying shelf may pass through denormal values within a block.
    const ZelvNoDenormals noDenormals;
#if ZELV_HAS_AVX2_FORM
    if (ZelvSimd::useAvx2())
    {
        runWide (lanes, left, right, numSamples);
        return;
    }
#endif
    static_assert (ZelvBiquadLanes::numRegisters == 2);
    lanes.process (
        numSamples, [left, right] (int i, Register* x) { x[0] = x[1] = Register::expand (left[i] + right[i]); },
        [left, right] (int i, const Register* y) { spreadFrame (left, right, i, y[0], y[1]); });
}
