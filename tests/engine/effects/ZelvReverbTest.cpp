/*
 * Checks the chanter and drone reverbs, both of class ZelvReverb: how the parameters reach the
 * model's gains and feedback, how rooms and presets fill the parameters, and how the tail behaves.
 * The last test renders both reverbs through one eventful scenario, once with a shared call and
 * once with separate calls, and demands the same bits. Amount sets wet and dry together, so tests
 * that need the reverberation alone set it to 1.
 */
#include "BothForms.h"
#include "EffectChain.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
constexpr double rate = 44100.0;

struct ReverbFixture : ::testing::Test
{
    ReverbFixture() { chain.prepare (rate, 512); }

    ZelvReverb& reverb() { return *chain.chanterReverb; }

    // Seconds until the chanter reverb's tail, after a short burst, stays below -60 dB.
    double tailSeconds (double size)
    {
        // A chain of its own for each size, so that no tail from an earlier measurement is still
        // in the lines.
        EffectChain fresh;
        fresh.prepare (rate, 512);
        fresh.setOn (REV_CHT_ON, true);
        fresh.set (REV_CHT_QTY, 1.0);
        fresh.set (REV_CHT_SIZE, size);
        // 2205 samples are 50 ms at 44.1 kHz.
        auto burst = stereoNoise (2205, 0.9f, 81);
        const auto process = EffectChain::processOf (*fresh.chanterReverb);
        runBlocks (process, burst, 512);
        return secondsUntilBelow (process, rate, -60.0, 60.0);
    }

    EffectChain chain;
};
}

TEST_F (ReverbFixture, ParametersSetTheModel)
{
    // Feedback is size * 0.28 + 0.7, which keeps it below 1 for sizes from 0 to 1 and so lets the
    // tail die away.
    chain.set (REV_CHT_SIZE, 0.0);
    EXPECT_NEAR (reverb().getCombFeedback(), 0.7f, 1.0e-6);
    chain.set (REV_CHT_SIZE, 1.0);
    EXPECT_NEAR (reverb().getCombFeedback(), 0.98f, 1.0e-6);

    // Set before the width, because both wet gains below carry this 0.4 as a factor.
    chain.set (REV_CHT_QTY, 0.4);
    EXPECT_NEAR (reverb().getWet(), 0.4f, 1.0e-6);
    EXPECT_NEAR (reverb().getDry(), 0.6f, 1.0e-6);

    // The wet gains are wet * (1 + width) / 2 and wet * (1 - width) / 2. At width 1 the second
    // vanishes; at 2.5 they are 0.4 * 1.75 = 0.7 and 0.4 * -0.75 = -0.3, which still add up to the
    // wet amount.
    chain.set (REV_CHT_WIDTH, 1.0);
    EXPECT_NEAR (reverb().getWetGain2(), 0.0f, 1.0e-6);
    chain.set (REV_CHT_WIDTH, 2.5);
    EXPECT_NEAR (reverb().getWetGain1(), 1.75f * 0.4f, 1.0e-6);
    EXPECT_NEAR (reverb().getWetGain2(), -0.75f * 0.4f, 1.0e-6);

    // The damping stays as the model starts.
    EXPECT_NEAR (reverb().getDamp(), 0.2f, 1.0e-6);
}

TEST_F (ReverbFixture, NoAmountLeavesTheSignalUnchangedAndAFullAmountOnlyTheReverberation)
{
    chain.setOn (REV_CHT_ON, true);
    chain.set (REV_CHT_QTY, 0.0);
    auto signal = stereoNoise (8192, 0.5f, 82);
    const auto in = signal;
    runBlocks (EffectChain::processOf (reverb()), signal, 512);
    // Identical bits require a dry gain of exactly 1 and a wet gain of exactly 0 from the first
    // sample on.
    EXPECT_TRUE (bitIdentical (signal.left, in.left) && bitIdentical (signal.right, in.right));

    // The lines kept filling: opened now, they sound.
    chain.set (REV_CHT_QTY, 1.0);
    // The input is silent now, so whatever is heard comes from the noise stored during the run at
    // amount 0.
    Stereo silence (2048);
    runBlocks (EffectChain::processOf (reverb()), silence, 512);
    EXPECT_GT (rms (silence.left.data(), silence.size()), 1.0e-3);

    // With the whole amount no direct sound leaves: an impulse is heard only as its reflections.
    EffectChain fresh;
    fresh.setOn (REV_DRO_ON, true);
    fresh.set (REV_DRO_QTY, 1.0);
    Stereo impulse (4096);
    impulse.left[0] = 1.0f;
    runBlocks (EffectChain::processOf (*fresh.droneReverb), impulse, 512);
    // The impulse sits at sample 0, so exact silence over the first 225 samples shows both that
    // the dry gain is 0 and that no reflection comes earlier.
    EXPECT_EQ (peak (impulse.left.data(), 225), 0.0);
    EXPECT_GT (rms (impulse.left.data(), impulse.size()), 1.0e-3);
}

