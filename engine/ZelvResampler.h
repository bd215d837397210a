#pragma once

#include "platform/ZelvRelaxed.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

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
// A one-shot note that is never pitched (setFixedOneShot) always gives the same outputs from a
// fresh start: prepareSequence works them out once (for every instance of the process that plays
// the same data at the same ratio and block size), and every render of the note from a fresh
// start at that position then copies them (the note moved on as the reading would move it)
// rather than reading, filtering and interpolating it again. A ratio set while the note sounds
// from the copy applies from its next fresh start.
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
    // The same with the form chosen by the caller (wide where ZelvSimd::useAvx2 says so, and then
    // sixteen outputs a step where ZelvSimd::useAvx512 allows it: the same samples either way), for
    // a caller that renders many notes in one block.
    void render (float* out, int n, bool wide);
    // Moves on as render would over n outputs, without making them: the note is passed over
    // where no output will need it, and what stays held afterwards is what render leaves.
    void skip (int n);
    void skip (int n, bool wide) { render (nullptr, n, wide); }

    // Forgets the samples read so far (the next output starts afresh from the note).
    void flush();
    // The same, done by the next render: safe from any thread.
    void requestFlush() noexcept { flushRequested.store (true); }

    // True once the note has stopped sounding and everything still held (and the low-pass
    // filter's tail) is below -180 dB: every later output is silence until the note sounds again.
    bool isDrained() const noexcept;

    // Marks the note as a one-shot whose ratio stays as it is (message thread, before prepareSequence).
    void setFixedOneShot (bool shouldBeFixed) noexcept { fixedOneShot = shouldBeFixed; }
    // For a fixed one-shot: works out its outputs from a fresh start at the position a start
    // gives it, at the present ratio, in blocks of the prepared size (message thread, after
    // prepareToPlay and the ratio set; the render must not run meanwhile). Anything else holds
    // no outputs.
    void prepareSequence();
    // The outputs worked out by prepareSequence (empty when none are held).
    int getSequenceLength() const noexcept { return sequence != nullptr ? (int) sequence->outputs.size() : 0; }
    const float* getSequenceData() const noexcept { return sequence != nullptr ? sequence->outputs.data() : nullptr; }
    // True while the note sounds from the copy of its outputs.
    bool isCopyingSequence() const noexcept { return sequenceAt >= 0; }

    int getBlockSize() const noexcept { return blockSize; }
    SampleNote& getNote() const noexcept { return note; }

private:
    struct LowPass
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // (kept up to date by every render: first)
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        // Four outputs a step: output j of a step is the sum over its six inputs (the two before
        // the step and its four) times taps[input][j], then the two outputs before the step
        // times earlierGain[j] and laterGain[j].
        alignas (32) double taps[6][4] {};
        alignas (32) double earlierGain[4] {};
        alignas (32) double laterGain[4] {};
    };

    // The outputs of a fixed one-shot from a fresh start: what the render makes of the note read
    // from startPosition at the ratio until it has stopped and drained.
    // Shared by every resampler of the process that plays the same sample data the same way
    // (held while any of them holds it); never changed once made.
    struct Sequence
    {
        std::vector<float> outputs;
        double ratio = 1.0;
        int startPosition = 0;
        std::shared_ptr<const void> data;  // the sample data read (kept while the outputs are)
    };
    static std::shared_ptr<const Sequence> makeSequence (SampleNote& note, double localRatio, int blockSize,
                                                         double sampleRate);

    // Copies n outputs of the sequence (out may be null) and moves the note on as reading them would.
    void renderSequence (float* out, int n);
    // Which form makes the outputs: the plain one, or a wider one that gives the same samples
    // (resampleWide, eight outputs a step, or resampleWidest, sixteen), chosen once per render.
    enum class Form : unsigned char
    {
        plain,
        avx2,
        avx512
    };
    // filtered: the ratio is one the low-pass filter is on for.
    void renderPart (float* out, int count, double localRatio, bool filtered, Form form);
    static void interpolate (const float* in, const int* index, const float* fraction, float* out, int length) noexcept;
    static void resampleWide (const float* in, double from, double localRatio, float* out, int length) noexcept;
    static void resampleWidest (const float* in, double from, double localRatio, float* out, int length) noexcept;
    // Reads what the next outputs need (up to index required) and gives the samples they read
    // from: the input buffer, or the note's data itself where every one of them is plain data.
    const float* readInput (int required, bool filtered, int keptFrom, bool wide);
    void keepFilterOnSignal (const float* x, int count) noexcept;
    void designLowPass (double localRatio);
    // Filters count samples in place, the filter's memory carried on (lowPassWide: the AVX2
    // form, which gives the same samples).
    static void lowPass (LowPass& filter, float* x, int count) noexcept;
    static void lowPassWide (LowPass& filter, float* x, int count) noexcept;
    static void lowPassRest (LowPass& filter, float* x, int count) noexcept;
    void countQuiet (const float* x, int fresh, bool sounded) noexcept;

    static constexpr int history = 4; // samples kept ahead of and behind the read position
    static constexpr int chunk = 128;  // outputs whose positions are worked out at once
    static constexpr int windowSlack = 8; // samples allocated after the input buffer's capacity

    // What every render reads and writes comes first, up to the filter's memory: the first two
    // cache lines of the resampler (the filter's coefficients follow, for the ratios that use them).
    SampleNote& note;
    ZelvRelaxed<double> ratio { 1.0 };
    double designedRatio = 0.0;
    juce::HeapBlock<float> input;
    int capacity = 0;     // samples the input buffer holds
    int valid = 0;        // input samples held, from index 0
    double readPos = 1.0; // position of the next output in the input buffer, at least 1
    int quietRun = 0;     // the last held samples read from a silent note and below -180 dB
    // The last held samples that are the note's data as it is (read by plain copies, unfiltered):
    // how many, and where in the data the one after them lies.
    int plainHeld = 0;
    const float* plainHeldEnd = nullptr;
    std::atomic<bool> flushRequested { false };
    int sequenceAt = -1;       // the next output of the sequence, or -1 while the note is read
    juce::int64 sequenceRead = 0; // samples of the note read (or passed over) from the sequence's start
    std::shared_ptr<const Sequence> sequence;
    LowPass filter;
    int blockSize = 0;
    double preparedRate = 0.0;
    bool fixedOneShot = false;
    const void* sequenceDefinition = nullptr;  // the note's definition when the sequence was made
    // A stretch of outputs on its way: input indices and fractions.
    std::array<int, chunk> chunkIndices {};
    std::array<float, chunk> chunkFractions {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvResampler)
};
