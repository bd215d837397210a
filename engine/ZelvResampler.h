#pragma once

#include "platform/ZelvRelaxed.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SampleNote;

// Changes the pitch of one note by resampling it: reads as many input samples from the note as
// its ratio (input samples per output sample) asks for and interpolates them to the requested
// count (four-point cubic interpolation; when reading faster than one input sample per output
// sample the input is low-passed at the output's Nyquist frequency first). A ratio of 2 plays the
// note an octave higher.
//
// Two channels. The render allocates nothing and takes no lock: the input buffer is sized by
// prepareToPlay and long requests are read in parts that fit it. The ratio may be set from any
// thread.
class ZelvResampler : public juce::AudioSource
{
public:
    explicit ZelvResampler (SampleNote& note); // the note is not owned

    void setResamplingRatio (double inputSamplesPerOutputSample);
    double getResamplingRatio() const noexcept { return ratio; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    // Forgets the samples read so far (the next output starts afresh from the note).
    void flush();
    // The same, done by the next render: safe from any thread.
    void requestFlush() noexcept { flushRequested.store (true); }

    int getBlockSize() const noexcept { return blockSize; }
    SampleNote& getNote() const noexcept { return note; }

private:
    struct LowPass
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    void renderPart (const juce::AudioSourceChannelInfo& info, int offset, int count, double localRatio, int channels);
    void designLowPass (double localRatio);

    static constexpr int numChannels = 2;
    static constexpr int history = 4; // samples kept ahead of and behind the read position

    SampleNote& note;
    ZelvRelaxed<double> ratio { 1.0 };
    double designedRatio = 0.0;
    int blockSize = 0;
    juce::AudioBuffer<float> input;
    int valid = 0;        // input samples held, from index 0
    double readPos = 1.0; // position of the next output in the input buffer, at least 1
    LowPass filters[numChannels];
    std::atomic<bool> flushRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvResampler)
};
