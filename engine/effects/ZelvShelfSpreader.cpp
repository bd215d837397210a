#include "engine/effects/ZelvShelfSpreader.h"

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

    using Register = ZelvBiquadLanes::Register;
    row.process (
        numSamples,
        [left, right] (int i, Register* x)
        {
            const auto sum = Register::expand (left[i] + right[i]);
            for (size_t r = 0; r < ZelvBiquadLanes::numRegisters; ++r)
                x[r] = sum;
        },
        [left, right] (int i, const Register* y)
        {
            auto total = y[0];
            for (size_t r = 1; r < ZelvBiquadLanes::numRegisters; ++r)
                total += y[r];
            const float d = total.sum();
            left[i] += d;
            right[i] -= d;
        });
}
