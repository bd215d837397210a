/*
 * Checks a single-channel filter against three yardsticks: a plain copy while it has no
 * coefficients, juce::IIRFilter bit for bit once it has them, and exact zero some time after its
 * input stops. The last test holds the filter's lock on one thread while another calls process, to
 * show that filtering waits for it.
 */
#include "engine/effects/ZelvBiquad.h"

#include "EffectTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zelvtest;

namespace
{
const auto shelf = juce::IIRCoefficients::makeHighShelf (48000.0, 2000.0, 0.5, 1.8f);

// Gives the test access to the filter's lock.
struct LockableBiquad : ZelvBiquad
{
    juce::SpinLock& lock() { return processLock; }
};
}

TEST (ZelvBiquad, InactiveFilterPassesItsInputThrough)
{
    ZelvBiquad filter;
    const auto in = noise (300);
    // The 7s make an output that was never written visible: inactive has to mean copied, not
    // skipped.
    std::vector<float> out (300, 7.0f);
    filter.process (in.data(), out.data(), 300);
    EXPECT_TRUE (bitIdentical (in, out));

    auto inPlace = in;
    filter.process (inPlace.data(), inPlace.data(), 300);
    EXPECT_TRUE (bitIdentical (in, inPlace));
}

TEST (ZelvBiquad, FiltersOutOfPlaceExactlyAsJuceFiltersInPlace)
{
    ZelvBiquad ours;
    juce::IIRFilter reference;
    ours.setCoefficients (shelf);
    reference.setCoefficients (shelf);

    const auto in = noise (4096);
    std::vector<float> out (in.size()), expected = in;
    // Both filters carry their state from block to block, so they get the same eight blocks in the
    // same order.
    for (size_t start = 0; start < in.size(); start += 512)
    {
        ours.process (in.data() + start, out.data() + start, 512);
        reference.processSamples (expected.data() + start, 512);
    }
    EXPECT_TRUE (bitIdentical (out, expected));

    // In place the same filter gives the same figures.
    ZelvBiquad inPlaceFilter;
    inPlaceFilter.setCoefficients (shelf);
    auto inPlace = in;
    for (size_t start = 0; start < in.size(); start += 512)
        inPlaceFilter.process (inPlace.data() + start, inPlace.data() + start, 512);
    EXPECT_TRUE (bitIdentical (inPlace, expected));
}

TEST (ZelvBiquad, DecaysToExactSilenceAfterABurst)
{
    ZelvBiquad filter;
    filter.setCoefficients (shelf);
    auto burst = noise (512, 1.0f);
    filter.process (burst.data(), burst.data(), 512);

    std::vector<float> silence (512);
    int blocks = 0;
    // Leaving the loop early keeps blocks below 200; 200 blocks of 512 samples are about 2.1
    // seconds at 48 kHz.
    for (; blocks < 200; ++blocks)
    {
        std::fill (silence.begin(), silence.end(), 0.0f);
        filter.process (silence.data(), silence.data(), 512);
        if (peak (silence.data(), silence.size()) == 0.0)
            break;
    }
    EXPECT_LT (blocks, 200) << "the state never reached exact zero";

    // Once it is silent, it stays silent.
    std::fill (silence.begin(), silence.end(), 0.0f);
    filter.process (silence.data(), silence.data(), 512);
    EXPECT_EQ (peak (silence.data(), silence.size()), 0.0);
}

TEST (ZelvBiquad, FilteringWaitsWhileTheCoefficientLockIsHeld)
{
    LockableBiquad filter;
    filter.setCoefficients (shelf);
    std::atomic<bool> done { false };
    auto block = noise (256);

    // The lock has to be taken before the thread starts, or process could finish before the first
    // check.
    filter.lock().enter();
    std::thread audio ([&]
    {
        filter.process (block.data(), block.data(), 256);
        done = true;
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    // EXPECT lets the test go on after a failure; an ASSERT would return with the lock held and
    // the thread still joinable, which ends the program.
    EXPECT_FALSE (done.load());
    filter.lock().exit();
    audio.join();
    EXPECT_TRUE (done.load());
}
