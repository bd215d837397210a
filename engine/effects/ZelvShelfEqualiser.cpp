#include "engine/effects/ZelvShelfEqualiser.h"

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
            alignas (Register::SIMDRegisterSize) float l[ZelvBiquadLanes::lanesPerRegister], r[ZelvBiquadLanes::lanesPerRegister];
            y[0].copyToRawArray (l);
            y[1].copyToRawArray (r);
            left[i] = (l[0] + l[1] + l[2]) / 3.0f;
            right[i] = (r[0] + r[1] + r[2]) / 3.0f;
        });
}
