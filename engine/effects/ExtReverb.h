#pragma once

#include "engine/effects/ZelvGlide.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>

// A stereo Schroeder-Moorer reverb: per channel eight parallel damped comb filters feeding four
// allpass filters in series. Every line lives inside the object (about 100 KB, with the scratch
// of one piece), so processing and construction allocate nothing beyond the object itself.
//
// Blocks are processed in pieces shorter than every line, so that within a piece each line only
// gives out what was written before it. Each line carries a piece of slack past its end: a piece
// that would wrap round the end runs on into the slack, which stands in for the line's start
// (copied there before the piece and back after it), so every piece runs through every line in
// one straight stretch. The combs then run four at a time side by side in SIMD lanes, four
// samples of each read and written in place and turned sample by sample in the registers (their
// only running value is the damping filter's store); the four allpasses of a channel run in
// series over the whole piece in one loop the compiler vectorises. Where the processor runs AVX2
// (ZelvSimd, asked once per block) the combs go eight to a register (a left comb and the right
// one of the same rank share each register, so one sum in comb order serves both channels), and
// the allpasses and the steady mix eight samples at a time: the same arithmetic lane by lane,
// so both forms give the same samples bit for bit. The arithmetic is the per-sample model's, in
// its order; where SSE is not at hand the combs go one sample at a time. Blocks run with
// denormals flushed to zero (set here unless the caller already has), so no line ever holds one.
//
// Changes of wet and dry glide over gainRampSamples instead of stepping. A reverb whose input
// has stayed below -120 dB for as long as its tail takes to fall by 120 dB, and whose tail is
// below -120 dB too, clears its lines and rests: it then only passes the dry signal, until
// input returns.
//
// The settings are written on any thread and read once per block by the audio thread.
class ExtReverb
{
public:
    static constexpr int numCombs = 8;
    static constexpr int numAllpasses = 4;
    static constexpr int stereoSpread = 23;
    static constexpr std::array<int, numCombs> combLengths { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr std::array<int, numAllpasses> allpassLengths { 556, 441, 341, 225 };
    // Shorter than every line (the shortest allpass has 225 samples).
    static constexpr int maximumPiece = 128;
    static_assert (maximumPiece <= allpassLengths[numAllpasses - 1]);
    // Every line, each with maximumPiece samples of slack.
    static constexpr int storageSize = 25450 + 2 * (numCombs + numAllpasses) * maximumPiece;
    static constexpr int gainRampSamples = 512;
    // Input and tail below this (-120 dB) count as silence.
    static constexpr float silenceLevel = 1.0e-6f;

    ExtReverb();

    // Each setter also recomputes the derived gains (update).
    void setRoomSize (float value);  // comb feedback: value × 0.28 + 0.7
    void setDamp (float value);      // damping: value × 0.4
    void setWet (float value);
    void setDry (float value);
    void setWidth (float value);
    void setMode (float value);      // 0.5 or more freezes the tail

    float getDamp() const { return damp.load (std::memory_order_relaxed); }
    float getWet() const { return wet.load (std::memory_order_relaxed); }
    float getDry() const { return dry.load (std::memory_order_relaxed); }
    float getWidth() const { return width.load (std::memory_order_relaxed); }
    float getWetGain1() const { return wetGain1.load (std::memory_order_relaxed); }
    float getWetGain2() const { return wetGain2.load (std::memory_order_relaxed); }
    float getCombFeedback() const { return effectiveFeedback.load (std::memory_order_relaxed); }

    // Reverberates numSamples of the two inputs into the two outputs (which may be the inputs).
    void processReplace (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                         int numSamples) noexcept;

    // Reverberates two pairs of channels in place, each as processReplace would, in one block of
    // the same length for both. Where both run (neither rests) in the AVX-512 form, the two
    // models' combs go through one loop, a step of each in turn: each step is bound by the
    // latency of its damping filter, and the other model's step fills the wait.
    static void processPair (ExtReverb& first, float* firstLeft, float* firstRight, ExtReverb& second,
                             float* secondLeft, float* secondRight, int numSamples) noexcept;

    // Clears every line, unless the model is frozen.
    void mute() noexcept;

    // True while the reverb rests (audio thread).
    bool isResting() const noexcept { return resting; }

    // Samples of silent input after which a tail with this comb feedback has fallen by 120 dB;
    // -1 when it never does (a frozen model).
    static int decaySamples (float feedback) noexcept;

    static constexpr int numLanes = 2 * numCombs;  // the left combs, then the right ones

    // What the combs' loop works on (the implementation's): the lines' stretches, the damping
    // filters' stores, the input and the sums of a piece, and the gains.
    struct CombRun;

private:

    // Every line of the model side by side (the left combs, the right ones, the left allpasses,
    // the right ones), so that the bookkeeping of a piece runs over all of them at once. A line's
    // next piece starts at its stretch, room samples before the line's end; a piece that would
    // wrap round the end runs on into the slack instead: the line's start is copied there before
    // the piece and back after it.
    static constexpr int numLines = numLanes + 2 * numAllpasses;
    static constexpr int firstAllpassLeft = numLanes, firstAllpassRight = numLanes + numAllpasses;
    static_assert (numLines % 4 == 0 && numLines <= 32);

    struct Lines
    {
        alignas (16) std::array<float*, numLines> stretch {};
        alignas (16) std::array<int, numLines> room {};  // 1 .. length
        alignas (16) std::array<int, numLines> length {};
        std::array<float*, numLines> data {};

        // Bit l set for each line l that a piece of n samples wraps in (its room is less than n),
        // and for each whose end the piece reaches (its room is at most n).
        struct Ends
        {
            unsigned wrapping, reached;
        };
        Ends endsWithin (int n) const noexcept;
        // Before a piece of n samples: the starts of the lines it wraps in copied into the slack.
        Ends open (int n) noexcept;
        // After it: the slack copied back, every stretch moved on by n.
        void close (int n, Ends ends) noexcept;
        void rewind() noexcept;
    };

    // Which of the kernels' forms run (ZelvSimd, asked once per block): the AVX-512 forms where
    // a kernel has one and the AVX2 ones elsewhere, the AVX2 forms, or the plain ones.
    enum class Form
    {
        plain,
        avx2,
        avx512
    };

    struct Gains
    {
        float inputGain, feedback, damp1, damp2;
    };

    void store (std::atomic<float>& setting, float value);
    void update();
    bool isFrozen() const { return mode.load (std::memory_order_relaxed) >= 0.5f; }
    void clearLines() noexcept;

    CombRun combRun (const Gains& gains) noexcept;
    // Every setting read once for the block: the gains, and the glides told their targets.
    Gains startBlock() noexcept;
    static Form currentForm() noexcept;
    // Follows the block's silence (a block of one piece sums its input for the combs on the
    // way); true while the reverb rests.
    bool restsFor (const float* inLeft, const float* inRight, int numSamples, const Gains& gains, Form form) noexcept;
    // The block after restsFor: only the dry signal while resting, else the block in pieces.
    void processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
                       const Gains& gains, Form form, bool rests) noexcept;
    // Counts quiet input and tail; true while the reverb rests. loudInput: any input sample at
    // least silenceLevel.
    bool followSilence (bool loudInput, int numSamples, float feedback) noexcept;
    // summed: the combs' input of the piece is already in input.
    void processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
                       const Gains& gains, Form form, bool summed) noexcept;
    // A piece's steps round its combs: the input summed (unless summed) and the lines opened;
    // then the allpasses, the lines closed, the tail followed and the mix.
    Lines::Ends openPiece (const float* inLeft, const float* inRight, int numSamples, const Gains& gains,
                           bool summed) noexcept;
    void finishPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
                      Form form, Lines::Ends ends) noexcept;
    void runCombs (int numSamples, const Gains& gains, Form form) noexcept;
    // The combs' samples from begin on, past the AVX-512 form's whole steps.
    void finishCombs (int begin, int numSamples, const Gains& gains, Form form) noexcept;
   #if JUCE_USE_SSE_INTRINSICS
    // Whole steps of four samples of every comb, in SSE registers.
    int runCombSteps (int numSamples, const Gains& gains) noexcept;
    void runCombGroups (float* const* stretches, float* stores, float* sums, int steps, const Gains& gains) noexcept;
   #endif
    // Both channels' allpasses over their sums; true when any sample of the tail is at least silenceLevel.
    bool runAllpasses (int numSamples, Form form) noexcept;
    void mix (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
              Form form) noexcept;
    void mixDryOnly (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;
    bool gainsAreGliding() const noexcept;

    std::atomic<float> inputGain { 0.0f }, roomSize { 0.0f }, effectiveFeedback { 0.0f }, damp { 0.0f },
        effectiveDamp { 0.0f }, wet { 0.0f }, wetGain1 { 0.0f }, wetGain2 { 0.0f }, dry { 0.0f },
        width { 0.0f }, mode { 0.0f };

    // Audio thread only from here on.
    Lines lines;
    alignas (16) std::array<float, numLanes> combStores {};
    std::array<float, numAllpasses> allpassFeedback;

    ZelvGlide glidingWet1, glidingWet2, glidingDry;

    int quietSamples = 0, quietTailSamples = 0;
    bool resting = false;

    // One piece: the combs' input and the two sums.
    alignas (16) std::array<float, maximumPiece> input {}, sumLeft {}, sumRight {};

    std::array<float, storageSize> storage {};
};
