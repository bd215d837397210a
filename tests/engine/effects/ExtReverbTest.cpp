/*
 * Checks a reverb's derived gains, tail length, freezing, resting and gain glides, and compares
 * its output bit for bit with a plain per-sample model. Each test builds its own reverb, sets it
 * up, runs sound through it in place and then judges the buffers or the reverb's state. The lines
 * keep their sound from one call to the next, so the order of settings, burst and silence is part
 * of each test: silence fed after a burst brings out the tail alone.
 */
#include "engine/effects/ExtReverb.h"

#include "EffectTestSignals.h"
#include "BothForms.h"
#include "ReferenceEffects.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace zelvtest;

namespace
{
constexpr double rate = 44100.0;

// The same pointers serve as input and output, so the caller's buffers are overwritten. The reverb
// is captured by reference and must outlive the returned process.
StereoProcess processOf (ExtReverb& reverb)
{
    return [&reverb] (float* l, float* r, int n) { reverb.processReplace (l, r, l, r, n); };
}

// The processed burst is thrown away; what counts is the sound it leaves in the reverb's lines for
// the caller to listen to.
void feedBurst (ExtReverb& reverb, size_t samples, float amplitude, unsigned seed)
{
    auto burst = stereoNoise (samples, amplitude, seed);
    runBlocks (processOf (reverb), burst, 512);
}

// Seconds until a reverb of this room size, fed a short burst, stays below -60 dB of full scale.
double tailSeconds (float roomSize)
{
    auto reverb = std::make_unique<ExtReverb>();
    reverb->setRoomSize (roomSize);
    reverb->setWet (1.0f);
    reverb->setDry (0.0f);
    feedBurst (*reverb, 2205, 0.9f, 3);
    return secondsUntilBelow (processOf (*reverb), rate, -60.0, 60.0);
}
}

TEST (ExtReverb, DryOnlyPassesTheInputUnchangedWhileTheLinesFill)
{
    auto reverb = std::make_unique<ExtReverb>();
    reverb->setDry (1.0f);
    reverb->setWet (0.0f);

    auto s = stereoNoise (4096, 0.8f, 5);
    const auto in = s;
    runBlocks (processOf (*reverb), s, 500);
    EXPECT_TRUE (bitIdentical (s.left, in.left));
    EXPECT_TRUE (bitIdentical (s.right, in.right));

    // The lines did fill: with the wet path opened the tail is heard.
    reverb->setWet (1.0f);
    reverb->setDry (0.0f);
    // The input is silent now, so whatever is heard comes from the lines. 2048 samples outlast the
    // reference model's longest comb, 1617 + 23 = 1640 samples.
    Stereo silence (2048);
    runBlocks (processOf (*reverb), silence, 512);
    EXPECT_GT (rms (silence.left.data(), silence.size()), 1.0e-3);
}

TEST (ExtReverb, SettingsGiveTheDerivedGains)
{
    // The expected values follow feedback = 0.7 + 0.28 * roomSize, wetGain1 = wet * (width / 2 +
    // 0.5) and wetGain2 = wet * (1 - width) / 2. Width 2.5 gives the factors 1.75 and -0.75, so
    // the other channel is subtracted; width 0 gives 0.5 and 0.5, the same wet sound on both
    // sides.
    struct Case { float roomSize, width, wet, feedback, wetGain1, wetGain2; };
    for (const auto& c : { Case { 0.0f, 1.0f, 0.4f, 0.7f, 0.4f, 0.0f },
                           Case { 1.0f, 2.5f, 0.4f, 0.98f, 1.75f * 0.4f, -0.75f * 0.4f },
                           Case { 0.5f, 0.0f, 1.0f, 0.84f, 0.5f, 0.5f } })
    {
        auto reverb = std::make_unique<ExtReverb>();
        reverb->setRoomSize (c.roomSize);
        reverb->setWidth (c.width);
        reverb->setWet (c.wet);
        EXPECT_NEAR (reverb->getCombFeedback(), c.feedback, 1.0e-6);
        EXPECT_NEAR (reverb->getWetGain1(), c.wetGain1, 1.0e-6);
        EXPECT_NEAR (reverb->getWetGain2(), c.wetGain2, 1.0e-6);
    }
}

