#include "engine/ZelvResampler.h"

#include "engine/SampleNote.h"
#include "engine/ZelvInstrumentDefinition.h"
#include "platform/ZelvSimd.h"

#include "RealTimeCheck.h"
#include "InstrumentFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace
{
class ZelvResamplerTest : public ::testing::Test
{
protected:
    ZelvResamplerTest()
        : package ({ { "Test.CHT", "Test", 70,
                       { zelvtest::loopedRamp ("ramp", 60, 20002, 0, 20000, 0),
                         zelvtest::loopedSine ("sine", 69, 440.0) } } }),
          definition ("Test.CHT", package)
    {
    }

    // A playing note over the named sample with its resampler, prepared for the block size.
    struct Voice
    {
        std::unique_ptr<SampleNote> note;
        std::unique_ptr<ZelvResampler> resampler;
    };

    Voice makeVoice (const juce::String& sample, int blockSize, double ratio = 1.0)
    {
        Voice voice;
        voice.note = std::make_unique<SampleNote> (nullptr, 0);
        const int index = definition.indexOfSample (sample);
        voice.note->setDefinition (definition.getSample (index), 0, index, "Test");
        voice.note->start (true);
        voice.resampler = std::make_unique<ZelvResampler> (*voice.note);
        voice.resampler->setResamplingRatio (ratio);
        voice.resampler->prepareToPlay (blockSize, 48000.0);
        return voice;
    }

    // n output samples of the first channel, pulled in blocks of the given size.
    static std::vector<float> pull (ZelvResampler& resampler, int n, int blockSize)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int done = 0; done < n; done += blockSize)
        {
            const int count = std::min (blockSize, n - done);
            resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, count));
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
        }

        return out;
    }

    zelvtest::FixturePackage package;
    ZelvInstrumentDefinition definition;
};

TEST_F (ZelvResamplerTest, RatioOnePassesTheNoteThroughUnchanged)
{
    auto voice = makeVoice ("ramp", 64);
    const auto out = pull (*voice.resampler, 1000, 37);

    for (int i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ (out[(size_t) i], zelvtest::rampValue (i)) << i;

    // Only what the interpolation needs was read ahead of the output.
    EXPECT_GE (voice.note->getPosition(), 1000);
    EXPECT_LE (voice.note->getPosition(), 1003);
}

TEST_F (ZelvResamplerTest, ReadsRatioTimesAsManyInputSamples)
{
    auto voice = makeVoice ("ramp", 128, 2.0);
    pull (*voice.resampler, 1280, 128);
    EXPECT_NEAR (voice.note->getPosition(), 2560, 3);

    voice.resampler->setResamplingRatio (0.5);
    const int before = voice.note->getPosition();
    pull (*voice.resampler, 1280, 128);
    EXPECT_NEAR (voice.note->getPosition() - before, 640, 3);
}

TEST_F (ZelvResamplerTest, PitchFollowsTheRatioWithinACent)
{
    for (const double ratio : { 0.5, 0.9438743, 1.0, 1.0594631, 1.5, 2.0, 3.0 })
    {
        auto voice = makeVoice ("sine", 512, ratio);
        const auto out = pull (*voice.resampler, 48000, 512);
        // Skip the first 10 ms (the filters settle).
        const double measured = zelvtest::zeroCrossingFrequency (out.data() + 480, 48000 - 480, 48000.0);
        EXPECT_NEAR (zelvtest::centsBetween (measured, 440.0 * ratio), 0.0, 1.0) << "ratio " << ratio;

        // The level stays that of the sine (amplitude 0.5) within the filter's pass band.
        EXPECT_NEAR (zelvtest::rms (out.data() + 480, 48000 - 480), 0.5 / std::sqrt (2.0), 0.02) << "ratio " << ratio;
    }
}

TEST_F (ZelvResamplerTest, RequestsLongerThanTheBufferAreReadInPartsWithoutAllocating)
{
    auto small = makeVoice ("sine", 64, 3.0);
    auto large = makeVoice ("sine", 64, 3.0);

    const auto inSmallBlocks = pull (*small.resampler, 8192, 64);

    juce::AudioBuffer<float> buffer (2, 8192);
    int allocations = 0;

    {
        zelvtest::ScopedRealTimeCheck check;
        large.resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 8192));
        allocations = check.getAllocations();
    }

    if (zelvtest::ScopedRealTimeCheck::isAvailable())
    {
        EXPECT_EQ (allocations, 0);

        zelvtest::ScopedRealTimeCheck check;
        auto probe = std::make_unique<int> (1);
        EXPECT_EQ (check.getAllocations(), 1) << "the counter sees allocations";
    }

    for (int i = 0; i < 8192; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), inSmallBlocks[(size_t) i], 1e-5) << i;
}