TEST_F (ReverbFixture, TheTailGrowsWithTheRoomSizeAndDiesAway)
{
    // The feedbacks are 0.7, 0.84 and 0.98. Leaving damping aside, a loop needs about 19, 40 and
    // 342 passes to fall by 60 dB, so the factor of 1.5 between neighbours leaves a wide margin.
    const double small = tailSeconds (0.0), medium = tailSeconds (0.5), large = tailSeconds (1.0);
    EXPECT_GT (small, 0.1);
    EXPECT_GT (medium, small * 1.5);
    EXPECT_GT (large, medium * 1.5);
    EXPECT_GT (large, 0.0) << "the largest room never fell below -60 dB";
}

TEST_F (ReverbFixture, RoomsSetAmountWidthAndSizeAndHideWhatTheyFix)
{
    chain.choose (REV_CHT_LIST, 3);
    EXPECT_DOUBLE_EQ (chain.real (REV_CHT_QTY).getDoubleValue(), 0.43);
    EXPECT_DOUBLE_EQ (chain.real (REV_CHT_WIDTH).getDoubleValue(), 1.3);
    EXPECT_DOUBLE_EQ (chain.real (REV_CHT_SIZE).getDoubleValue(), 0.72);
    EXPECT_TRUE (chain.real (REV_CHT_WIDTH).isHidden());
    EXPECT_TRUE (chain.real (REV_CHT_SIZE).isHidden());
    // The amount stays visible because a room merely proposes it, while width and size are fixed
    // by the room.
    EXPECT_FALSE (chain.real (REV_CHT_QTY).isHidden());
    EXPECT_NEAR (reverb().getCombFeedback(), 0.72f * 0.28f + 0.7f, 1.0e-6);

    // The custom room keeps the values and shows them again.
    chain.choose (REV_CHT_LIST, 4);
    EXPECT_DOUBLE_EQ (chain.real (REV_CHT_SIZE).getDoubleValue(), 0.72);
    EXPECT_FALSE (chain.real (REV_CHT_SIZE).isHidden());

    // Room 5 lies beyond the custom entry 4 and is a fixed room again, with an amount of its own.
    chain.choose (REV_CHT_LIST, 5);
    EXPECT_DOUBLE_EQ (chain.real (REV_CHT_QTY).getDoubleValue(), 0.53);

    // The drone list has no fifth room: nothing is selected and nothing is written.
    chain.choose (REV_DRO_LIST, 5);
    EXPECT_EQ (chain.list (REV_DRO_LIST).getSelectedValue(), -1);
    // 0.85 is the amount the drone reverb had before the choice, since nothing in this test has
    // set it.
    EXPECT_DOUBLE_EQ (chain.real (REV_DRO_QTY).getDoubleValue(), 0.85);
    chain.choose (REV_DRO_LIST, 3);
    EXPECT_DOUBLE_EQ (chain.real (REV_DRO_WIDTH).getDoubleValue(), 2.04);
}

TEST_F (ReverbFixture, OlderPresetsStoreTheDryPart)
{
    juce::XmlElement element ("REVERB_CHANTER");
    // The same attribute has two meanings, told apart by readXml's second argument: with 2 it is
    // the dry part, so the amount becomes 1 - 0.85 = 0.15; with 3 it is the amount itself.
    element.setAttribute ("DRY", 0.85);
    reverb().readXml (element, 2);
    EXPECT_NEAR (chain.real (REV_CHT_QTY).getDoubleValue(), 0.15, 1.0e-9);
    reverb().readXml (element, 3);
    EXPECT_NEAR (chain.real (REV_CHT_QTY).getDoubleValue(), 0.85, 1.0e-9);
    EXPECT_NEAR (reverb().getWet(), 0.85f, 1.0e-6);
}

TEST_F (ReverbFixture, ARoomElementReadsItsAmountButNotTheCustomValues)
{
    juce::XmlElement element ("REVERB_DRONE");
    element.setAttribute ("ACTIVE", "yes");
    element.setAttribute ("TYPE", 2);
    element.setAttribute ("DRY", 0.66);
    // A value the room must override: taken over, it would give a feedback of 0.714 instead of the
    // 0.8176 that follows from room 2's size of 0.42.
    element.setAttribute ("ROOMSIZE", 0.05);
    chain.droneReverb->readXml (element, 3);
    EXPECT_TRUE (chain.flag (REV_DRO_ON).getBoolValue());
    EXPECT_NEAR (chain.real (REV_DRO_QTY).getDoubleValue(), 0.66, 1.0e-9);
    EXPECT_NEAR (chain.real (REV_DRO_SIZE).getDoubleValue(), 0.42, 1.0e-9);
    EXPECT_NEAR (chain.real (REV_DRO_WIDTH).getDoubleValue(), 0.7, 1.0e-9);
    EXPECT_NEAR (chain.droneReverb->getCombFeedback(), 0.42f * 0.28f + 0.7f, 1.0e-6);
}

