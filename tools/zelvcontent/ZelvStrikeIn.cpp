/*
 * Reads the strike-in settings of a reed from a text section and renders them as curves with one
 * value per sample, covering the stretch before the loop. fromSection rejects settings that render
 * could not work with. render draws the moment the reed catches, shapes level, pitch and noise
 * from there, and fades what is still moving onto the steady tone so that the end meets the loop.
 * Its randomness comes from the seed alone, so equal settings and arguments give equal curves.
 */
#include "ZelvStrikeIn.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <stdexcept>
#include <tuple>

namespace
{
// White noise shaped by the filters, scaled to an RMS of 1.
template <typename Shape>
std::vector<double> shapedNoise (int n, juce::Random& random, Shape&& shape)
{
    // The shape function is called once per sample in time order, because the filters behind it
    // carry state from one sample to the next.
    std::vector<double> out ((size_t) n);
    double energy = 0;

    for (auto& v : out)
    {
        v = shape (random.nextDouble() * 2.0 - 1.0);
        energy += v * v;
    }

    const auto rms = std::sqrt (energy / juce::jmax (1, n));

    // Silent noise has an RMS of 0 and is divided by 1 instead, which leaves it at zero.
    for (auto& v : out)
        v /= rms > 0 ? rms : 1.0;

    return out;
}

// A slow random movement: white noise through two one-pole low-passes.
std::vector<double> wobble (int n, double hz, double sampleRate, juce::Random& random)
{
    // The share of the old value kept per sample: 40 Hz at 44100 Hz gives about 0.994, so each
    // step moves about 0.6 % towards the input.
    const auto a = std::exp (-juce::MathConstants<double>::twoPi * hz / sampleRate);
    double y1 = 0, y2 = 0;
    return shapedNoise (n, random, [&] (double x)
    {
        y1 = a * y1 + (1 - a) * x;
        y2 = a * y2 + (1 - a) * y1;
        return y2;
    });
}

// Reed noise: white noise in a band.
std::vector<double> bandNoise (int n, double lowHz, double highHz, double sampleRate, juce::Random& random)
{
    // Each filter type runs twice in series for steeper band edges. The array lives outside the
    // lambda so that the filter state lasts for the whole run.
    std::array<juce::IIRFilter, 4> filters;
    filters[0].setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, lowHz));
    filters[1].setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, lowHz));
    filters[2].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, highHz));
    filters[3].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, highHz));

    return shapedNoise (n, random, [&] (double x)
    {
        auto v = (float) x;

        for (auto& f : filters)
            v = f.processSingleSampleRaw (v);

        return (double) v;
    });
}
}

ZelvStrikeIn ZelvStrikeIn::fromSection (const ZelvTextTable::Section& s)
{
    ZelvStrikeIn strike;
    strike.settleSeconds = s.getDouble ("strike_seconds", 0);

    // With the strike-in off, the other keys are neither read nor checked.
    if (! strike.isOn())
        return strike;

    std::tie (strike.delayMinMs, strike.delayMaxMs) = s.getRange ("strike_delay_ms", { strike.delayMinMs, strike.delayMaxMs }, true);

    if (strike.delayMinMs < 0)
        throw std::runtime_error ((s.where() + ": \"strike_delay_ms\" cannot be negative").toStdString());

    // The member's own initial value is the fallback for a key that is absent.
    strike.riseMs = s.getDouble ("strike_rise_ms", strike.riseMs);
    strike.swellDb = s.getDouble ("strike_swell_db", strike.swellDb);
    strike.cents = s.getDouble ("strike_cents", strike.cents);
    strike.brightness = s.getDouble ("strike_brightness", strike.brightness);
    strike.raspDb = s.getDouble ("strike_rasp_db", strike.raspDb);
    strike.raspMs = s.getDouble ("strike_rasp_ms", strike.raspMs);
    strike.rasp = s.getDouble ("strike_rasp", strike.rasp);

    std::tie (strike.raspLowHz, strike.raspHighHz) = s.getRange ("strike_rasp_band_hz", { strike.raspLowHz, strike.raspHighHz });

    // render divides by the rise and rasp times; at the catch the elapsed time is 0 too, so a zero
    // here would give 0 / 0. The rise must also fit: strike_seconds of 0.5 allows at most 500 ms.
    if (strike.riseMs <= 0 || strike.raspMs <= 0 || strike.riseMs > 1000.0 * strike.settleSeconds || strike.rasp < 0 || strike.rasp > 1)
        throw std::runtime_error ((s.where() + ": the strike-in needs strike_rise_ms above 0 and within strike_seconds, "
                                               "strike_rasp_ms > 0 and strike_rasp within 0 .. 1").toStdString());

    return strike;
}

