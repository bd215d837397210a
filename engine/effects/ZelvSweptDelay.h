#pragma once

#include "engine/effects/ZelvGlide.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <memory>

// The signal part of the flanger and the vibrato: a stereo line read through a delay that a
// slow sweep moves between 0 and the depth. The read signal, scaled by the wet gain, joins the
// signal scaled by the dry gain, and returns into the line scaled by the regeneration.
//
// The sweep's time is kept in double precision and wrapped at each period, so the sweep stays
// exact however long the effect runs. Its positions are worked out a chunk at a time, in loops
// the compiler runs in SIMD lanes; only the reads and the feedback into the line go sample by
// sample, since a short delay reads back what the feedback has just written. The line keeps
// left and right side by side (one frame of two floats per sample), so that a read takes both
// channels and both neighbours in one register. The raised cosine is a polynomial of our own,
// so the sweep is the same on every machine.
//
// Changes of depth, wet and dry gain glide over glideSeconds; held still they are used as given.
//
// setSampleRate reallocates (message thread, never while a block is processed); requestClear
// may come from any thread and is carried out by the next processed block.
class ZelvSweptDelay
{
public:
    enum class Shape
    {
        raisedCosine,  // 1 - (cos (2 pi f t) + 1) / 2: 0 at t = 0, the full depth half a period later
        triangle       // rises linearly from 0 to the full depth in half a period and falls back
    };

    struct Settings
    {
        float depthSeconds = 0.001f;
        float frequency = 0.1f;
        float regeneration = 0.0f;  // 0..1
        float wetGain = 1.0f;
        float dryGain = 0.0f;
        Shape shape = Shape::raisedCosine;
    };

    // Blocks are processed in pieces of at most this many samples.
    static constexpr int maximumPiece = 4096;
    static constexpr double glideSeconds = 0.02;

    ZelvSweptDelay();

    void setSampleRate (double rate);

    void requestClear() { clearRequested.store (true, std::memory_order_release); }

    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    // cos (2 pi phase) for a phase in [0, 1), within a few float steps of the exact value.
    static float cosineOfCycle (float phase) noexcept
    {
        // cos (2 pi p) = -cos (2 pi r) with r = |p - 1/2| in [0, 1/2]; past a quarter the cosine is
        // mirrored, so the polynomial only sees 0 .. pi/2. Written without branches, so that the
        // compiler runs it in SIMD lanes.
        const float r = std::abs (phase - 0.5f);
        const float sign = r > 0.25f ? 1.0f : -1.0f;
        const float x = 6.2831855f * std::min (r, 0.5f - r);
        const float z = x * x;
        float c = cosineSeries[0];
        for (size_t k = 1; k < std::size (cosineSeries); ++k)
            c = c * z + cosineSeries[k];
        return c * sign;
    }

    // Taylor's series of the cosine to the 14th power, in x squared, highest power first: far
    // finer than a float on 0 .. pi/2. (The wide forms run the same steps in their lanes.)
    static constexpr float cosineSeries[] { -1.0f / 87178291200.0f, 1.0f / 479001600.0f, -1.0f / 3628800.0f, 1.0f / 40320.0f,
                                            -1.0f / 720.0f, 1.0f / 24.0f, -0.5f, 1.0f };


private:
    static constexpr int chunk = 256;

    // What every sample of a chunk shares in the wide form: where its sweep starts, the frames it
    // reads from and feeds back into, and, while depth, wet and dry gain are held still, their
    // values (else they are in depths, wets and dries).
    struct Chunk
    {
        float firstPhase, step;
        int first;  // the frame of the chunk's first sample, plus a line length
        int back;   // the frame the chunk's first sample feeds back into
        int framesToWrite;  // the input frames the chunk writes into the line from back on
        bool held;
        float depthSamples, wetGain, dryGain;
        float regeneration;
        Shape shape;
        bool widest;  // the sweep in sixteen lanes (AVX-512)
    };


    // The sweep of one sample, 0 .. 1, from its phase in the cycle.
    static float triangleOf (float phase) noexcept
    {
        const float rising = phase * 2.0f;
        return std::min (rising, 2.0f - rising);  // rising until half the period, then falling
    }
    static float raisedCosineOf (float phase) noexcept { return 1.0f - (cosineOfCycle (phase) + 1.0f) * 0.5f; }

