/*
 * Checks a delay line whose delay is swept by a triangle or a raised cosine, as used for vibrato
 * (delayed signal alone) and flanger (delayed plus direct signal). Settings go in with each
 * process call, while the line keeps the stored audio, the sweep's phase and the gliding depth and
 * gains between calls. The tests measure the delay with impulses and the pitch with sines, then
 * compare the output with a per-sample reference and the wide form with the baseline.
 */
#include "engine/effects/ZelvSweptDelay.h"
#include "platform/ZelvSimd.h"

#include "BothForms.h"
#include "EffectTestSignals.h"
#include "ReferenceEffects.h"

#include <gtest/gtest.h>


using namespace zelvtest;

namespace
{
using Shape = ZelvSweptDelay::Shape;

StereoProcess processOf (ZelvSweptDelay& d, const ZelvSweptDelay::Settings& s)
{
    // Holds the line by reference, so the line must outlive the function; the settings are copied
    // and stay fixed for the whole run.
    return [&d, s] (float* l, float* r, int n) { d.process (l, r, n, s); };
}

ZelvSweptDelay::Settings vibratoSettings (float depthSeconds, float frequency, Shape shape)
{
    ZelvSweptDelay::Settings s;
    s.depthSeconds = depthSeconds;
    s.frequency = frequency;
    s.shape = shape;
    // Wet alone, so the output is the delayed signal and its delay and pitch can be measured
    // directly.
    s.wetGain = 1.0f;
    s.dryGain = 0.0f;
    return s;
}

ZelvSweptDelay::Settings flangerSettings (float frequency, float regeneration, float wetGain)
{
    auto s = vibratoSettings (0.003f, frequency, Shape::raisedCosine);
    s.regeneration = regeneration;
    s.wetGain = wetGain;
    s.dryGain = 1.0f;
    return s;
}

// Runs an impulse through the line at sample `at` of a silent run and returns the delay, in
// samples, of the output's centre of mass.
double measuredDelayAt (ZelvSweptDelay& line, const ZelvSweptDelay::Settings& settings, size_t at)
{
    // The 2000 samples after the impulse leave ample room for the longest delay used here, 0.003 s
    // or 132.3 samples at 44.1 kHz.
    Stereo s (at + 2000);
    s.left[at] = 1.0f;
    runBlocks (processOf (line, settings), s, 512);
    // A delay between two samples spreads the impulse over neighbours; the centre of mass recovers
    // the fraction.
    return centreOf (s.left.data() + at, s.size() - at);
}
}

TEST (ZelvSweptDelay, NoWetGainLeavesTheSignalUnchanged)
{
    ZelvSweptDelay flanger;
    flanger.setSampleRate (44100.0);
    // Regeneration is at 1, so the line keeps recirculating sound, none of which may reach the
    // output while the wet gain is 0.
    const auto s = flangerSettings (0.1f, 1.0f, 0.0f);
    auto signal = stereoNoise (10000, 0.5f, 31);
    const auto in = signal;
    runBlocks (processOf (flanger, s), signal, 512);
    EXPECT_TRUE (bitIdentical (signal.left, in.left));
    EXPECT_TRUE (bitIdentical (signal.right, in.right));
}

TEST (ZelvSweptDelay, TriangleDelayRisesToTheDepthInHalfAPeriodAndFallsBack)
{
    const double rate = 44100.0;
    struct Case { double seconds, expectedFraction; };
    // At 1 Hz the rise takes 0.5 s, so 0.1 s gives 0.1 / 0.5 = 0.2 of the depth. At 0.75 s the
    // sweep is halfway down again, back at 0.5.
    for (const auto& c : { Case { 0.1, 0.2 }, Case { 0.25, 0.5 }, Case { 0.45, 0.9 }, Case { 0.75, 0.5 } })
    {
        ZelvSweptDelay vibrato;
        vibrato.setSampleRate (rate);
        const auto settings = vibratoSettings (0.003f, 1.0f, Shape::triangle);
        const double measured = measuredDelayAt (vibrato, settings, (size_t) (c.seconds * rate));
        EXPECT_NEAR (measured, c.expectedFraction * 132.3, 1.0) << "at " << c.seconds << " s";
    }
}

TEST (ZelvSweptDelay, RaisedCosineSweepsFromNoDelayToTheFullDepth)
{
    const double rate = 44100.0;
    // At 0.1 Hz a period lasts 10 s, and the fraction is (1 - cos (2 pi * phase)) / 2: a quarter
    // period gives 0.5 and half a period the full depth.
    for (const auto& [seconds, fraction] : { std::pair { 0.0, 0.0 }, std::pair { 2.5, 0.5 }, std::pair { 5.0, 1.0 } })
    {
        ZelvSweptDelay flanger;
        flanger.setSampleRate (rate);
        const auto settings = vibratoSettings (0.003f, 0.1f, Shape::raisedCosine);
        EXPECT_NEAR (measuredDelayAt (flanger, settings, (size_t) (seconds * rate)), fraction * 132.3, 1.0)
            << "at " << seconds << " s";
    }
}

