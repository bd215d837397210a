#include "engine/effects/ZelvShelfEqualiser.h"

void ZelvShelfEqualiser::install (int band, double frequency, double q, float gain) noexcept
{
    const double rate = glides.getSampleRate();
    lanes.setHighShelf (band, rate, frequency, q, gain);
    lanes.setHighShelf (rightLanes + band, rate, frequency, q, gain);
}

void ZelvShelfEqualiser::setSettings (const Settings& settings) noexcept
{
    glides.setSettings (settings, [this] (int b, double f, double q, float g) { install (b, f, q, g); });
}

void ZelvShelfEqualiser::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    glides.advance (numSamples, [this] (int b, double f, double q, float g) { install (b, f, q, g); });

    // A decaying shelf may pass through denormal values within a block (its state is only
    // flushed at the end of one): they are flushed to zero whoever calls.
    const juce::ScopedNoDenormals noDenormals;

    lanes.process (
        numSamples,
        [left, right] (int i, ZelvBiquadLanes::Register* x)
        {
            x[0] = ZelvBiquadLanes::Register::expand (left[i]);
            x[1] = ZelvBiquadLanes::Register::expand (right[i]);
        },
        [left, right] (int i, const ZelvBiquadLanes::Register* y)
        {
            alignas (ZelvBiquadLanes::Register::SIMDRegisterSize) float l[ZelvBiquadLanes::lanesPerRegister],
                r[ZelvBiquadLanes::lanesPerRegister];
            y[0].copyToRawArray (l);
            y[1].copyToRawArray (r);
            left[i] = (l[0] + l[1] + l[2]) / 3.0f;
            right[i] = (r[0] + r[1] + r[2]) / 3.0f;
        });
}