    // Where one sample reads, delay samples back from frame at (plus a line length): the nearer
    // frame and the one after it, and their weights with the wet gain in them.
    struct Tap
    {
        int read, nextRead;
        float nearer, further;
    };
    Tap tapOf (float delay, float gain, int at) const noexcept
    {
        const int whole = (int) delay;
        const float fraction = delay - (float) whole;
        const bool between = fraction > 0.0f;
        const float w = between ? 1.0f - fraction : 0.0f;
        int index = at - whole - (between ? 1 : 0);
        index = index >= length ? index - length : index;
        index = index >= length ? index - length : index;
        return { index, index + 1 >= length ? index + 1 - length : index + 1, (1.0f - w) * gain, w * gain };
    }

    void clearNow() noexcept;
    void writeFrames (const float* left, const float* right, int numSamples) noexcept;
    // Samples from .. to of left and right into the line from frame on, one after another.
    void writeFramesInTurn (const float* left, const float* right, int from, int to, int frame) noexcept;
    // Where a piece starts: the frame it is written to, the sweep's cycles at its first sample
    // and their growth per sample.
    struct PieceStart
    {
        int position;
        double startCycles, cyclesPerSample;
    };
    PieceStart startPiece (float frequency, int numSamples) noexcept;
    // After the piece: the line and the sweep moved on by it.
    void endPiece (float frequency, int numSamples) noexcept;
    void processPiece (float* left, float* right, int numSamples, const Settings& settings) noexcept;
    // The block in the wide form (AVX2) or the widest (AVX-512), piece by piece.
    void processWide (float* left, float* right, int numSamples, const Settings& settings) noexcept;
    void processWidest (float* left, float* right, int numSamples, const Settings& settings) noexcept;
    void wideBlock (float* left, float* right, int numSamples, const Settings& settings, bool widest) noexcept;
    Chunk chunkAt (int offset, int numSamples, int pieceLength, const PieceStart& piece, const Settings& settings) noexcept;
    void followSweepSteps (float frequency, int numSamples) noexcept;
    // The depth's target in samples, kept within the line.
    float heldDepthSamples() noexcept;
    void fillGains (int numSamples) noexcept;
    void sweepChunk (int offset, int numSamples, double startCycles, double cyclesPerSample, Shape shape) noexcept;
    void positionChunk (int offset, int numSamples, int position) noexcept;
    void readChunk (int offset, int numSamples, int position, float regeneration) noexcept;
    void mixChunk (float* left, float* right, int numSamples) noexcept;
    void wideChunk (float* left, float* right, int numSamples, const Chunk& c) noexcept;
    // The first wide samples of a chunk (a multiple of eight) in the wide form, for one shape and
    // with depth and gains held or gliding. Gives the frame the sample after them feeds back into.
    template <Shape shape, bool held>
    int wideEights (float* left, float* right, int wide, const Chunk& c) noexcept;
    void positionAt (int j, const Chunk& c) noexcept;
    void readInTurn (float* left, float* right, int from, int to, int back, const Chunk& c) noexcept;

    // The line: length frames of left and right, and the frame the next piece is written to.
    std::unique_ptr<float[]> frames;
    int length = 0;
    int writePosition = 0;
    double sampleRate = 44000.0;
    double sweepTime = 0.0;
    std::atomic<bool> clearRequested { false };

    ZelvGlide depth, wet, dry;

    // The sweep's growth per sample and its period at frequency, and the time a piece of
    // pieceLength samples takes: worked out again only when they change.
    struct SweepSteps
    {
        bool known = false;
        float frequency = 0.0f;
        int pieceLength = 0;
        double cyclesPerSample = 0.0, period = 0.0, pieceSeconds = 0.0;
    };
    SweepSteps sweepSteps;

    // The depth's target, and in samples within the line: worked out again only when it changes.
    struct HeldDepth
    {
        bool known = false;
        float seconds = 0.0f, samples = 0.0f;
    };
    HeldDepth depthInLine;

    // One chunk: the sweep (0 .. 1), the depth, the gains, the two frames each sample reads and
    // their weights with the wet gain in them (the nearer frame's for left and right, then the
    // further one's), the wet frames read.
    alignas (16) std::array<float, chunk> sweeps {}, depths {}, wets {}, dries {};
    alignas (16) std::array<int, chunk> reads {}, nextReads {};
    alignas (16) std::array<float, 4 * chunk> readWeights {};
    alignas (16) std::array<float, 2 * chunk> wetFrames {};
    // Whether depths, wets and dries hold heldValues over a whole chunk.
    bool heldInArrays = false;
    std::array<float, 3> heldValues {};
    // The wide form's delays of one chunk, and the weights of the two frames each sample reads,
    // the wet gain in them.
    alignas (32) std::array<float, chunk> delays {}, nearers {}, furthers {};
};