namespace
{
// The chanter and drone reverbs of a fresh chain over their signals in ragged blocks, as a pair
// or each alone: the chanter's burst dies away until its reverb rests, a second one wakes it and
// its amount glides; the drone reverb is switched off and on again (fading) and itself fed
// silence for a while. Gives the chanter's output, then the drone's.
Stereo renderReverbs (bool paired, bool& chanterRested)
{
    EffectChain chain;
    chain.prepare (rate, 512);
    chain.setOn (REV_CHT_ON, true);
    chain.setOn (REV_DRO_ON, true);
    // The smallest room gives the shortest tail, so the reverb can come to rest before the second
    // burst at 2.5 s.
    chain.set (REV_CHT_SIZE, 0.0);
    chain.set (REV_DRO_SIZE, 0.6);

    const size_t total = (size_t) (3.2 * rate);
    auto chanter = burstThenSilence (rate, 0.3, 3.2, 41, 0.9f);
    const auto wakeAt = (size_t) (2.5 * rate);
    const auto second = stereoNoise ((size_t) (0.2 * rate), 0.9f, 42);
    std::copy (second.left.begin(), second.left.end(), chanter.left.begin() + (long) wakeAt);
    std::copy (second.right.begin(), second.right.end(), chanter.right.begin() + (long) wakeAt);
    auto drone = stereoNoise (total, 0.5f, 43);
    std::fill (drone.left.begin() + (long) (1.2 * rate), drone.left.begin() + (long) (1.6 * rate), 0.0f);
    std::fill (drone.right.begin() + (long) (1.2 * rate), drone.right.begin() + (long) (1.6 * rate), 0.0f);

    struct Change
    {
        double seconds;
        const char* id;
        double value;
    };
    // The last two changes are 44 samples apart and, with the lengths below, fall into the same
    // 500-sample block. They are applied one after the other before it, so the drone reverb goes
    // off and on without a sample between.
    const Change changes[] { { 0.5, REV_DRO_ON, 0.0 }, { 0.8, REV_DRO_ON, 1.0 }, { 2.6, REV_CHT_QTY, 0.2 },
                             { 2.9, REV_DRO_ON, 0.0 }, { 2.901, REV_DRO_ON, 1.0 } };
    const int lengths[] { 1, 7, 64, 500, 128, 3, 256, 13, 45, 129, 200, 64, 64, 64 };
    chanterRested = false;
    size_t start = 0;
    for (size_t block = 0; start < total; ++block)
    {
        // The lengths repeat every 1538 samples; the last block is cut to what is left.
        const int n = (int) std::min ((size_t) lengths[block % std::size (lengths)], total - start);
        // A change is applied before the block whose span holds its sample. The span includes its
        // start and excludes its end, so adjoining blocks cannot both apply it.
        for (const auto& change : changes)
            if (start <= (size_t) (change.seconds * rate) && (size_t) (change.seconds * rate) < start + (size_t) n)
            {
                // Compares the text of the identifiers and not their addresses.
                if (std::string_view (change.id) == REV_DRO_ON)
                    chain.setOn (change.id, change.value != 0.0);
                else
                    chain.set (change.id, change.value);
            }

        float* const cl = chanter.left.data() + start;
        float* const cr = chanter.right.data() + start;
        float* const dl = drone.left.data() + start;
        float* const dr = drone.right.data() + start;
        if (paired)
            ZelvReverb::processPair (*chain.chanterReverb, cl, cr, *chain.droneReverb, dl, dr, n);
        else
        {
            chain.chanterReverb->process (cl, cr, n);
            chain.droneReverb->process (dl, dr, n);
        }
        // Collected over the whole run, because the second burst wakes the reverb and the state at
        // the end would not show that it had rested.
        chanterRested = chanterRested || chain.chanterReverb->isResting();
        start += (size_t) n;
    }

    chanter.left.insert (chanter.left.end(), drone.left.begin(), drone.left.end());
    chanter.right.insert (chanter.right.end(), drone.right.begin(), drone.right.end());
    return chanter;
}
}

TEST (ReverbPair, RendersTheSameSamplesAsEachReverbAlone)
{
    expectBothFormsAlike ([]
    {
        bool restedAlone = false, restedPaired = false;
        const auto alone = renderReverbs (false, restedAlone);
        auto paired = renderReverbs (true, restedPaired);
        // Without a rest in both renders, the comparison would pass without having covered falling
        // asleep and waking.
        EXPECT_TRUE (restedAlone && restedPaired);
        EXPECT_TRUE (bitIdentical (paired.left, alone.left));
        EXPECT_TRUE (bitIdentical (paired.right, alone.right));
        return paired;
    }, "two reverbs as a pair through switches, fades, silence and rest, in ragged blocks");
}
