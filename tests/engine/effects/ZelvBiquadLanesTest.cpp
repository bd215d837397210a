/*
 * Runs eight high shelves side by side in SIMD lanes and checks their accuracy and their decay.
 * runLanes packs one sample of each signal into registers, lets the lanes filter them and writes
 * the results back over the signals. The first test measures the lanes and a JUCE filter against
 * the same recursion computed in double; the second feeds silence after a burst until the output
 * is exactly zero. Filter states live in the lanes object, so successive runLanes calls continue
 * one signal.
 */
#include "engine/effects/ZelvBiquadLanes.h"

#include "EffectTestSignals.h"

#include <gtest/gtest.h>

using namespace zelvtest;

namespace
{
constexpr double rate = 48000.0;

// The sign scales a lane's output, so -1 gives the shelf's response inverted.
struct Shelf
{
    double frequency, q;
    float gain, sign;
};

// Eight different shelves, one of them negated, each lane fed its own noise.
const Shelf shelves[ZelvBiquadLanes::numLanes] { { 300, 0.5, 2.0f, 1 },   { 800, 0.7, 0.3f, 1 }, { 2000, 0.5, 1.8f, -1 },
                                                 { 5000, 1.5, 0.1f, 1 },  { 120, 0.4, 1.2f, 1 }, { 9000, 0.6, 1.9f, 1 },
                                                 { 30000, 0.5, 1.5f, 1 }, { 1500, 2.0, 1.0f, 1 } };

// Filters the signals in place, and the last block may be shorter. The signals must be equally
// long, with one for each lane: frame is not cleared, so a lane without a signal would be fed
// undefined values.
void runLanes (ZelvBiquadLanes& lanes, std::vector<std::vector<float>>& signals, int blockSize)
{
    const auto n = signals[0].size();
    for (size_t start = 0; start < n; start += (size_t) blockSize)
    {
        const int length = (int) std::min ((size_t) blockSize, n - start);
        using Register = ZelvBiquadLanes::Register;
        lanes.process (
            length, [&] (int i, Register* x)
            {
                // The register's raw loads and stores expect an aligned address, hence the alignas
                // here and in the output callback.
                alignas (Register::SIMDRegisterSize) float frame[ZelvBiquadLanes::numLanes];
                for (size_t l = 0; l < signals.size(); ++l)
                    frame[l] = signals[l][start + (size_t) i];
                for (size_t r = 0; r < ZelvBiquadLanes::numRegisters; ++r)
                    x[r] = Register::fromRawArray (frame + r * ZelvBiquadLanes::lanesPerRegister);
            },
            [&] (int i, const Register* y)
            {
                alignas (Register::SIMDRegisterSize) float frame[ZelvBiquadLanes::numLanes];
                for (size_t r = 0; r < ZelvBiquadLanes::numRegisters; ++r)
                    y[r].copyToRawArray (frame + r * ZelvBiquadLanes::lanesPerRegister);
                for (size_t l = 0; l < signals.size(); ++l)
                    signals[l][start + (size_t) i] = frame[l];
            });
    }
}
}

TEST (ZelvBiquadLanes, EachLaneFiltersItsOwnInputAsAJuceBiquadWithinItsRounding)
{
    // Each lane against the same filter (JUCE's coefficients) computed in double: the lanes may round
    // differently from a juce::IIRFilter, but no worse than it does.
    ZelvBiquadLanes lanes;
    std::vector<std::vector<float>> signals;
    std::vector<std::vector<double>> exact;
    std::vector<std::vector<float>> juceOutputs;
    for (int l = 0; l < (int) ZelvBiquadLanes::numLanes; ++l)
    {
        const auto& s = shelves[l];
        lanes.setHighShelf (l, rate, s.frequency, s.q, s.gain, s.sign);
        signals.push_back (noise (4096, 0.5f, (unsigned) l + 1));

        // The 30000 Hz shelf lies above half the sample rate, so the reference has to use the same
        // adjusted frequency as the lanes, or the two would be different filters.
        const auto coefficients = juce::IIRCoefficients::makeHighShelf (
            rate, ZelvBiquadLanes::usableFrequency (s.frequency, rate), s.q, s.gain);
        juce::IIRFilter reference;
        reference.setCoefficients (coefficients);
        auto filtered = signals.back();
        // The fixed length of 512 stays within the signal because 4096 is a multiple of it.
        for (size_t start = 0; start < filtered.size(); start += 512)
            reference.processSamples (filtered.data() + start, 512);
        for (auto& v : filtered)
            v *= s.sign;
        juceOutputs.push_back (filtered);

        const auto* c = coefficients.coefficients;
        double s1 = 0.0, s2 = 0.0;
        auto& out = exact.emplace_back();
        for (const float x : signals.back())
        {
            // The order matters: y needs the old s1, and s1 the old s2, before each is replaced.
            // The coefficients are already divided by the leading one, so 0 to 2 weigh the input
            // and 3 and 4 the output. The sign is applied to the stored result only, never to the
            // states.
            const double y = (double) c[0] * x + s1;
            s1 = (double) c[1] * x - (double) c[3] * y + s2;
            s2 = (double) c[2] * x - (double) c[4] * y;
            out.push_back (y * s.sign);
        }
    }

    const auto residualDb = [] (const std::vector<float>& output, const std::vector<double>& expected)
    {
        double difference = 0.0, level = 0.0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            difference += juce::square ((double) output[i] - expected[i]);
            level += juce::square (expected[i]);
        }
        return 10.0 * std::log10 (difference / level);
    };

    // This overwrites the inputs, so it has to follow the loop that computes both references from
    // them.
    runLanes (lanes, signals, 512);
    for (size_t l = 0; l < signals.size(); ++l)
    {
        const double ours = residualDb (signals[l], exact[l]), juces = residualDb (juceOutputs[l], exact[l]);
        EXPECT_LT (ours, -90.0) << "lane " << l;
        // 3 dB allows about twice JUCE's error power, on top of the fixed bound of -90 dB.
        EXPECT_LE (ours, juces + 3.0) << "lane " << l;
    }
}

TEST (ZelvBiquadLanes, DecaysToExactSilenceAfterABurstAndStaysThere)
{
    ZelvBiquadLanes lanes;
    for (int l = 0; l < (int) ZelvBiquadLanes::numLanes; ++l)
        lanes.setHighShelf (l, rate, shelves[l].frequency, shelves[l].q, shelves[l].gain, shelves[l].sign);
    std::vector<std::vector<float>> burst (ZelvBiquadLanes::numLanes, noise (512, 1.0f, 9));
    runLanes (lanes, burst, 512);

    int blocks = 0;
    // Each pass feeds a fresh block of zeros until one comes out entirely zero on every lane. The
    // counter also rises after that last block, so silence has to arrive within 399 blocks, about
    // 4.3 seconds, to pass the check below.
    for (bool silent = false; ! silent && blocks < 400; ++blocks)
    {
        std::vector<std::vector<float>> quiet (ZelvBiquadLanes::numLanes, std::vector<float> (512));
        runLanes (lanes, quiet, 512);
        silent = true;
        for (const auto& lane : quiet)
            silent = silent && peak (lane.data(), lane.size()) == 0.0;
    }
    EXPECT_LT (blocks, 400) << "the states never reached exact zero";

    // One more silent block shows that the zeros last and were not a brief gap in a tail still
    // running.
    std::vector<std::vector<float>> after (ZelvBiquadLanes::numLanes, std::vector<float> (512));
    runLanes (lanes, after, 512);
    for (const auto& lane : after)
        EXPECT_EQ (peak (lane.data(), lane.size()), 0.0);
}
