/*
 * Drives the echo line directly, with the mix in percent and the feedback switch passed on every
 * process call. Impulses show where the echoes fall and how loud they are, noise shows what the
 * line holds, and a constant signal with no delay shows the mix itself. Each test sets the sample
 * rate and then the delay time, and the sample positions follow from both: 0.1 s at 48 kHz is
 * 4800.
 */
#include "engine/effects/ZelvEchoLine.h"

#include "BothForms.h"
#include "EffectTestSignals.h"

#include <gtest/gtest.h>


using namespace zelvtest;

namespace
{
StereoProcess processOf (ZelvEchoLine& echo, float mix, bool feedback)
{
    // The echo is captured by reference and must outlive the returned function; mix and feedback
    // are fixed in it, so changing them takes a new one.
    return [&echo, mix, feedback] (float* l, float* r, int n) { echo.process (l, r, n, mix, feedback); };
}

// An impulse at sample 0, run through in blocks of 512.
Stereo impulseResponse (ZelvEchoLine& echo, size_t length, float mix, bool feedback)
{
    Stereo s (length);
    s.left[0] = 1.0f;
    // Opposite signs make swapped or merged channels show.
    s.right[0] = -1.0f;
    runBlocks (processOf (echo, mix, feedback), s, 512);
    return s;
}
}

TEST (ZelvEchoLine, EchoFallsOnTheSetTimeAndFeedbackHalvesEachRepeat)
{
    ZelvEchoLine echo;
    echo.setSampleRate (44100.0);
    echo.setDelaySeconds (0.395);
    ASSERT_EQ (echo.getDelaySamples(), 17419);

    // The ten extra samples keep the third repeat and its right neighbour inside the signal.
    const auto s = impulseResponse (echo, 17419 * 3 + 10, 50.0f, true);
    EXPECT_FLOAT_EQ (s.left[0], 1.0f);
    for (int repeat = 1; repeat <= 3; ++repeat)
    {
        const auto at = (size_t) (17419 * repeat);
        EXPECT_NEAR (s.left[at], std::pow (0.5, repeat), 1.0e-4) << "repeat " << repeat;
        EXPECT_NEAR (s.right[at], -std::pow (0.5, repeat), 1.0e-4);
        EXPECT_NEAR (s.left[at - 1], 0.0, 1.0e-5);  // the weight on the next sample stays tiny
        EXPECT_NEAR (s.left[at + 1], 0.0, 1.0e-4);
    }
}

TEST (ZelvEchoLine, WithoutFeedbackThereIsOneEcho)
{
    ZelvEchoLine echo;
    echo.setSampleRate (48000.0);
    echo.setDelaySeconds (0.1);
    const auto s = impulseResponse (echo, 20000, 80.0f, false);
    EXPECT_NEAR (s.left[4800], 0.8, 1.0e-4);
    // With feedback a second echo of 0.64 would stand at sample 9600.
    EXPECT_NEAR (peak (s.left.data() + 4810, s.size() - 4810), 0.0, 1.0e-7);
}

TEST (ZelvEchoLine, ZeroTimeEchoesTheCurrentSample)
{
    ZelvEchoLine echo;
    echo.setSampleRate (48000.0);
    echo.setDelaySeconds (0.0);
    Stereo s (1024);
    s.left = noise (1024, 0.5f, 21);
    const auto in = s.left;
    runBlocks (processOf (echo, 40.0f, false), s, 256);
    // The echo adds to the full dry signal, 1 + 0.4. This holds from the first sample, so a new
    // line takes its first mix without a glide.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ (s.left[i], in[i] * 1.4f);
}

TEST (ZelvEchoLine, NoMixLeavesTheSignalAndTheLineHoldsOnlyTheInput)
{
    ZelvEchoLine echo;
    echo.setSampleRate (48000.0);
    echo.setDelaySeconds (0.1);
    Stereo s (480);
    s.left = noise (480, 0.5f, 22);
    const auto in = s;
    runBlocks (processOf (echo, 0.0f, true), s, 128);
    EXPECT_TRUE (bitIdentical (s.left, in.left));

    // The echo of that input, heard once the mix has glided up, is the input itself at the mix.
    Stereo later (4800);
    runBlocks (processOf (echo, 50.0f, false), later, 128);
    // The 480 samples went in just before this run, so their echo begins at 4800 - 480 = 4320,
    // long after the 960 samples of the glide.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (later.left[4320 + i], 0.5f * in.left[i], 1.0e-6f);
}

TEST (ZelvEchoLine, DelaysBeyondTheLineAreClampedToItsFiveSeconds)
{
    ZelvEchoLine echo;
    echo.setSampleRate (48000.0);
    echo.setDelaySeconds (60.0);  // 1/1 at 1 bpm
    EXPECT_EQ (echo.getDelaySamples(), 240000);
    EXPECT_EQ (echo.getMaximumDelaySamples(), 240000);

    const auto s = impulseResponse (echo, 240100, 50.0f, false);
    // The impulse has to stay in the line until sample 240000; a line too short for the longest
    // delay would give it back early.
    EXPECT_NEAR (peak (s.left.data() + 1, 239999), 0.0, 1.0e-7) << "an echo before its time";
    EXPECT_NEAR (s.left[240000], 0.5, 1.0e-4);

    // Infinity must be limited before it becomes an integer, since that conversion is undefined in
    // C++.
    echo.setDelaySeconds (std::numeric_limits<double>::infinity());
    EXPECT_EQ (echo.getDelaySamples(), 240000);
}