TEST (ZelvSweptDelay, TriangleSweepBendsThePitchByTwiceDepthTimesRate)
{
    const double rate = 48000.0;
    ZelvSweptDelay vibrato;
    vibrato.setSampleRate (rate);
    const auto settings = vibratoSettings (0.003f, 2.0f, Shape::triangle);
    Stereo s ((size_t) rate);
    s.left = sine (1000.0, rate, s.size());
    runBlocks (processOf (vibrato, settings), s, 512);

    // Over 0 .. 0.25 s the delay grows by 0.003 s every 0.25 s: the pitch drops by 1.2 %; over
    // 0.25 .. 0.5 s it shrinks and the pitch rises by as much.
    const double falling = sineFrequency (s.left, (size_t) (0.05 * rate), (size_t) (0.2 * rate), rate);
    // Both windows stay 50 ms clear of the turning points at 0, 0.25 and 0.5 s, where the pitch
    // changes over.
    const double rising = sineFrequency (s.left, (size_t) (0.3 * rate), (size_t) (0.45 * rate), rate);
    EXPECT_NEAR (falling, 988.0, 0.5);
    EXPECT_NEAR (rising, 1012.0, 0.5);
}

TEST (ZelvSweptDelay, SweepStaysExactAfterTwentyMinutes)
{
    const double rate = 8000.0;
    ZelvSweptDelay flanger;
    flanger.setSampleRate (rate);
    const auto settings = vibratoSettings (0.003f, 0.37f, Shape::raisedCosine);
    Stereo silence (ZelvSweptDelay::maximumPiece);
    const int pieces = (int) (20 * 60 * rate / ZelvSweptDelay::maximumPiece);
    for (int i = 0; i < pieces; ++i)
        flanger.process (silence.left.data(), silence.right.data(), (int) silence.size(), settings);

    // The number of pieces was rounded down, so the time really run is worked out from it and not
    // taken as 1200 s.
    const double elapsed = pieces * (double) ZelvSweptDelay::maximumPiece / rate;
    const double phase = std::fmod (elapsed * 0.37, 1.0);
    // The full depth is 24 samples here, and the delay changes by at most 24 * pi, about 75
    // samples, per period. The tolerance of 0.2 samples thus allows a phase error of roughly 0.003
    // periods after some 444 periods.
    const double expected = (1.0 - (std::cos (2.0 * M_PI * phase) + 1.0) * 0.5) * 0.003 * rate;
    EXPECT_NEAR (measuredDelayAt (flanger, settings, 0), expected, 0.2);
}

TEST (ZelvSweptDelay, RegenerationDiesAwayToSilenceWithoutDenormals)
{
    ZelvSweptDelay flanger;
    flanger.setSampleRate (48000.0);
    const auto s = flangerSettings (0.5f, 0.9f, 0.9f);
    auto burst = stereoNoise (4800, 1.0f, 33);
    runBlocks (processOf (flanger, s), burst, 512);

    bool silent = false;
    for (int block = 0; block < 200 && ! silent; ++block)
    {
        Stereo quiet (4800);
        // A new silent block each time, since processing overwrites it with the output.
        runBlocks (processOf (flanger, s), quiet, 512);
        ASSERT_TRUE (allClean (quiet));
        // Demands exactly 0, not merely a low level, within 200 blocks of 0.1 s. A plain decay by
        // 0.9 per pass would linger in ever smaller values, so the line has to drop them at some
        // point.
        silent = peak (quiet.left.data(), quiet.size()) == 0.0;
    }
    EXPECT_TRUE (silent);
}

TEST (ZelvSweptDelay, SoundsAsThePerSampleSweep)
{
    struct Case { float depth, frequency, regeneration, wet, dry; Shape shape; std::vector<int> blocks; };
    for (const auto& c : { Case { 0.003f, 0.37f, 0.444f, 0.5f, 1.0f, Shape::raisedCosine, { 512 } },
                           Case { 0.0003f, 4.71f, 0.208f, 1.0f, 0.0f, Shape::raisedCosine, { 64, 7, 4096, 5000 } },
                           Case { 0.00196f, 0.75f, 0.554f, 1.0f, 0.0f, Shape::triangle, { 333 } } })
    {
        const double rate = 48000.0;
        ZelvSweptDelay line;
        line.setSampleRate (rate);
        // The helper's wet and dry gains are placeholders that the case overwrites below.
        auto settings = vibratoSettings (c.depth, c.frequency, c.shape);
        settings.regeneration = c.regeneration;
        settings.wetGain = c.wet;
        settings.dryGain = c.dry;
        // Both lines start fresh for each case and get the same block lengths, so their sweeps
        // begin at the same phase.
        reference::SweptDelay expectedLine (rate);
        const reference::SweptDelay::Settings expectedSettings { c.depth, c.frequency, c.regeneration, c.wet, c.dry,
                                                                 c.shape == Shape::triangle };

        auto ours = burstThenSilence (rate, 1.0, 1.5, 37);
        auto expected = ours;
        runVaryingBlocks (processOf (line, settings), ours, c.blocks);
        runVaryingBlocks ([&] (float* l, float* r, int n) { expectedLine.process (l, r, n, expectedSettings); }, expected,
                          c.blocks);
        EXPECT_LT (reference::residualDb (ours, expected), -90.0) << "depth " << c.depth << ", rate " << c.frequency;
    }
}

