#include "engine/effects/ZelvSweptDelay.h"

#include <juce_core/juce_core.h>

#include <cmath>

ZelvSweptDelay::ZelvSweptDelay()
{
    setSampleRate (sampleRate);
}

void ZelvSweptDelay::setSampleRate (double rate)
{
    sampleRate = rate;
    // One second, and a piece more so that a whole piece always fits beside the swept delay.
    line.allocate ((int) (rate + 0.5) + maximumPiece);
    sweepTime = 0.0;
    clearRequested.store (false, std::memory_order_relaxed);
}

void ZelvSweptDelay::clearNow() noexcept
{
    line.clear();
    sweepTime = 0.0;
}

float ZelvSweptDelay::sweepAt (double cycles, Shape shape) noexcept
{
    const double phase = cycles - std::floor (cycles);

    if (shape == Shape::triangle)
    {
        const double e = phase * 2.0;
        return (float) (phase < 0.5 ? e : 2.0 - e);
    }

    return 1.0f - (std::cos (6.2831855f * (float) phase) + 1.0f) * 0.5f;
}

void ZelvSweptDelay::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (clearRequested.exchange (false, std::memory_order_acquire))
        clearNow();

    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (left + offset, right + offset, juce::jmin (maximumPiece, numSamples - offset), settings);
}

void ZelvSweptDelay::processPiece (float* left, float* right, int n, const Settings& s) noexcept
{
    line.write (left, right, n);

    const int length = line.getLength();
    const int position = line.getWritePosition();
    // The sweep never reaches further back than the line allows.
    const double depthSamples = juce::jlimit (0.0, (double) (length - maximumPiece - 2),
                                              (double) s.depthSeconds * sampleRate);

    // The sweep's cycles at the piece's first sample and their growth per sample.
    const double startCycles = sweepTime * (double) s.frequency;
    const double cyclesPerSample = (double) s.frequency / sampleRate;

    for (int i = 0; i < n; ++i)
    {
        const double cycles = startCycles + (double) i * cyclesPerSample;
        const double readPosition = (double) (position + length + i) - sweepAt (cycles, s.shape) * depthSamples;
        const int k = (int) std::floor (readPosition);
        const float w = (float) (readPosition - k);

        const float wetLeft = line.read (0, k, w) * s.wetGain;
        const float wetRight = line.read (1, k, w) * s.wetGain;
        left[i] = left[i] * s.dryGain + wetLeft;
        right[i] = right[i] * s.dryGain + wetRight;
        line.add (0, position + i, wetLeft * s.regeneration);
        line.add (1, position + i, wetRight * s.regeneration);
    }

    line.advance (n);

    sweepTime += (double) n / sampleRate;
    if (s.frequency > 0.0f)
        sweepTime = std::fmod (sweepTime, 1.0 / (double) s.frequency);
}
