/*
 * Follows the level of the fade that runs when an effect is switched, by sending ones through an
 * effect that inverts them. Each block first calls follow with the switch, and process runs only
 * if that returns true. The fade keeps its level between blocks, so successive calls to levels on
 * one fade continue each other.
 */
#include "engine/effects/ZelvEffectFade.h"

#include "EffectTestSignals.h"

#include <gtest/gtest.h>

using namespace zelvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr int fadeSamples = 240;  // 5 ms

// An "effect" that turns the signal upside down and counts the samples it was run on: through
// the fade, a signal of ones leaves as 1 - 2 g, g the fade's level.
struct Inverter
{
    void operator() (float* l, float* r, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = -l[i];
            r[i] = -r[i];
        }
        samplesRun += n;
    }
    // Adds up across calls, so a test sets it to zero before a stretch it wants to measure.
    int samplesRun = 0;
};

// The fade's level over one block of ones.
std::vector<float> levels (ZelvEffectFade& fade, Inverter& effect, bool on, int blockSize, int blocks = 1)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        Stereo s ((size_t) blockSize);
        std::fill (s.left.begin(), s.left.end(), 1.0f);
        std::fill (s.right.begin(), s.right.end(), 1.0f);
        // A false from follow leaves the block as ones, which reads as level 0.
        if (fade.follow (on))
            fade.process (s.left.data(), s.right.data(), blockSize, effect);
        for (size_t i = 0; i < s.size(); ++i)
        {
            EXPECT_EQ (s.left[i], s.right[i]);
            // 1 - 2 g solved for g: an output of 0 is level 0.5, and -1 is level 1.
            out.push_back ((1.0f - s.left[i]) / 2.0f);
        }
    }
    return out;
}
}

TEST (ZelvEffectFade, SwitchingFadesOverFiveMillisecondsEitherWayAndOffRunsNothing)
{
    for (const int blockSize : { 64, 512, 1000 })
    {
        SCOPED_TRACE (blockSize);
        ZelvEffectFade fade;
        fade.prepare (rate);
        Inverter effect;
        for (const float g : levels (fade, effect, true, blockSize))
            ASSERT_EQ (g, 1.0f) << "the first block takes the switch as it is";

        // The block count gives more than 1024 samples for each size (17 x 64 = 1088, 3 x 512 =
        // 1536, 2 x 1000 = 2000), so the 240 sample fade ends inside them.
        const auto out = levels (fade, effect, false, blockSize, 1024 / blockSize + 1);
        EXPECT_NEAR (out[0], 1.0f - 1.0f / fadeSamples, 1.0e-4f);
        // Index 119 is the 120th step of 240, hence one half.
        EXPECT_NEAR (out[fadeSamples / 2 - 1], 0.5f, 1.0e-3f);
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE (out[i], out[i - 1]) << i;
        // The last step, at index 239, already lands on zero exactly.
        for (size_t i = fadeSamples - 1; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << i << ": faded out, the signal passes untouched";

        effect.samplesRun = 0;
        levels (fade, effect, false, blockSize, 3);
        EXPECT_EQ (effect.samplesRun, 0) << "off and faded out, the effect is not run";

        const auto in = levels (fade, effect, true, blockSize, 1024 / blockSize + 1);
        EXPECT_NEAR (in[0], 1.0f / fadeSamples, 1.0e-4f);
        for (size_t i = 1; i < in.size(); ++i)
            ASSERT_GE (in[i], in[i - 1]) << i;
        for (size_t i = fadeSamples - 1; i < in.size(); ++i)
            ASSERT_EQ (in[i], 1.0f) << i;
    }
}

TEST (ZelvEffectFade, AnEffectOffFromTheStartIsNeverRun)
{
    ZelvEffectFade fade;
    fade.prepare (rate);
    Inverter effect;
    // No earlier block was on, so there is nothing to fade out and the level is 0 from the first
    // sample.
    for (const float g : levels (fade, effect, false, 512, 4))
        ASSERT_EQ (g, 0.0f);
    EXPECT_EQ (effect.samplesRun, 0);
}
