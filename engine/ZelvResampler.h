#pragma once

#include "platform/ZelvRelaxed.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class SampleNote;

// Changes the pitch of one note by resampling it: reads as many input samples from the note as
// its ratio (input samples per output sample) asks for and interpolates them to the requested
// count (four-point cubic interpolation; when reading faster than one input sample per output
// sample the input is low-passed at the output's Nyquist frequency first). A ratio of 2 plays the
// note an octave higher.
//
// A note is one channel played on two with different gains: the resampler reads and resamples
// that one channel (render) and leaves the gains to whoever mixes it; as a two-channel source
// (getNextAudioBlock) it puts the note's gains on its output, as the note itself does.
//
// The render allocates nothing and takes no lock: the input buffer is sized by prepareToPlay and
// long requests are read in parts that fit it. The ratio may be set from any thread.
class ZelvResampler : public juce::AudioSource
{
public:
    explicit ZelvResampler (SampleNote& note); // the note is not owned

    void setResamplingRatio (double inputSamplesPerOutputSample);
    double getResamplingRatio() const noexcept { return ratio; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    // n samples of the note's first channel, resampled, before the note's gains. Silence while
    // not prepared.
    void render (float* out, int n);
    // Moves on as render would over n outputs, without making them: the note is passed over
    // where no output will need it, and what stays held afterwards is what render leaves.
    void skip (int n);

    // Forgets the samples read so far (the next output starts afresh from the note).
    void flush();
    // The same, done by the next render: safe from any thread.
    void requestFlush() noexcept { flushRequested.store (true); }

    // True once the note has stopped sounding and everything still held (and the low-pass
    // filter's tail) is below -180 dB: every later output is silence until the note sounds again.
    bool isDrained() const noexcept;

    int getBlockSize() const noexcept { return blockSize; }
    SampleNote& getNote() const noexcept { return note; }

private:
    struct LowPass
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    // wide: the outputs are made by the AVX2 form (resampleWide), which gives the same samples.
    void renderPart (float* out, int count, double localRatio, bool wide);
    static void interpolate (const float* in, const int* index, const float* fraction, float* out, int length) noexcept;
    static void resampleWide (const float* in, double from, double localRatio, float* out, int length) noexcept;
    void readInput (int required, double localRatio, int keptFrom);
    void designLowPass (double localRatio);
    // Filters count samples in place, the filter's memory carried on.
    static void lowPass (LowPass& filter, float* x, int count) noexcept;
    void countQuiet (const float* x, int fresh, bool sounded) noexcept;

    static constexpr int history = 4; // samples kept ahead of and behind the read position
    static constexpr int chunk = 128;  // outputs whose positions are worked out at once

    SampleNote& note;
    ZelvRelaxed<double> ratio { 1.0 };
    double designedRatio = 0.0;
    int blockSize = 0;
    juce::HeapBlock<float> input;
    int capacity = 0;     // samples the input buffer holds
    int valid = 0;        // input samples held, from index 0
    double readPos = 1.0; // position of the next output in the input buffer, at least 1
    int quietRun = 0;     // the last held samples read from a silent note and below -180 dB
    LowPass filter;
    // A stretch of outputs on its way: input indices and fractions.
    std::array<int, chunk> chunkIndices {};
    std::array<float, chunk> chunkFractions {};
    std::atomic<bool> flushRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvResampler)
};
