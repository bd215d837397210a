#include "engine/effects/ZelvShelfEqualiser.h"

#include <emmintrin.h>

void ZelvShelfEqualiser::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    using Register = ZelvBiquadLanes::Register;
    row.process (
        numSamples,
        [left, right] (int i, Register* x)
        {
            x[0] = Register::expand (left[i]);
            x[1] = Register::expand (right[i]);
        },
        [left, right] (int i, const Register* y)
        {
            // Each channel's three bands added in band order, left in lane 0 and right in lane 1,
            // both divided in one step.
            const __m128 firstTwo = _mm_unpacklo_ps (y[0].value, y[1].value);  // l0 r0 l1 r1
            const __m128 third = _mm_unpackhi_ps (y[0].value, y[1].value);     // l2 r2 ..
            const __m128 sums = _mm_add_ps (_mm_add_ps (firstTwo, _mm_movehl_ps (firstTwo, firstTwo)), third);
            const __m128 means = _mm_div_ps (sums, _mm_set1_ps (3.0f));
            _mm_store_ss (left + i, means);
            _mm_store_ss (right + i, _mm_shuffle_ps (means, means, 1));
        });
}
