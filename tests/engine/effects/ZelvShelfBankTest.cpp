/*
 * Checks a bank of shelf filters that run side by side on the same input, each into a buffer of
 * its own. The bank hands control to a callback, which reads the band buffers and writes the
 * output over the block. A block longer than the buffers comes as several pieces, with one
 * callback for each, so the buffers must be allocated before processing.
 */
#include "engine/effects/ZelvShelfBank.h"

#include "EffectTestSignals.h"

#include <gtest/gtest.h>

using namespace zelvtest;

namespace
{
constexpr double rate = 48000.0;

struct SummingBank
{
    explicit SummingBank (int capacity) : bank (2)
    {
        bank.setShelf (0, rate, 500.0, 0.5, 2.0f);
        bank.setShelf (1, rate, 3000.0, 0.6, 0.5f);
        bank.allocate (capacity);
    }

    // left := band 0 + band 1 of the left input; right likewise.
    void process (float* l, float* r, int n)
    {
        // pl and pr point at the current piece, and the band buffers start anew with it, so one
        // index from 0 serves both.
        bank.process (l, r, n, [this] (float* pl, float* pr, int len)
        {
            longestPiece = std::max (longestPiece, len);
            for (int i = 0; i < len; ++i)
            {
                pl[i] = bank.leftBand (0)[i] + bank.leftBand (1)[i];
                pr[i] = bank.rightBand (0)[i] + bank.rightBand (1)[i];
            }
        });
    }

    ZelvShelfBank bank;
    int longestPiece = 0;
};
}

TEST (ZelvShelfBank, BlocksLongerThanTheBuffersAreProcessedInPiecesThatFit)
{
    auto signal = stereoNoise (5000, 0.5f, 11);

    // 5000 samples need at least 20 pieces of up to 256, while 8192 takes them in one. Equal bits
    // then show that the filters carry their state across the cuts.
    SummingBank small (256), reference (8192);
    auto chunked = signal, whole = signal;
    small.process (chunked.left.data(), chunked.right.data(), (int) signal.size());
    reference.process (whole.left.data(), whole.right.data(), (int) signal.size());

    EXPECT_EQ (small.longestPiece, 256);
    EXPECT_TRUE (bitIdentical (chunked.left, whole.left));
    EXPECT_TRUE (bitIdentical (chunked.right, whole.right));
}

TEST (ZelvShelfBank, WithoutBuffersTheBlockIsLeftAsItIs)
{
    // With a capacity of 0 the callback does not run, so longestPiece keeps its 0.
    SummingBank bank (0);
    Stereo s (300);
    s.left = noise (300, 0.5f, 13);
    const auto before = s;
    bank.process (s.left.data(), s.right.data(), 300);
    EXPECT_TRUE (bitIdentical (s.left, before.left));
    EXPECT_EQ (bank.longestPiece, 0);
}

TEST (ZelvShelfBank, EachBandFiltersTheUnfilteredInput)
{
    // One flat band beside a boosting one: the flat band's buffer holds the input itself.
    ZelvShelfBank bank (2);
    bank.setShelf (0, rate, 1000.0, 0.7, 1.0f);
    bank.setShelf (1, rate, 1000.0, 0.7, 2.0f);
    bank.allocate (512);
    auto left = noise (512, 0.5f, 14), right = noise (512, 0.5f, 15);
    const auto inLeft = left;
    std::vector<float> band0 (512), band1 (512);
    bank.process (left.data(), right.data(), 512, [&] (float*, float*, int n)
    {
        // Copying to the front of band0 works because 512 samples fit the buffers in one piece; a
        // second piece would overwrite the first.
        std::copy (bank.leftBand (0), bank.leftBand (0) + n, band0.begin());
        std::copy (bank.leftBand (1), bank.leftBand (1) + n, band1.begin());
    });
    for (size_t i = 0; i < 512; ++i)
        ASSERT_NEAR (band0[i], inLeft[i], 1.0e-6f);
    EXPECT_GT (rms (band1.data(), 512), rms (band0.data(), 512) * 1.2);
}