TEST (ExtReverb, TailGrowsWithTheRoomSizeAndDiesAway)
{
    // The feedbacks are 0.7, 0.84 and 0.98. Leaving damping aside, a comb needs about 19, 40 and
    // 342 laps to fall by 60 dB, so the factors of 1.5 below leave ample room. At 1640 samples a
    // lap, 342 laps take under 13 seconds.
    const double small = tailSeconds (0.0f), medium = tailSeconds (0.5f), large = tailSeconds (1.0f);
    EXPECT_GT (small, 0.05);
    EXPECT_GT (medium, small * 1.5);
    EXPECT_GT (large, medium * 1.5);
    EXPECT_LT (large, 30.0);
}

TEST (ExtReverb, EndsInExactSilenceWithoutDenormals)
{
    auto reverb = std::make_unique<ExtReverb>();
    reverb->setRoomSize (1.0f);
    reverb->setWet (1.0f);
    reverb->setDry (1.0f);
    feedBurst (*reverb, 4410, 1.0f, 7);

    // Both hold the first second that met their condition, and -1 until then, so a condition never
    // met fails the checks after the loop.
    double belowAt = -1.0, silentAt = -1.0;
    for (int second = 1; second <= 300 && silentAt < 0.0; ++second)
    {
        Stereo s ((size_t) rate);
        runBlocks (processOf (*reverb), s, 512);
        ASSERT_TRUE (allClean (s)) << "after " << second << " s";
        // The louder channel decides, so both must have fallen before a second counts.
        const double level = std::max (peak (s.left.data(), s.size()), peak (s.right.data(), s.size()));
        if (belowAt < 0.0 && level < 1.0e-6)
            belowAt = second;
        if (level == 0.0)
            silentAt = second;
    }
    EXPECT_GT (belowAt, 0.0);
    EXPECT_LT (belowAt, 30.0);
    EXPECT_GT (silentAt, 0.0) << "the tail never reached exact silence";
}

TEST (ExtReverb, FrozenModelHoldsItsTailAndIgnoresInput)
{
    auto reverb = std::make_unique<ExtReverb>();
    reverb->setWet (1.0f);
    reverb->setDry (0.0f);
    feedBurst (*reverb, 4410, 0.5f, 9);

    // The burst has to come first, since the held tail is all there is to hear: the input from
    // here on is silence.
    reverb->setMode (1.0f);
    reverb->mute();  // a frozen model keeps its lines
    Stereo later ((size_t) rate * 2);
    runBlocks (processOf (*reverb), later, 512);
    const double first = rms (later.left.data(), (size_t) rate);
    const double second = rms (later.left.data() + (size_t) rate, (size_t) rate);
    EXPECT_GT (first, 1.0e-3);
    // One second against the next may differ by 1 dB either way, a ratio between about 0.89 and
    // 1.12.
    EXPECT_NEAR (toDb (second / first), 0.0, 1.0);
}