// The order of the random draws matters: delay, pitch flutter, level flutter, reed noise. Changing
// it changes the sound of every seed.
ZelvStrikeIn::Curves ZelvStrikeIn::render (double f0, double sampleRate, juce::uint32 seed) const
{
    juce::Random random ((juce::int64) seed);

    // When the reed catches. Every reed's strike-in has the same length, so that the reeds of a
    // set stand in the same relation to each other after a full start as after a short one.
    const auto length = juce::jmax (2, (int) std::lround ((delayMaxMs / 1000.0 + settleSeconds) * sampleRate));
    const auto delayMs = delayMinMs + (delayMaxMs - delayMinMs) * random.nextDouble();
    // Kept below length, so at least one sample follows the catch and the landing never divides by
    // zero. With delays of 20 to 80 ms, 0.5 s to settle and 44100 Hz, length is 25578; a draw of
    // 50 ms catches at 2205 and the landing starts at 18566.
    const auto catchAt = juce::jmin (length - 1, (int) std::lround (delayMs / 1000.0 * sampleRate));
    const auto settle = length - catchAt;

    // Over the last 30 % everything still moving is drawn smoothly onto the steady tone.
    const auto landingFrom = catchAt + (int) (0.7 * settle);
    auto landing = [&] (int i)
    {
        if (i < landingFrom)
            return 1.0;

        return 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * (i - landingFrom) / (length - landingFrom));
    };

    const auto rise = riseMs / 1000.0 / 3.28;                 // (1 - e^-3.28)^3 = -1 dB
    const auto swellAt = riseMs / 1000.0;
    // The extra gain at the swell's peak: 6 dB gives about 1.0, which doubles the level.
    const auto swell = std::pow (10.0, swellDb / 20.0) - 1.0;
    const auto glide = settle / sampleRate / 3.5;             // within 3 % of the catch's flatness at the end
    const auto raspDecay = raspMs / 1000.0;
    const auto raspGain = std::pow (10.0, raspDb / 20.0);
    const auto flutterCents = 20.0 * rasp;

    const auto pitchFlutter = wobble (length, 40.0, sampleRate, random);
    const auto levelFlutter = wobble (length, 70.0, sampleRate, random);
    const auto reedNoise = bandNoise (length, raspLowHz, raspHighHz, sampleRate, random);

    Curves c;
    c.level.resize ((size_t) length);
    c.catchLevel.resize ((size_t) length);
    c.phase.resize ((size_t) length + 1, 0.0);
    c.unevenness.resize ((size_t) length);
    c.noise.resize ((size_t) length);
    std::vector<double> deviation ((size_t) length); // cents from the steady pitch

    for (int i = 0; i < length; ++i)
    {
        const auto at = (size_t) i;
        const auto g = landing (i);

        if (i < catchAt)
        {
            // Air through the drone before the reed speaks.
            const auto t = (double) i / catchAt;
            c.level[at] = c.catchLevel[at] = c.unevenness[at] = 0;
            // Grows with the square of time, from nothing to 0.3 of the rasp gain, the value at
            // which the air term takes over at the catch.
            c.noise[at] = raspGain * 0.3 * t * t * reedNoise[at];
            // Held at full flatness so that the glide starts without a jump in pitch.
            deviation[at] = -cents;
            continue;
        }

        const auto u = (i - catchAt) / sampleRate;
        const auto risen = std::pow (1.0 - std::exp (-u / rise), 3.0);
        const auto x = u / swellAt;
        // The curve x * x * e^(2 - 2x) is 0 at the catch, peaks at exactly 1 when x is 1, and has
        // fallen to about 0.54 at x = 2.
        const auto swelling = swell * x * x * std::exp (2.0 * (1.0 - x));
        // Starts from 0 with a 4 ms time constant, so rasp and flutter do not click in at the
        // catch.
        const auto raspiness = (1.0 - std::exp (-u / 0.004)) * std::exp (-u / raspDecay) * g;
        const auto air = 0.3 * std::exp (-u / 0.02) * g;

        // The form 1 + (value - 1) * g gives the value itself while g is 1 and the steady level of
        // 1 as g nears 0. This curve leaves out the swell and flutter that level has.
        c.catchLevel[at] = 1.0 + (risen - 1.0) * g;
        c.level[at] = (1.0 + (risen * (1.0 + swelling) - 1.0) * g) * (1.0 + 0.4 * rasp * raspiness * levelFlutter[at]);
        c.unevenness[at] = 0.6 * rasp * raspiness;
        c.noise[at] = raspGain * (raspiness + air) * reedNoise[at];
        // Positive cents mean a flat start. The flutter fades with the rasp, leaving only the
        // glide.
        deviation[at] = -cents * std::exp (-u / glide) * g + flutterCents * raspiness * pitchFlutter[at];
    }

    // The phase the pitch deviation adds, summed backwards from the loop start (where it is 0).
    for (int i = length - 1; i >= 0; --i)
        c.phase[(size_t) i] = c.phase[(size_t) i + 1]
                              - juce::MathConstants<double>::twoPi * f0 / sampleRate * (std::pow (2.0, deviation[(size_t) i] / 1200.0) - 1.0);

    // Drops the extra entry that stood for the loop start, so phase is as long as the other
    // curves. Summing backwards from it puts any accumulated offset at the beginning, where the
    // reed is silent, and not at the join.
    c.phase.pop_back();
    return c;
}
