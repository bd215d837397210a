#include "engine/ZelvResampler.h"

#include "engine/SampleNote.h"

#include <cmath>
#include <cstring>

namespace
{
// Ratios beyond these would be six octaves away from the recording: held there.
constexpr double lowestRatio = 1.0 / 64.0;
constexpr double highestRatio = 64.0;

// Above this the input is low-passed before interpolating (as reading faster folds the top of
// the spectrum back down).
constexpr double filterAbove = 1.0001;

inline float cubic (float xm1, float x0, float x1, float x2, float f) noexcept
{
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * f + c2) * f + c1) * f + x0;
}
}

ZelvResampler::ZelvResampler (SampleNote& sourceNote) : note (sourceNote)
{
}

void ZelvResampler::setResamplingRatio (double inputSamplesPerOutputSample)
{
    jassert (inputSamplesPerOutputSample > 0.0);

    if (std::isfinite (inputSamplesPerOutputSample))
        ratio = juce::jlimit (lowestRatio, highestRatio, inputSamplesPerOutputSample);
}

void ZelvResampler::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    blockSize = juce::jmax (1, samplesPerBlockExpected);
    // Any request is read in parts that fit: twice a block (at least 256 samples) and room for
    // the highest ratio's step and the interpolation's neighbours.
    input.setSize (numChannels, 2 * juce::jmax (blockSize, 256) + 2 * (int) highestRatio + 4 * history);
    note.prepareToPlay (juce::roundToInt (blockSize * ratio.get()), sampleRate * ratio.get());
    designedRatio = 0.0;
    flush();
}

void ZelvResampler::releaseResources()
{
    input.setSize (numChannels, 0);
    valid = 0;
    note.releaseResources();
}

void ZelvResampler::flush()
{
    input.clear();
    // One silent sample stands before the first one read, so that the first output is the
    // note's first sample itself.
    valid = input.getNumSamples() > 0 ? 1 : 0;
    readPos = 1.0;

    for (auto& f : filters)
        f.x1 = f.x2 = f.y1 = f.y2 = 0.0;
}

void ZelvResampler::designLowPass (double localRatio)
{
    designedRatio = localRatio;

    // Second-order Butterworth at the output's Nyquist frequency, in input samples.
    const double proportionalRate = 0.5 / juce::jmax (1.0, localRatio);
    const double n = 1.0 / std::tan (juce::MathConstants<double>::pi * juce::jmax (0.001, proportionalRate));
    const double nSquared = n * n;
    const double c1 = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * n + nSquared);

    for (auto& f : filters)
    {
        f.b0 = c1;
        f.b1 = c1 * 2.0;
        f.b2 = c1;
        f.a1 = c1 * 2.0 * (1.0 - nSquared);
        f.a2 = c1 * (1.0 - juce::MathConstants<double>::sqrt2 * n + nSquared);
    }
}

void ZelvResampler::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.numSamples <= 0)
        return;

    // Not prepared: nothing to read into (and nothing may be allocated here).
    if (input.getNumSamples() == 0)
    {
        info.clearActiveBufferRegion();
        return;
    }

    if (flushRequested.exchange (false))
        flush();

    const double localRatio = ratio.get();

    if (localRatio > filterAbove && localRatio != designedRatio)
        designLowPass (localRatio);

    const bool firstOnly = SampleNote::firstChannelOnly.load (std::memory_order_relaxed);
    const int channels = juce::jmin (firstOnly ? 1 : numChannels, info.buffer->getNumChannels());
    const int capacity = input.getNumSamples();

    for (int done = 0; done < info.numSamples;)
    {
        // As many outputs as the input buffer can feed from where the read position stands.
        const int fits = (int) std::floor ((capacity - history - readPos) / localRatio);
        const int count = juce::jlimit (1, info.numSamples - done, fits);
        renderPart (info, done, count, localRatio, channels);
        done += count;
    }
}

void ZelvResampler::renderPart (const juce::AudioSourceChannelInfo& info, int offset, int count,
                                double localRatio, int channels)
{
    // Read what the outputs need: up to two samples past the position after the last output.
    const double endPos = readPos + count * localRatio;
    const int required = juce::jmin (input.getNumSamples(), (int) std::floor (endPos) + 3);

    if (required > valid)
    {
        const int fresh = required - valid;
        note.getNextAudioBlock (juce::AudioSourceChannelInfo (&input, valid, fresh));

        for (int ch = 0; ch < channels; ++ch)
        {
            auto& f = filters[ch];
            float* x = input.getWritePointer (ch, valid);

            if (localRatio > filterAbove)
            {
                for (int i = 0; i < fresh; ++i)
                {
                    const double in = x[i];
                    const double out = f.b0 * in + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
                    f.x2 = f.x1;
                    f.x1 = in;
                    f.y2 = f.y1;
                    f.y1 = out;
                    x[i] = (float) out;
                }
            }
            else
            {
                // Keep the filter's memory on the signal, so that switching it on does not click.
                f.x2 = f.y2 = fresh > 1 ? x[fresh - 2] : f.x1;
                f.x1 = f.y1 = x[fresh - 1];
            }
        }

        valid = required;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        float* out = info.buffer->getWritePointer (ch, info.startSample + offset);
        double t = readPos;

        for (int m = 0; m < count; ++m)
        {
            const int i = (int) t;
            const float frac = (float) (t - i);
            out[m] = cubic (in[i - 1], in[i], in[i + 1], in[i + 2], frac);
            t += localRatio;
        }
    }

    // Drop what no later output needs: keep one sample before the next read position.
    readPos = endPos;
    const int drop = juce::jlimit (0, valid, (int) std::floor (readPos) - 1);

    if (drop > 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* data = input.getWritePointer (ch);
            std::memmove (data, data + drop, sizeof (float) * (size_t) (valid - drop));
        }

        valid -= drop;
        readPos -= drop;
    }
}
