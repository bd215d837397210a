// The checks every factory sample goes through: they accept a clean looped tone and catch a
// detuned one, a click at the loop join, clipping, a DC offset and markers the loader would
// have to correct.

#include "tools/zelvcontent/ZelvSampleChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 44100;

// A reedy tone of whole cycles: `cycles` periods in `loop` samples, after a short onset.
struct Tone
{
    int onset = 441, loop = 44100, cycles = 440;
    juce::AudioBuffer<float> data;

    explicit Tone (double level = 0.3, double offset = 0.0)
    {
        data.setSize (1, onset + loop + 2);

        for (int i = 0; i < data.getNumSamples(); ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * cycles * (i - onset) / loop;
            double v = 0;

            for (int k = 1; k <= 12; ++k)
                v += std::sin (k * phase + 0.7 * k) / (k == 3 ? 1.0 : k + 1.0);

            data.setSample (0, i, (float) (level * v / 3.0 + offset));
        }
    }

    double freq() const { return cycles * sampleRate / loop; }

    ZelvSampleChecks::Report check (double stated)
    {
        ZelvSampleChecks::Report r;
        ZelvSampleChecks::checkSample (r, "tone", data, sampleRate, stated, onset, onset + loop, 0, true, false);
        return r;
    }
};
}

TEST (ZelvSampleChecks, ACleanLoopedTonePasses)
{
    Tone tone;
    const auto report = tone.check (tone.freq());
    EXPECT_TRUE (report.errors.isEmpty()) << report.errors.joinIntoString ("\n");
}

TEST (ZelvSampleChecks, PitchIsMeasuredToATenthOfACent)
{
    Tone tone;
    const auto* d = tone.data.getReadPointer (0, tone.onset);
    const auto measured = ZelvSampleChecks::measurePitch (d, 44100, sampleRate, tone.freq() * std::pow (2.0, 12.0 / 1200.0));
    EXPECT_LT (std::abs (1200.0 * std::log2 (measured / tone.freq())), 0.1);
}

TEST (ZelvSampleChecks, ASampleThreeCentsFromItsFreqFails)
{
    Tone tone;
    const auto report = tone.check (tone.freq() * std::pow (2.0, 3.0 / 1200.0));
    ASSERT_EQ (report.errors.size(), 1);
    EXPECT_TRUE (report.errors[0].contains ("cents from FREQ"));
}

TEST (ZelvSampleChecks, AStepOrAKinkAtTheLoopJoinFails)
{
    for (auto jump : { 0.4f, 0.1f, -0.1f })
    {
        Tone tone;
        // Move the loop's last sample: the waveform no longer runs into the loop start.
        const auto last = tone.onset + tone.loop - 1;
        tone.data.setSample (0, last, tone.data.getSample (0, last) + jump);

        const auto report = tone.check (tone.freq());
        EXPECT_TRUE (report.errors.joinIntoString (" ").contains ("loop join")) << jump;
    }
}

TEST (ZelvSampleChecks, ClippingAndDcOffsetFail)
{
    Tone loud (2.0);
    EXPECT_TRUE (loud.check (loud.freq()).errors.joinIntoString (" ").contains ("clips"));

    Tone shifted (0.3, 0.01);
    EXPECT_TRUE (shifted.check (shifted.freq()).errors.joinIntoString (" ").contains ("DC offset"));
}

TEST (ZelvSampleChecks, MarkersTheLoaderWouldCorrectFail)
{
    struct Case
    {
        int length, start, end, cross;
        bool looped;
        const char* expected;
    };

    for (auto c : { Case { 10000, 100, 9999, 0, true, "leaves no sample" },
                    Case { 10000, 5000, 4000, 0, true, "not after START" },
                    Case { 10000, 100, 5100, 6000, true, "CROSS" },
                    Case { 10000, 100, 600, 0, true, "too short" },
                    Case { 10000, 0, 500, 0, false, "one-shot" } })
    {
        const auto problems = ZelvSampleChecks::checkMarkers (c.length, c.start, c.end, c.cross, c.looped);
        EXPECT_TRUE (problems.joinIntoString (" ").contains (c.expected)) << c.expected;
    }

    EXPECT_TRUE (ZelvSampleChecks::checkMarkers (10000, 100, 9998, 50, true).isEmpty());
    EXPECT_TRUE (ZelvSampleChecks::checkMarkers (10000, 0, 0, 0, false).isEmpty());
}

TEST (ZelvSampleChecks, TimbreFiguresOfAReedyTone)
{
    Tone tone;
    const auto t = ZelvSampleChecks::measureTimbre (tone.data.getReadPointer (0, tone.onset), 44100, sampleRate, tone.freq());
    EXPECT_EQ (t.strongestHarmonic, 3);
    EXPECT_EQ (t.harmonicsAbove60dB, 12);
    EXPECT_GT (t.centroidOverF0, 2.5);
    EXPECT_LT (t.centroidOverF0, 6.0);
}
