/*
 * Checks how shelf effects take over new settings. The equaliser glides to changed gains over some
 * 20 ms, but adopts the first settings after prepare at once. A probe keeps one equaliser running
 * on a sine and reports its gain step by step, so the filter and glide state carry over from one
 * run to the next. A spreader that was not prepared has to pass its input bit for bit.
 */
#include "engine/effects/ZelvShelfEqualiser.h"
#include "engine/effects/ZelvShelfSpreader.h"

#include "EffectTestSignals.h"

#include <gtest/gtest.h>

using namespace zelvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr int millisecond = 48;

ZelvShelfEqualiser::Settings equaliserSettings (float treble)
{
    return { { 500.0, 2067.0, 4944.0 }, { 0.5, 0.4134, 0.4944 }, { 1.0f, 1.0f, treble } };
}

// The equaliser kernel on a 12 kHz sine, one millisecond per block: the gain of each block.
struct GlideProbe
{
    GlideProbe()
    {
        equaliser.prepare (rate);
        equaliser.setSettings (equaliserSettings (1.0f));
        // 200 ms at gain 1 use up the immediate takeover and let the filters settle, so the next
        // change has to glide.
        run (50);
    }

    std::vector<double> run (int blocks)
    {
        std::vector<double> gains;
        for (int b = 0; b < blocks; ++b)
        {
            // Each step is four pieces of 1 ms. At 12 kHz a period is 4 samples, so the 192
            // samples hold 48 whole periods and successive steps join without a break.
            auto s = stereoSine (12000.0, rate, (size_t) millisecond * 4);
            const auto in = s;
            for (int q = 0; q < 4; ++q)
            {
                if (q == 0)
                    equaliser.setSettings (settings);
                equaliser.process (s.left.data() + q * millisecond, s.right.data() + q * millisecond, millisecond);
            }
            gains.push_back (rms (s.left.data() + 3 * millisecond, millisecond) / rms (in.left.data() + 3 * millisecond, millisecond));
        }
        return gains;
    }

    ZelvShelfEqualiser equaliser;
    ZelvShelfEqualiser::Settings settings = equaliserSettings (1.0f);
};
}

TEST (ZelvShelfRow, AGainThatChangesGlidesToItsNewValueOverTwentyMilliseconds)
{
    GlideProbe probe;
    probe.settings = equaliserSettings (0.1f);
    const auto gains = probe.run (20);  // 4 ms each

    // Far above the treble shelf the average goes from 1 to (1 + 1 + 0.1) / 3.
    const double final = 2.1 / 3.0;
    // The bound is 0.7 + 0.5 * 0.3 = 0.85. The reading covers the fourth millisecond; a straight
    // glide would stand near 0.95 there.
    EXPECT_GT (gains[0], final + 0.5 * (1.0 - final)) << "the first block steps only part of the way";
    EXPECT_LT (gains[0], 0.999);
    for (size_t b = 1; b < 5; ++b)
        EXPECT_LE (gains[b], gains[b - 1] + 1.0e-3) << "block " << b;
    EXPECT_NEAR (gains[7], final, 0.01);
    EXPECT_NEAR (gains.back(), final, 0.01);
}

TEST (ZelvShelfRow, TheFirstSettingsAfterPrepareAreTakenAtOnce)
{
    GlideProbe probe;
    // Preparing again makes the next settings count as the first ones, although the probe had
    // already settled at gain 1.
    probe.equaliser.prepare (rate);
    probe.settings = equaliserSettings (0.1f);
    const auto gains = probe.run (2);
    EXPECT_NEAR (gains[0], 2.1 / 3.0, 0.01);
}

TEST (ZelvShelfRow, ASpreaderNotYetPreparedPassesTheSignal)
{
    ZelvShelfSpreader spreader;
    auto signal = stereoNoise (1024, 0.5f, 3);
    const auto in = signal;
    spreader.process (signal.left.data(), signal.right.data(), (int) signal.size());
    EXPECT_TRUE (bitIdentical (signal.left, in.left) && bitIdentical (signal.right, in.right));
}