TEST (ZelvSweptDelay, ChangesOfDepthAndGainGlideInsteadOfJumping)
{
    // A 200 Hz sine moves by at most 0.013 per sample; a depth or a gain that jumped would make
    // the output jump by far more.
    const double rate = 48000.0;
    struct Case { const char* what; ZelvSweptDelay::Settings before, after; };
    auto vibrato = vibratoSettings (0.0003f, 0.5f, Shape::triangle);
    auto deeper = vibrato;
    deeper.depthSeconds = 0.003f;
    auto flanger = flangerSettings (0.1f, 0.0f, 0.0f);
    auto wetter = flanger;
    wetter.wetGain = 1.0f;
    auto drier = vibrato;
    drier.dryGain = 1.0f;
    drier.wetGain = 0.0f;

    for (const auto& c : { Case { "depth", vibrato, deeper }, Case { "wet gain", flanger, wetter }, Case { "dry gain", vibrato, drier } })
    {
        // The line has to carry on through the change, as its glide starts from the values it held
        // before.
        ZelvSweptDelay line;
        line.setSampleRate (rate);
        Stereo s ((size_t) rate / 2);
        s.left = sine (200.0, rate, s.size());
        // Half is 12000, which is no multiple of 64, so the new settings first apply to the block
        // at 12032. There the depth case would jump from a delay of about 3.6 samples to 36.
        const auto half = (int) s.size() / 2;
        for (int start = 0; start < (int) s.size(); start += 64)
            line.process (s.left.data() + start, s.right.data() + start, 64, start < half ? c.before : c.after);

        float largestStep = 0.0f;
        // The window opens 2000 samples before the change, clear of the start, where the vibrato's
        // output sets in.
        for (size_t i = (size_t) half - 2000; i < (size_t) half + 3000; ++i)
            largestStep = std::max (largestStep, std::abs (s.left[i] - s.left[i - 1]));
        EXPECT_LT (largestStep, 0.03f) << c.what;
    }
}

TEST (ZelvSweptDelay, TheWideFormSoundsAsTheBaselineBitForBit)
{
    // Without AVX2 there is no wide form to hold against the baseline.
    if (! ZelvSimd::avx2Supported())
        GTEST_SKIP() << "no AVX2 here";

    // The settings switch from one to the other every tenth of a second, so that depth and gains
    // glide as well as hold, short and long delays alike.
    struct Case { ZelvSweptDelay::Settings first, second; std::vector<int> blocks; };
    auto flanger = flangerSettings (0.37f, 0.444f, 0.5f);
    auto vibrato = vibratoSettings (0.0003f, 4.71f, Shape::raisedCosine);
    vibrato.regeneration = 0.208f;
    auto triangle = vibratoSettings (0.00196f, 0.75f, Shape::triangle);
    triangle.regeneration = 0.554f;
    auto shallower = flanger;
    // 0.0002 s are 9.6 samples at 48 kHz, against 144 for the flanger's 0.003 s, so this pair
    // swings between short and long delays.
    shallower.depthSeconds = 0.0002f;
    shallower.wetGain = 1.0f;
    shallower.dryGain = 0.3f;
    auto deeper = triangle;
    deeper.depthSeconds = 0.003f;

    for (const auto& c : { Case { flanger, flanger, { 64, 7, 4096, 5000 } }, Case { vibrato, vibrato, { 64 } },
                           Case { triangle, deeper, { 333, 64 } }, Case { flanger, shallower, { 512, 31 } } })
    {
        const double rate = 48000.0;
        expectBothFormsAlike ([&c, rate]
        {
            // Line, signal and counter are made anew inside the function, so each render starts
            // from the same state and follows the same schedule.
            ZelvSweptDelay line;
            line.setSampleRate (rate);
            auto s = burstThenSilence (rate, 1.0, 1.5, 41);
            int done = 0;
            runVaryingBlocks ([&] (float* l, float* r, int n)
                              {
                                  // 4800 samples are 0.1 s. The choice is made once per block from
                                  // its first sample, so a switch waits for the next block
                                  // boundary.
                                  line.process (l, r, n, (done / 4800) % 2 == 0 ? c.first : c.second);
                                  done += n;
                              },
                              s, c.blocks);
            return s;
        }, "blocks of " + std::to_string (c.blocks.front()));
    }
}
