/*
 * Sets the shelf coefficients, one set shared by a band's left and right filters, and sizes the
 * buffers the bands filter into.
 */
#include "engine/effects/ZelvShelfBank.h"

ZelvShelfBank::ZelvShelfBank (int bands)
    : numBands (bands),
      leftFilters (std::make_unique<ZelvBiquad[]> ((size_t) bands)),
      rightFilters (std::make_unique<ZelvBiquad[]> ((size_t) bands))
{
}

void ZelvShelfBank::setShelf (int band, double sampleRate, double frequency, double q, float gainFactor)
{
    jassert (band >= 0 && band < numBands);
    const auto coefficients = juce::IIRCoefficients::makeHighShelf (sampleRate, usableFrequency (frequency, sampleRate),
                                                                    q, gainFactor);
    leftFilters[(size_t) band].setCoefficients (coefficients);
    rightFilters[(size_t) band].setCoefficients (coefficients);
}

void ZelvShelfBank::allocate (int newCapacity)
{
    buffers.reset();
    capacity = juce::jmax (0, newCapacity);
    // All left bands come first, then all right ones: 4 bands of 512 samples take 4096 floats.
    if (capacity > 0)
        buffers = std::make_unique<float[]> ((size_t) capacity * (size_t) numBands * 2);
}

double ZelvShelfBank::usableFrequency (double frequency, double sampleRate)
{
    // At 44100 Hz, 23000 becomes 21829.5, while exactly 22050 passes unchanged.
    return frequency > sampleRate / 2.0 ? 0.99 * (sampleRate / 2.0) : frequency;
}
