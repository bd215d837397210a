#include "engine/effects/ZelvShelfSpreader.h"

void ZelvShelfSpreader::prepare (double sampleRate) noexcept
{
    glides.prepare (sampleRate);
    prepared = true;
}

void ZelvShelfSpreader::install (int band, double frequency, double q, float gain) noexcept
{
    lanes.setHighShelf (band, glides.getSampleRate(), frequency, q, gain, band % 2 == 0 ? 1.0f : -1.0f);
}

void ZelvShelfSpreader::setSettings (const Settings& settings) noexcept
{
    glides.setSettings (settings, [this] (int b, double f, double q, float g) { install (b, f, q, g); });
}

void ZelvShelfSpreader::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || ! prepared)
        return;

    glides.advance (numSamples, [this] (int b, double f, double q, float g) { install (b, f, q, g); });

    // A decaying shelf may pass through denormal values within a block (its state is only
    // flushed at the end of one): they are flushed to zero whoever calls.
    const juce::ScopedNoDenormals noDenormals;

    lanes.process (
        numSamples,
        [left, right] (int i, ZelvBiquadLanes::Register* x)
        {
            const auto sum = ZelvBiquadLanes::Register::expand (left[i] + right[i]);
            for (size_t r = 0; r < ZelvBiquadLanes::numRegisters; ++r)
                x[r] = sum;
        },
        [left, right] (int i, const ZelvBiquadLanes::Register* y)
        {
            auto total = y[0];
            for (size_t r = 1; r < ZelvBiquadLanes::numRegisters; ++r)
                total += y[r];
            const float d = total.sum();
            left[i] += d;
            right[i] -= d;
        });
}
