/*
 * Checks that a gain ramp gives the same output however it is driven: in one block or many pieces,
 * rendered or skipped, one channel at a time or as a pair, in plain or AVX2 form. Most tests feed
 * a known signal and read the gains back from the output. Comparisons are exact where the gain is
 * held or two code paths must agree, and have a tolerance along the slope.
 */
#include "engine/ZelvGainRamp.h"
#include "platform/ZelvSimd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
std::vector<float> ones (int n) { return std::vector<float> ((size_t) n, 1.0f); }

// The gains a ramp puts on a signal of ones over n samples, in pieces of the given length.
std::vector<float> gainsInPieces (ZelvGainRamp& ramp, int n, int piece)
{
    // With a source of ones and a zeroed output, each output sample is the gain that was applied
    // to it.
    const auto source = ones (n);
    std::vector<float> out ((size_t) n, 0.0f);

    // The last piece is cut to what remains: 80 samples in pieces of 32 run as 32, 32 and 16.
    for (int done = 0; done < n; done += piece)
        ramp.addTo (out.data() + done, source.data() + done, std::min (piece, n - done));

    return out;
}
}

TEST (ZelvGainRamp, TakesItsFirstValueAtOnceAndAppliesAHeldGainAsAPlainProduct)
{
    ZelvGainRamp ramp;
    // A fresh ramp has no gain to start from, so it takes 0.3 at once and ignores the length of
    // 100.
    ramp.rampTo (0.3f, 100);
    EXPECT_FALSE (ramp.isRamping());

    const std::vector<float> source { 0.1f, -0.7f, 0.33f, 1.0e-3f };
    // The starting values tell the two calls apart: addTo() must keep the 1.0 already there, and
    // copyTo() must leave nothing of the 9.0.
    std::vector<float> added { 1.0f, 1.0f, 1.0f, 1.0f }, copied (4, 9.0f);
    ramp.addTo (added.data(), source.data(), 4);
    ramp.copyTo (copied.data(), source.data(), 4);

    for (size_t i = 0; i < source.size(); ++i)
    {
        EXPECT_EQ (added[i], 1.0f + source[i] * 0.3f);
        EXPECT_EQ (copied[i], source[i] * 0.3f);
    }

    // Heading for the gain it holds changes nothing; after a reset the next value is taken at once.
    ramp.rampTo (0.3f, 100);
    EXPECT_FALSE (ramp.isRamping());
    ramp.reset();
    ramp.rampTo (0.8f, 100);
    EXPECT_EQ (ramp.getCurrent(), 0.8f);
}

TEST (ZelvGainRamp, MovesInAStraightLineToItsTargetWhateverThePiecesItIsAppliedIn)
{
    constexpr int length = 48, n = 80;

    for (int piece : { 1, 7, 32, n })
    {
        SCOPED_TRACE (piece);
        ZelvGainRamp ramp;
        // Without this jump the ramp would take 0.5 at once, as a fresh one does, and there would
        // be no slope to measure.
        ramp.jumpTo (1.0f);
        ramp.rampTo (0.5f, length);
        const auto gains = gainsInPieces (ramp, n, piece);

        // Sample 0 still has the starting gain, sample 24 has 0.75, and the target is first
        // reached at sample 48, one past the last step.
        for (int k = 0; k < length; ++k)
            EXPECT_NEAR (gains[(size_t) k], 1.0f - 0.5f * (float) k / (float) length, 1.0e-6f) << k;
        // The comparison is exact, so the ramp has to land on the target itself and not on a sum
        // of steps that comes close to it.
        for (int k = length; k < n; ++k)
            EXPECT_EQ (gains[(size_t) k], 0.5f) << k;

        EXPECT_FALSE (ramp.isRamping());
    }
}

TEST (ZelvGainRamp, SkippingMovesTheRampOnAsRenderingDoes)
{
    ZelvGainRamp rendered, skipped;
    for (auto* ramp : { &rendered, &skipped })
    {
        ramp->jumpTo (0.0f);
        ramp->rampTo (1.0f, 100);
    }

    // The returned gains are not needed here; the call only moves the ramp 30 of its 100 samples,
    // to 0.3.
    gainsInPieces (rendered, 30, 30);
    skipped.skip (30);
    EXPECT_NEAR (skipped.getCurrent(), rendered.getCurrent(), 1.0e-6f);
    EXPECT_NEAR (skipped.getCurrent(), 0.3f, 1.0e-6f);

    // A retarget mid-ramp starts from where the ramp stands.
    skipped.rampTo (0.0f, 10);
    EXPECT_NEAR (gainsInPieces (skipped, 1, 1)[0], 0.3f, 1.0e-6f);
    // Skipping far past the end of the ramp must stop at the target of 0 and not run on below it.
    skipped.skip (200);
    EXPECT_TRUE (skipped.isSilent());
}

TEST (ZelvGainRamp, MixingAPairGivesTheSamplesOfEachChannelOnItsOwnInEitherForm)
{
    // Held gains and a ramp under way, added and written, in the wide form and the plain one.
    std::vector<float> source (77);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = std::sin (0.37f * (float) i) * 0.8f;

    for (const bool ramping : { false, true })
    {
        for (const bool add : { false, true })
        {
            for (const bool wide : { false, true })
            {
                // The wide form can run only on a processor with AVX2; elsewhere just the plain
                // form is compared.
                if (wide && ! ZelvSimd::avx2Supported())
                    continue;

                ZelvGainRamp first, second, firstAlone, secondAlone;
                for (auto* ramp : { &first, &firstAlone })
                    ramp->jumpTo (0.7f);
                for (auto* ramp : { &second, &secondAlone })
                    ramp->jumpTo (0.45f);
                // Only the first ramp moves, so the pair mixes a moving gain with a held one. Its
                // 50 samples end inside the buffer and within a group of eight, which puts the
                // change from slope to held gain in the middle of a wide step.
                if (ramping)
                    for (auto* ramp : { &first, &firstAlone })
                        ramp->rampTo (0.2f, 50);

                std::vector<float> left (source.size(), 0.25f), right (source.size(), -0.5f);
                auto leftAlone = left, rightAlone = right;
                ZelvGainRamp::mixPair (first, second, left.data(), right.data(), source.data(), (int) source.size(), add, wide);

                for (auto [ramp, out] : { std::pair { &firstAlone, &leftAlone }, std::pair { &secondAlone, &rightAlone } })
                {
                    if (add)
                        ramp->addTo (out->data(), source.data(), (int) source.size());
                    else
                        ramp->copyTo (out->data(), source.data(), (int) source.size());
                }

                const auto what = ::testing::Message() << "ramping " << ramping << ", add " << add << ", wide " << wide;
                // The bytes are compared, so even a last-bit rounding difference between the
                // paired and the single path fails.
                EXPECT_EQ (std::memcmp (left.data(), leftAlone.data(), left.size() * sizeof (float)), 0) << what;
                EXPECT_EQ (std::memcmp (right.data(), rightAlone.data(), right.size() * sizeof (float)), 0) << what;
                // The position after the block must agree too, or the next block would start from
                // another gain.
                EXPECT_EQ (first.getCurrent(), firstAlone.getCurrent()) << what;
            }
        }
    }
}
