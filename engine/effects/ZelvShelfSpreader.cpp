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
ZELV_AVX2_FUNCTION void runWide (ZelvBiquadLanes& lanes, float* left, float* right, int numSamples) noexcept
{
    lanes.processWide (
        numSamples, [left, right] (int i, __m256& x) ZELV_AVX2_FUNCTION { x = _mm256_set1_ps (left[i] + right[i]); },
        [left, right] (int i, __m256 y) ZELV_AVX2_FUNCTION
        { spreadFrame (left, right, i, Register { _mm256_castps256_ps128 (y) }, Register { _mm256_extractf128_ps (y, 1) }); });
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
