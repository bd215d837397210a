#include "engine/effects/ZelvSweptDelay.h"

#include <algorithm>
#include <cmath>

namespace
{
// Values too small to be heard are not fed back, so that a decaying loop ends in exact silence
// instead of running on denormals.
inline void addAudible (float* line, int index, float value) noexcept
{
    if (value > 1.0e-15f || value < -1.0e-15f)
        line[index] += value;
}
}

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
    for (auto* glide : { &depth, &wet, &dry })
        glide->reset (rate, glideSeconds);
}

void ZelvSweptDelay::clearNow() noexcept
{
    line.clear();
    sweepTime = 0.0;
}

void ZelvSweptDelay::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (clearRequested.exchange (false, std::memory_order_acquire))
        clearNow();

    depth.follow (settings.depthSeconds);
    wet.follow (settings.wetGain);
    dry.follow (settings.dryGain);

    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (left + offset, right + offset, juce::jmin (maximumPiece, numSamples - offset), settings);
}

void ZelvSweptDelay::processPiece (float* left, float* right, int n, const Settings& s) noexcept
{
    line.write (left, right, n);

    const int length = line.getLength();
    const int position = line.getWritePosition();

    // The sweep's cycles at the piece's first sample and their growth per sample.
    const double startCycles = sweepTime * (double) s.frequency;
    const double cyclesPerSample = (double) s.frequency / sampleRate;

    for (int offset = 0; offset < n; offset += chunk)
    {
        const int m = juce::jmin (chunk, n - offset);
        sweepChunk (offset, m, startCycles, cyclesPerSample, s.shape);

        depth.fill (depths.data(), m);
        wet.fill (wets.data(), m);
        dry.fill (dries.data(), m);

        positionChunk (offset, m, position, length);
        readChunk (left + offset, right + offset, offset, m, position, length, s.regeneration);
    }

    line.advance (n);

    sweepTime += (double) n / sampleRate;
    if (s.frequency > 0.0f)
        sweepTime = std::fmod (sweepTime, 1.0 / (double) s.frequency);
}

void ZelvSweptDelay::sweepChunk (int offset, int m, double startCycles, double cyclesPerSample, Shape shape) noexcept
{
    float* __restrict e = sweeps.data();

    if (shape == Shape::triangle)
    {
        for (int j = 0; j < m; ++j)
        {
            const double cycles = startCycles + (double) (offset + j) * cyclesPerSample;
            const double phase = cycles - (double) (int) cycles;  // the cycles are never negative
            const double rising = phase * 2.0;
            e[j] = (float) std::min (rising, 2.0 - rising);  // rising until half the period, then falling
        }
        return;
    }

    for (int j = 0; j < m; ++j)
    {
        const double cycles = startCycles + (double) (offset + j) * cyclesPerSample;
        e[j] = (float) (cycles - (double) (int) cycles);
    }
    for (int j = 0; j < m; ++j)
        e[j] = 1.0f - (cosineOfCycle (e[j]) + 1.0f) * 0.5f;
}

void ZelvSweptDelay::positionChunk (int offset, int m, int position, int length) noexcept
{
    // The sweep never reaches further back than the line allows.
    const double deepest = (double) (length - maximumPiece - 2);
    const float* __restrict e = sweeps.data();
    const float* __restrict d = depths.data();
    float* __restrict w = weights.data();
    int* __restrict k = reads.data();

    for (int j = 0; j < m; ++j)
    {
        const double depthSamples = juce::jlimit (0.0, deepest, (double) d[j] * sampleRate);
        const double readPosition = (double) (position + length + offset + j) - (double) e[j] * depthSamples;
        int index = (int) readPosition;  // never negative: at least a line length minus the depth
        w[j] = (float) (readPosition - (double) index);
        index = index >= length ? index - length : index;
        k[j] = index >= length ? index - length : index;
    }
}

void ZelvSweptDelay::readChunk (float* left, float* right, int offset, int m, int position, int length,
                                float regeneration) noexcept
{
    float* const lineLeft = line.channel (0);
    float* const lineRight = line.channel (1);

    for (int j = 0; j < m; ++j)
    {
        const int a = reads[(size_t) j];
        const int b = a + 1 < length ? a + 1 : 0;
        const float w = weights[(size_t) j];
        const float wetLeft = ((1.0f - w) * lineLeft[a] + w * lineLeft[b]) * wets[(size_t) j];
        const float wetRight = ((1.0f - w) * lineRight[a] + w * lineRight[b]) * wets[(size_t) j];
        left[j] = left[j] * dries[(size_t) j] + wetLeft;
        right[j] = right[j] * dries[(size_t) j] + wetRight;

        int at = position + offset + j;
        at = at >= length ? at - length : at;
        addAudible (lineLeft, at, wetLeft * regeneration);
        addAudible (lineRight, at, wetRight * regeneration);
    }
}