TEST (ExtReverb, SoundsExactlyAsThePerSampleModelInBlocksOfAnyLength)
{
    struct Case { float size, width, amount; std::vector<int> blocks; };
    for (const auto& c : { Case { 0.7f, 1.9f, 0.85f, { 512 } }, Case { 0.0f, 1.0f, 0.3f, { 64 } },
                           Case { 1.0f, 2.5f, 1.0f, { 1, 7, 64, 500, 1500, 4096 } },
                           Case { 0.17f, 0.91f, 0.27f, { 300, 3 } } })
    {
        auto reverb = std::make_unique<ExtReverb>();
        reverb->setRoomSize (c.size);
        reverb->setWidth (c.width);
        reverb->setWet (c.amount);
        reverb->setDry (1.0f - c.amount);
        auto reference = std::make_unique<reference::Reverb>();
        // The model derives its dry gain as 1 - amount, the same expression given to setDry above.
        // A gain rounded differently would already break the bit comparison.
        reference->configure (c.amount, c.width, c.size);

        auto ours = burstThenSilence (rate, 1.0, 2.5, 21);
        auto expected = ours;
        runVaryingBlocks (processOf (*reverb), ours, c.blocks);
        // The model takes the whole signal in one call; it works sample by sample, so block
        // lengths make no difference to it.
        reference->process (expected.left.data(), expected.right.data(), (int) expected.size());
        EXPECT_TRUE (bitIdentical (ours.left, expected.left) && bitIdentical (ours.right, expected.right))
            << "size " << c.size << ", width " << c.width << ", amount " << c.amount << ": residual "
            << reference::residualDb (ours, expected) << " dB";
    }
}

TEST (ExtReverb, RestsOnceInputAndTailHaveFallenSilentAndWakesWithTheNextSound)
{
    // Blocks longer than a piece, and blocks of one piece (whose level is looked at as the
    // combs' input is summed).
    for (const auto [size, block] : { std::pair { 0.0f, 512 }, std::pair { 0.7f, 512 }, std::pair { 0.7f, 64 } })
    {
        auto reverb = std::make_unique<ExtReverb>();
        reverb->setRoomSize (size);
        reverb->setWet (0.85f);
        reverb->setDry (0.15f);
        feedBurst (*reverb, 4410, 0.9f, 23);

        // Silence, and a whisper far below -120 dB: the tail runs on for the decay time.
        const int decay = ExtReverb::decaySamples (reverb->getCombFeedback());
        // A feedback that never decays gives -1, which would leave the loop below without a single
        // pass.
        ASSERT_GT (decay, 0);
        int rested = -1;
        // One block per pass, so that isResting() can be asked after each. The limit of twice the
        // decay time ends the loop if the reverb never rests.
        for (int done = 0; done < decay * 2 && rested < 0; done += block)
        {
            Stereo whisper ((size_t) block);
            whisper.left[7] = 1.0e-8f;
            const auto in = whisper;
            reverb->processReplace (whisper.left.data(), whisper.right.data(), whisper.left.data(), whisper.right.data(), block);
            if (reverb->isResting())
            {
                rested = done;
                EXPECT_EQ (whisper.left[7], in.left[7] * 0.15f) << "resting, only the dry signal passes";
                EXPECT_EQ (peak (whisper.right.data(), (size_t) block), 0.0);
            }
        }
        // The offset noted is the start of the resting block, so it may lie up to one block before
        // the decay time. A reverb that never rested leaves -1 and fails here, as long as the
        // decay lasts at least one block.
        EXPECT_GE (rested, decay - block) << "size " << size << ", blocks of " << block;
        EXPECT_LT (rested, decay + 48000) << "size " << size << ", blocks of " << block;

        // The next sound starts from clear lines, exactly as in a new reverb.
        auto fresh = std::make_unique<ExtReverb>();
        fresh->setRoomSize (size);
        fresh->setWet (0.85f);
        fresh->setDry (0.15f);
        auto sound = stereoNoise (8192, 0.5f, 24);
        auto expected = sound;
        // Both reverbs get the same gains and block lengths, so a difference can only come from
        // what the rested one kept.
        runBlocks (processOf (*reverb), sound, block);
        runBlocks (processOf (*fresh), expected, block);
        EXPECT_FALSE (reverb->isResting());
        EXPECT_TRUE (bitIdentical (sound.left, expected.left) && bitIdentical (sound.right, expected.right));
    }
}