TEST_F (ZelvResamplerTest, ReadingFasterLowPassesAsTheTextbookButterworthBeforeInterpolating)
{
    // The model: the note's samples behind one silent one, through the second-order Butterworth
    // low-pass at the output's Nyquist frequency one sample at a time, then four-point cubic
    // interpolation at 1 + k × ratio. Blocks of odd lengths split the filter's steps anywhere.
    for (const double ratio : { 1.8375, 3.0 })
    {
        auto voice = makeVoice ("sine", 64, ratio);
        const auto out = pull (*voice.resampler, 3000, 37);

        auto source = makeVoice ("sine", 64);
        std::vector<float> raw (3 + (size_t) (3000 * ratio) + 4, 0.0f);
        source.note->read (raw.data() + 1, (int) raw.size() - 1);

        const double k = 1.0 / std::tan (juce::MathConstants<double>::pi * 0.5 / ratio);
        const double c = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
        const double b0 = c, b1 = 2.0 * c, b2 = c, a1 = 2.0 * c * (1.0 - k * k), a2 = c * (1.0 - std::sqrt (2.0) * k + k * k);
        std::vector<float> filtered (raw.size(), 0.0f);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        for (size_t i = 1; i < raw.size(); ++i)
        {
            const double y = b0 * raw[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = raw[i], y2 = y1, y1 = y;
            filtered[i] = (float) y;
        }

        for (int m = 0; m < 3000; ++m)
        {
            const double t = 1.0 + m * ratio;
            const auto i = (size_t) t;
            const float f = (float) (t - (double) i);
            const float xm1 = filtered[i - 1], x0 = filtered[i], xp1 = filtered[i + 1], xp2 = filtered[i + 2];
            const float expected = x0 + 0.5f * f * (xp1 - xm1 + f * (2.0f * xm1 - 5.0f * x0 + 4.0f * xp1 - xp2
                                                                   + f * (3.0f * (x0 - xp1) + xp2 - xm1)));
            ASSERT_NEAR (out[(size_t) m], expected, 2.0e-6f) << "ratio " << ratio << ", output " << m;
        }
    }
}

TEST_F (ZelvResamplerTest, WideAndPlainFormsGiveTheSameSamplesBitForBit)
{
    if (! ZelvSimd::avx2Supported())
        GTEST_SKIP() << "no AVX2 on this machine";

    // Ratios either side of 1 (with and without the low-pass filter; at the last two the sixteen
    // outputs of a step lie too far apart for one window), blocks that leave tails of every length
    // beyond the sixteen and eight outputs made at once, and one longer than a chunk. Each form
    // against the plain one: the widest the machine has, AVX2 as the widest, and the plain one.
    for (const double ratio : { 0.3, 0.9187, 1.0, 1.0594631, 1.8375, 2.5, 5.7 })
    {
        for (const int blockSize : { 64, 37, 23, 300 })
        {
            const auto render = [&]
            {
                auto voice = makeVoice ("sine", blockSize, ratio);
                return pull (*voice.resampler, 6000, blockSize);
            };
            std::vector<float> widestOut = render(), wideOut, plainOut;
            {
                const ZelvSimd::ScopedNoAvx512 noAvx512;
                wideOut = render();
            }
            {
                const ZelvSimd::ScopedBaseline baseline;
                plainOut = render();
            }

            for (const auto& [form, out] : { std::pair { "widest form", &widestOut }, std::pair { "AVX2 form", &wideOut } })
            {
                ASSERT_EQ (out->size(), plainOut.size());
                EXPECT_EQ (std::memcmp (out->data(), plainOut.data(), plainOut.size() * sizeof (float)), 0)
                    << form << ", ratio " << ratio << ", block " << blockSize;
            }
        }
    }
}

TEST_F (ZelvResamplerTest, ReadingTheNotesDataInPlaceGivesTheSameSamplesAsCopyingIt)
{
    // Inside a render of the note's group the unfiltered outputs read plain runs of the data in
    // place; alone the note is copied into the input buffer. Both across loop ends (the ramp
    // loops every 20000 samples, the sine every 48000) and blocks of any length.
    for (const juce::String sample : { "ramp", "sine" })
    {
        for (const double ratio : { 0.5, 0.9187, 1.0, 1.0594631, 1.8375 })
        {
            for (const int blockSize : { 64, 37 })
            {
                auto inPlace = makeVoice (sample, blockSize, ratio);
                auto copied = makeVoice (sample, blockSize, ratio);
                std::atomic<int> groupRenders { 0 };
                inPlace.note->setGroupRenders (&groupRenders);
                std::vector<float> inPlaceOut (60000), copiedOut (60000);

                for (int done = 0; done < 60000; done += blockSize)
                {
                    const int count = std::min (blockSize, 60000 - done);
                    {
                        const SampleNote::RenderScope scope (groupRenders);
                        inPlace.resampler->render (inPlaceOut.data() + done, count);
                    }
                    copied.resampler->render (copiedOut.data() + done, count);
                }

                EXPECT_EQ (std::memcmp (inPlaceOut.data(), copiedOut.data(), inPlaceOut.size() * sizeof (float)), 0)
                    << sample << ", ratio " << ratio << ", block " << blockSize;
                EXPECT_EQ (inPlace.note->getPosition(), copied.note->getPosition()) << sample << ", ratio " << ratio;
            }
        }
    }
}

TEST_F (ZelvResamplerTest, AFixedOneShotCopiesWhatReadingItGivesUntilItsRatioChanges)
{
    // Two one-shots over the same sample: one reads it, one copies its worked-out outputs. From
    // each fresh start both give the same samples, end and drain at the same output and leave
    // the note at the same place; a new ratio is read afresh from the next start.
    juce::XmlElement element ("NOTE");
    element.setAttribute ("LOOP", 0);
    const int index = definition.indexOfSample ("sine");
    constexpr int blockSize = 64;
    Voice reading, copying;

    for (auto* voice : { &reading, &copying })
    {
        voice->note = std::make_unique<SampleNote> (&element, 0);
        voice->note->setDefinition (definition.getSample (index), 0, index, "Test");
        voice->resampler = std::make_unique<ZelvResampler> (*voice->note);
        voice->resampler->setResamplingRatio (1.8375);
        voice->resampler->prepareToPlay (blockSize, 48000.0);
    }

    copying.resampler->setFixedOneShot (true);
    copying.resampler->prepareSequence();
    EXPECT_GT (copying.resampler->getSequenceLength(), (int) (48000 / 1.8375));

    for (const double ratio : { 1.8375, 1.8375, 0.75 })
    {
        std::vector<float> outputs[2];
        int drainedAt[2] = { -1, -1 }, positions[2] = {};

        for (int v = 0; v < 2; ++v)
        {
            auto& voice = v == 0 ? reading : copying;
            voice.resampler->setResamplingRatio (ratio);
            voice.note->start (false);
            voice.resampler->requestFlush();

            for (int block = 0; block < 2000 && drainedAt[v] < 0; ++block)
            {
                if (! voice.note->isPlaying() && voice.resampler->isDrained())
                    drainedAt[v] = block;

                const auto out = pull (*voice.resampler, blockSize, blockSize);
                outputs[v].insert (outputs[v].end(), out.begin(), out.end());
            }

            EXPECT_EQ (voice.resampler->isCopyingSequence(), v == 1 && ratio == 1.8375) << "ratio " << ratio;

            positions[v] = voice.note->getPosition();
            voice.note->cut();
        }

        EXPECT_GT (drainedAt[0], 0) << "ratio " << ratio;
        EXPECT_EQ (drainedAt[0], drainedAt[1]) << "ratio " << ratio;
        EXPECT_EQ (positions[0], positions[1]) << "ratio " << ratio;
        ASSERT_EQ (outputs[0].size(), outputs[1].size());
        EXPECT_EQ (std::memcmp (outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof (float)), 0)
            << "ratio " << ratio;
    }
}

TEST_F (ZelvResamplerTest, UnpreparedResamplerOutputsSilence)
{
    SampleNote note (nullptr, 0);
    ZelvResampler resampler (note);
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.getWritePointer (0)[3] = 1.0f;
    resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 16));
    EXPECT_EQ (buffer.getSample (0, 3), 0.0f);
}
}