TEST (ZelvEchoLine, LongBlocksSoundAsShortOnes)
{
    ZelvEchoLine a, b;
    for (auto* e : { &a, &b })
    {
        e->setSampleRate (44100.0);
        e->setDelaySeconds (0.05);
    }
    auto s = stereoNoise (20000, 0.5f, 23);
    auto whole = s, pieces = s;
    // The delay is 2205 samples, so this single call of 20000 has to read echoes of what it wrote
    // itself, about nine delays deep.
    a.process (whole.left.data(), whole.right.data(), (int) whole.size(), 60.0f, true);
    runBlocks (processOf (b, 60.0f, true), pieces, 300);
    EXPECT_TRUE (bitIdentical (whole.left, pieces.left));
    EXPECT_TRUE (bitIdentical (whole.right, pieces.right));
}

TEST (ZelvEchoLine, AClearedLineHoldsNothingOfTheOldSound)
{
    ZelvEchoLine echo;
    echo.setSampleRate (48000.0);
    echo.setDelaySeconds (0.2);
    Stereo s (4800);
    s.left = noise (4800, 0.5f, 25);
    runBlocks (processOf (echo, 50.0f, true), s, 512);
    // Only half of the 9600 sample delay has passed, so all of the noise is still waiting in the
    // line.
    echo.requestClear();
    Stereo silence (48000);
    runBlocks (processOf (echo, 50.0f, true), silence, 512);
    EXPECT_EQ (peak (silence.left.data(), silence.size()), 0.0);
}

TEST (ZelvEchoLine, RepeatsDieAwayToSilenceWithoutDenormals)
{
    ZelvEchoLine echo;
    echo.setSampleRate (48000.0);
    echo.setDelaySeconds (0.05);
    auto burst = stereoNoise (4800, 1.0f, 26);
    runBlocks (processOf (echo, 50.0f, true), burst, 512);

    bool silent = false;
    // The repeats halve every 0.05 s, 20 times a second. Ten seconds give 200 halvings, while a
    // full-scale float is gone after about 150, passing through the denormal range on the way
    // unless it is flushed.
    for (int second = 0; second < 10 && ! silent; ++second)
    {
        Stereo s (48000);
        runBlocks (processOf (echo, 50.0f, true), s, 512);
        ASSERT_TRUE (allClean (s));
        silent = peak (s.left.data(), s.size()) == 0.0 && peak (s.right.data(), s.size()) == 0.0;
    }
    EXPECT_TRUE (silent);
}

TEST (ZelvEchoLine, AMixThatChangesGlidesOverTwentyMilliseconds)
{
    ZelvEchoLine echo;
    echo.setSampleRate (48000.0);
    echo.setDelaySeconds (0.0);  // the echo is the input itself at the mix
    Stereo ones (2048);
    std::fill (ones.left.begin(), ones.left.end(), 1.0f);
    auto before = ones;
    runBlocks (processOf (echo, 40.0f, false), before, 256);
    EXPECT_FLOAT_EQ (before.left.back(), 1.4f);

    auto s = ones;
    runBlocks (processOf (echo, 100.0f, false), s, 256);
    EXPECT_NEAR (s.left[0], 1.4f, 0.01f);
    // Halfway through the 960 samples the mix is midway between 0.4 and 1.0, so the output is 1.7.
    EXPECT_NEAR (s.left[479], 1.7f, 0.01f);
    for (size_t i = 1; i < 960; ++i)
        ASSERT_GT (s.left[i], s.left[i - 1]) << i;
    for (size_t i = 960; i < s.size(); ++i)
        ASSERT_FLOAT_EQ (s.left[i], 2.0f) << i;

    // A glide turned back before its end: once it is over, the first mix holds again, in every
    // sample of the block (none left from the glide's steps).
    ZelvEchoLine turned;
    turned.setSampleRate (48000.0);
    turned.setDelaySeconds (0.0);
    auto held = ones, part = Stereo (256), again = ones;
    std::fill (part.left.begin(), part.left.end(), 1.0f);
    runBlocks (processOf (turned, 40.0f, false), held, 256);
    // After 256 of the 960 samples the mix has reached about 0.56; the next run turns it back from
    // there.
    runBlocks (processOf (turned, 100.0f, false), part, 256);
    runBlocks (processOf (turned, 40.0f, false), again, 256);
    for (size_t i = 960; i < again.size(); ++i)
        ASSERT_FLOAT_EQ (again.left[i], 1.4f) << i;
}

TEST (ZelvEchoLine, TheWideFormSoundsAsTheBaselineBitForBit)
{
    if (! ZelvSimd::avx2Supported())
        GTEST_SKIP() << "no AVX2 here";

    // A time between two samples, with and without feedback, and a mix that changes halfway.
    struct Case { double seconds; bool feedback; std::vector<int> blocks; };
    // 0.05031 s is 2414.88 samples, so the echo is weighted from two neighbours; the other two
    // times come to whole samples, 960 and 14400.
    for (const auto& c : { Case { 0.05031, true, { 64, 7, 300 } }, Case { 0.02, false, { 512 } }, Case { 0.3, true, { 4096, 5000 } } })
    {
        const double rate = 48000.0;
        expectBothFormsAlike ([&c, rate]
        {
            ZelvEchoLine echo;
            echo.setSampleRate (rate);
            echo.setDelaySeconds (c.seconds);
            auto s = burstThenSilence (rate, 0.6, 1.2, 43);
            int done = 0;
            runVaryingBlocks ([&] (float* l, float* r, int n)
                              {
                                  // The mix changes at the first block that starts at or beyond
                                  // sample 24000: with lengths 4096 and 5000 in turn that is
                                  // sample 27288.
                                  echo.process (l, r, n, done < 24000 ? 60.0f : 30.0f, c.feedback);
                                  done += n;
                              },
                              s, c.blocks);
            return s;
        }, std::to_string (c.seconds) + " s");
    }
}
