#include "engine/effects/ZelvEchoLine.h"

#include <juce_core/juce_core.h>

#include <cmath>

ZelvEchoLine::ZelvEchoLine()
{
    setSampleRate (sampleRate);
}

void ZelvEchoLine::setSampleRate (double rate)
{
    sampleRate = rate;
    // A piece beyond the five seconds, so that the longest delay still reads samples written
    // before the piece being processed.
    line.allocate ((int) (rate * maximumSeconds + 0.5) + maximumPiece);
    maximumDelay = line.getLength() - maximumPiece;
    clearRequested.store (false, std::memory_order_relaxed);
    setDelaySeconds (seconds.load (std::memory_order_relaxed));
}

int ZelvEchoLine::getMaximumDelaySamples() const
{
    return maximumDelay;
}

void ZelvEchoLine::setDelaySeconds (double s)
{
    seconds.store (s, std::memory_order_relaxed);
    const double samples = sampleRate * s;
    const double whole = std::floor (samples);
    const int maximum = getMaximumDelaySamples();

    if (! (whole < (double) maximum))  // also catches a non-finite time
    {
        delay.store (maximum, std::memory_order_relaxed);
        fraction.store (0.0f, std::memory_order_relaxed);
        return;
    }

    delay.store (juce::jmax (0, (int) whole), std::memory_order_relaxed);
    // The weight stays below s / rate, so the echo falls on a whole sample.
    fraction.store (juce::jmax (0.0f, (float) ((samples - whole) / sampleRate * s)), std::memory_order_relaxed);
}

void ZelvEchoLine::process (float* left, float* right, int numSamples, float mixPercent, bool feedback) noexcept
{
    if (clearRequested.exchange (false, std::memory_order_acquire))
        line.clear();

    const float mix = mixPercent / 100.0f;
    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (left + offset, right + offset, juce::jmin (maximumPiece, numSamples - offset), mix, feedback);
}

void ZelvEchoLine::processPiece (float* left, float* right, int n, float mix, bool feedback) noexcept
{
    line.write (left, right, n);

    const int length = line.getLength();
    const int position = line.getWritePosition();
    const int read = position + length - delay.load (std::memory_order_relaxed);
    const float weight = fraction.load (std::memory_order_relaxed);
    float* channels[2] = { left, right };

    for (int c = 0; c < 2; ++c)
    {
        float* samples = channels[c];
        for (int i = 0; i < n; ++i)
        {
            const float echo = line.read (c, read + i, weight) * mix;
            samples[i] += echo;
            if (feedback)
                line.add (c, position + i, echo);
        }
    }

    line.advance (n);
}
