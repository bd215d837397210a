/*
 * Turns JUCE's shelf coefficients into the form the lanes' loops use, and copies or clears lanes;
 * coefficients and states are changed separately, so setting or copying a lane leaves its state
 * running.
 */
#include "engine/effects/ZelvBiquadLanes.h"

void ZelvBiquadLanes::setHighShelf (int lane, double sampleRate, double frequency, double q, float gainFactor,
                                    float sign) noexcept
{
    jassert (lane >= 0 && lane < numLanes);
    const auto shelf = juce::IIRCoefficients::makeHighShelf (sampleRate, usableFrequency (frequency, sampleRate), q,
                                                             gainFactor);
    const auto l = (size_t) lane;
    const auto* c = shelf.coefficients;
    b0[l] = c[0] * sign;
    a1[l] = c[3];
    a2[l] = c[4];
    // Worked out in double because the two terms can nearly cancel. The sign goes on b0, m1 and m2
    // only: negating a1 or a2 would change the recursion itself.
    m1[l] = (float) ((double) c[1] - (double) c[3] * (double) c[0]) * sign;
    m2[l] = (float) ((double) c[2] - (double) c[4] * (double) c[0]) * sign;
}

void ZelvBiquadLanes::copyLane (int from, int to) noexcept
{
    jassert (from >= 0 && from < numLanes && to >= 0 && to < numLanes);
    const auto f = (size_t) from, t = (size_t) to;
    b0[t] = b0[f];
    m1[t] = m1[f];
    m2[t] = m2[f];
    a1[t] = a1[f];
    a2[t] = a2[f];
}

double ZelvBiquadLanes::usableFrequency (double frequency, double sampleRate)
{
    // At 48000 Hz, 30000 becomes 23760, while exactly 24000 is kept.
    return frequency > sampleRate / 2.0 ? 0.99 * (sampleRate / 2.0) : frequency;
}

void ZelvBiquadLanes::reset() noexcept
{
    std::fill (std::begin (state1), std::end (state1), 0.0f);
    std::fill (std::begin (state2), std::end (state2), 0.0f);
}