TEST (ExtReverb, AFrozenTailNeverRests)
{
    EXPECT_EQ (ExtReverb::decaySamples (1.0f), -1);
    auto reverb = std::make_unique<ExtReverb>();
    reverb->setWet (1.0f);
    reverb->setDry (0.0f);
    feedBurst (*reverb, 4410, 0.5f, 25);
    reverb->setMode (1.0f);
    // Thirty seconds of silence, the time within which even the largest unfrozen room must fall
    // below -60 dB in the tail test above.
    Stereo later ((size_t) rate * 30);
    runBlocks (processOf (*reverb), later, 512);
    EXPECT_FALSE (reverb->isResting());
    EXPECT_GT (rms (later.left.data() + later.size() - 4096, 4096), 1.0e-3);
}

TEST (ExtReverb, WetAndDryGlideInsteadOfStepping)
{
    auto reverb = std::make_unique<ExtReverb>();
    reverb->setWet (0.0f);
    reverb->setDry (1.0f);
    Stereo ones (512);
    std::fill (ones.left.begin(), ones.left.end(), 1.0f);
    std::fill (ones.right.begin(), ones.right.end(), 1.0f);
    auto first = ones;
    // Gains set before the first sound must apply at once: the very first sample already has to
    // come out at full level.
    runBlocks (processOf (*reverb), first, 512);
    EXPECT_TRUE (bitIdentical (first.left, ones.left));

    // Without wet sound the output is the dry gain itself, on its way from 1 to 0.
    reverb->setDry (0.0f);
    auto s = ones;
    runBlocks (processOf (*reverb), s, 64);
    // The values fit a straight line over 512 samples: about 0.998 at the first, 0.5 after 256 and
    // zero at the last. Blocks of 64 make the glide run on across eight calls, and the strict fall
    // checked below would expose a restart or a plateau at a block's edge.
    EXPECT_GT (s.left[0], 0.99f);
    EXPECT_NEAR (s.left[255], 0.5f, 0.01f);
    for (size_t i = 1; i < s.size(); ++i)
        ASSERT_LT (s.left[i], s.left[i - 1]) << i;
    EXPECT_NEAR (s.left[511], 0.0f, 1.0e-6f);
    auto after = ones;
    runBlocks (processOf (*reverb), after, 64);
    EXPECT_EQ (peak (after.left.data(), after.size()), 0.0);
}

TEST (ExtReverb, WideAndBaselineFormsGiveTheSameSamples)
{
    // Blocks of every shape cross each line's end many times over; after the first burst the
    // reverb rests, the second wakes it, and the change of amount there glides.
    expectBothFormsAlike ([]
    {
        // Reverb and signal are built inside the lambda, so no state carries over from one call of
        // it to another. Room size 0 has the lowest feedback, 0.7, and so the tail that dies
        // soonest, in time to rest before the second burst.
        auto reverb = std::make_unique<ExtReverb>();
        reverb->setRoomSize (0.0f);
        reverb->setWidth (1.3f);
        reverb->setWet (0.6f);
        reverb->setDry (0.4f);

        auto s = burstThenSilence (rate, 0.5, 4.0, 31, 0.9f);
        const auto wakeAt = (size_t) (3.0 * rate);
        const auto second = stereoNoise ((size_t) (0.5 * rate), 0.9f, 32);
        std::copy (second.left.begin(), second.left.end(), s.left.begin() + (long) wakeAt);
        std::copy (second.right.begin(), second.right.end(), s.right.begin() + (long) wakeAt);

        size_t done = 0;
        const auto process = [&] (float* l, float* r, int n)
        {
            // True for the one block that holds sample wakeAt, wherever the varying lengths put
            // its edges. The check comes before the processing, while the reverb has still heard
            // only silence since the first burst.
            if (done <= wakeAt && wakeAt < done + (size_t) n)
            {
                EXPECT_TRUE (reverb->isResting());
                reverb->setWet (0.3f);
                reverb->setDry (0.7f);
            }
            reverb->processReplace (l, r, l, r, n);
            done += (size_t) n;
        };
        runVaryingBlocks (process, s, { 1, 7, 64, 500, 128, 3, 256, 13, 45 });
        return s;
    }, "a reverb resting and waking, in blocks of every length");
}
