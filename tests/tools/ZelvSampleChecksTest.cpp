// The checks every factory sample goes through: they accept a clean looped tone and catch a
// detuned one, a click at the loop join, clipping, a DC offset and markers the loader would
// have to correct; and a drone's strike-in that is missing, does not land on the steady tone,
// or does not strike in.

#include "tools/zelvcontent/ZelvSampleChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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
        ZelvSampleChecks::checkSample (r, "tone", data, sampleRate, stated, onset, onset + loop, 0, ZelvSampleChecks::Kind::chanter);
        return r;
    }
};

// A dark drone tone of 110 Hz looped over one second, after a strike-in of the given length
// whose level and pitch (in cents) follow the given curves of the time since its beginning.
struct StrikingDrone
{
    static constexpr int loop = 44100, cycles = 110, harmonics = 20;
    int strike = 0;
    juce::AudioBuffer<float> data;

    StrikingDrone (double seconds, std::function<double (double)> level, std::function<double (double)> cents)
        : strike ((int) (seconds * sampleRate))
    {
        data.setSize (1, strike + loop + 2);
        const auto twoPi = juce::MathConstants<double>::twoPi;
        std::vector<double> extraPhase ((size_t) strike + 1, 0.0);

        // The phase the pitch curve adds, summed backwards from the loop start.
        for (int i = strike - 1; i >= 0; --i)
            extraPhase[(size_t) i] = extraPhase[(size_t) i + 1]
                                     - twoPi * freq() / sampleRate * (std::pow (2.0, cents (i / sampleRate) / 1200.0) - 1.0);

        for (int i = 0; i < data.getNumSamples(); ++i)
        {
            const auto inStrike = i < strike;
            const auto phase = twoPi * cycles * (i - strike) / loop + (inStrike ? extraPhase[(size_t) i] : 0.0);
            double v = 0;

            for (int k = 1; k <= harmonics; ++k)
                v += std::sin (k * phase + 0.3 * k) / k;

            data.setSample (0, i, (float) (0.2 * v * (inStrike ? level (i / sampleRate) : 1.0)));
        }
    }

    static double freq() { return cycles * sampleRate / loop; }

    ZelvSampleChecks::Report check()
    {
        ZelvSampleChecks::Report r;
        ZelvSampleChecks::checkSample (r, "drone", data, sampleRate, freq(), strike, strike + loop, 0, ZelvSampleChecks::Kind::drone);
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

TEST (ZelvSampleChecks, ADroneStrikesInBeforeItsLoopAndLandsOnTheSteadyTone)
{
    // A reed catching: its level rises within a tenth of a second, its pitch settles from 25
    // cents flat over a third of a second, both landing exactly on the loop.
    auto rising = [] (double t) { return std::pow (1.0 - std::exp (-t / 0.02), 3.0); };
    auto settling = [] (double t) { return -25.0 * std::exp (-t / 0.1) * (t < 0.3 ? 1.0 : 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * (t - 0.3) / 0.1)); };
    auto steady = [] (double) { return 1.0; };
    auto inTune = [] (double) { return 0.0; };
    auto flat = [] (double) { return -10.0; };
    auto halfLevel = [] (double) { return 0.5; };

    struct Case
    {
        const char* what;
        double seconds;
        std::function<double (double)> level, cents;
        const char* error;   // expected among the errors, or none
        const char* warning; // expected among the warnings, or none
    };

    const Case cases[] = {
        { "a reed striking in", 0.4, rising, settling, nullptr, nullptr },
        { "no room for a strike-in", 0.05, rising, settling, "no strike-in", nullptr },
        { "still flat at the loop start", 0.4, rising, flat, "strike-in ends", nullptr },
        { "a step up into the loop", 0.4, halfLevel, settling, "strike-in's join", nullptr },
        { "a fade without the reed's pitch", 0.4, rising, inTune, nullptr, "catches at" },
        { "the steady tone from the first sample", 0.4, steady, inTune, nullptr, "opens at" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StrikingDrone drone (c.seconds, c.level, c.cents);
        const auto report = drone.check();
        const auto errors = report.errors.joinIntoString ("\n"), warnings = report.warnings.joinIntoString ("\n");

        if (c.error == nullptr)
            EXPECT_TRUE (errors.isEmpty()) << errors;
        else
            EXPECT_TRUE (errors.contains (c.error)) << errors;

        if (c.warning == nullptr)
            EXPECT_TRUE (warnings.isEmpty()) << warnings;
        else
            EXPECT_TRUE (warnings.contains (c.warning)) << warnings;
    }
}
