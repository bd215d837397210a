#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// Measurements of the factory samples and of the packages that hold them, shared by the
// content tool's self-check (run each time the library is generated) and by the tests.
// A looped sample passes when its pitch is within 2 cents of its FREQ, the loop end runs
// into the loop start within the waveform's own sample-to-sample range (level and slope),
// nothing clips, it has no DC offset and its markers are ones the loader keeps as they are.
// A drone sample also holds a strike-in before its loop start, which runs into the loop start
// the same way and has settled onto the steady tone's pitch and level by then.
struct ZelvSampleChecks
{
    static constexpr double maxCents = 2.0;
    static constexpr float clipLevel = 0.99f;
    static constexpr double maxDcOffset = 0.002;

    enum class Kind
    {
        chanter, // looped
        drone,   // looped, with a strike-in before the loop
        effect   // one-shot
    };

    static Kind kindOfEntry (const juce::String& entry)
    {
        if (entry.endsWithIgnoreCase (".CHT"))
            return Kind::chanter;

        return entry.endsWithIgnoreCase (".DRO") ? Kind::drone : Kind::effect;
    }

    struct Report
    {
        juce::StringArray errors, warnings;
    };

    struct TimbreFigures
    {
        double centroidOverF0 = 0;
        int harmonicsAbove60dB = 0;
        int strongestHarmonic = 0;
    };

    // A stretch of samples under a Hann window.
    static std::vector<double> windowed (const float* x, int n)
    {
        std::vector<double> w ((size_t) n);

        for (int i = 0; i < n; ++i)
            w[(size_t) i] = x[i] * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1)));

        return w;
    }

    // |X(hz)| of a windowed stretch.
    static double magnitudeAt (const std::vector<double>& w, double hz, double sampleRate)
    {
        const auto step = juce::MathConstants<double>::twoPi * hz / sampleRate;
        const auto cw = std::cos (step), sw = std::sin (step);
        double re = 0, im = 0, c = 1, s = 0;

        for (auto v : w)
        {
            re += v * c;
            im -= v * s;
            const auto nc = c * cw - s * sw;
            s = s * cw + c * sw;
            c = nc;
        }

        return std::sqrt (re * re + im * im);
    }

    // The frequency near the expected one at which the first three harmonics peak together.
    static double measurePitch (const float* x, int n, double sampleRate, double expectedHz)
    {
        const auto w = windowed (x, n);
        auto score = [&] (double hz)
        {
            double sum = 0;

            for (int k = 1; k <= 3; ++k)
                if (k * hz < sampleRate * 0.45)
                    sum += magnitudeAt (w, k * hz, sampleRate);

            return sum;
        };

        auto at = [expectedHz] (double cents) { return expectedHz * std::pow (2.0, cents / 1200.0); };
        auto best = -30.0;
        auto bestScore = -1.0;

        for (double cents = -30; cents <= 30; cents += 1.0)
            if (const auto v = score (at (cents)); v > bestScore)
            {
                bestScore = v;
                best = cents;
            }

        // Golden-section search inside the best 1-cent step on either side.
        auto lo = best - 1.0, hi = best + 1.0;
        const auto g = 0.5 * (std::sqrt (5.0) - 1.0);
        auto a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        auto fa = score (at (a)), fb = score (at (b));

        while (hi - lo > 0.002)
        {
            if (fa > fb)
            {
                hi = b; b = a; fb = fa;
                a = hi - g * (hi - lo); fa = score (at (a));
            }
            else
            {
                lo = a; a = b; fa = fb;
                b = lo + g * (hi - lo); fb = score (at (b));
            }
        }

        return at (0.5 * (lo + hi));
    }

    static TimbreFigures measureTimbre (const float* x, int n, double sampleRate, double f0)
    {
        const auto w = windowed (x, n);
        std::vector<double> power;

        for (int k = 1; k * f0 < sampleRate * 0.48; ++k)
            power.push_back (std::pow (magnitudeAt (w, k * f0, sampleRate), 2.0));

        TimbreFigures t;

        if (power.empty())
            return t;

        const auto top = *std::max_element (power.begin(), power.end());
        double weighted = 0, total = 0;

        for (size_t i = 0; i < power.size(); ++i)
        {
            weighted += (double) (i + 1) * f0 * power[i];
            total += power[i];

            if (10.0 * std::log10 (power[i] / top + 1e-30) > -60.0)
                ++t.harmonicsAbove60dB;

            if (power[i] == top)
                t.strongestHarmonic = (int) i + 1;
        }

        t.centroidOverF0 = weighted / total / f0;
        return t;
    }

    // Markers as the loader and the player use them: the loop [start, end) lies inside the
    // data with one more sample after it, and the cross-fade reads inside the loop.
    static juce::StringArray checkMarkers (int length, int start, int end, int cross, bool looped)
    {
        juce::StringArray problems;

        if (! looped)
        {
            if (start != 0 || end != 0 || cross != 0)
                problems.add ("a one-shot sample has loop markers");

            return problems;
        }

        if (start < 0 || cross < 0)
            problems.add ("negative START or CROSS");

        if (end <= start)
            problems.add ("END " + juce::String (end) + " is not after START " + juce::String (start));

        if (end > length - 2)
            problems.add ("END " + juce::String (end) + " leaves no sample after the loop (length " + juce::String (length) + ")");

        if (cross > end - start)
            problems.add ("CROSS " + juce::String (cross) + " is longer than the loop");

        if (end - start < 2000)
            problems.add ("loop of " + juce::String (end - start) + " samples is too short to sound steady");

        return problems;
    }

    // The join from the loop's last sample to its first must look like any other step of the
    // loop: the step itself and the change of slope on both sides of it.
    static juce::StringArray checkLoopJoin (const float* d, int start, int end)
    {
        return checkJoin (d, start, end, end, "loop join");
    }

    // The same for the strike-in's last sample running into the loop's first.
    static juce::StringArray checkStrikeInJoin (const float* d, int start, int end)
    {
        return checkJoin (d, start, end, start, "strike-in's join to the loop");
    }

    // The samples d[before - 2], d[before - 1], then d[start], d[start + 1], against the
    // largest step and bend inside the loop [start, end).
    static juce::StringArray checkJoin (const float* d, int start, int end, int before, const juce::String& what)
    {
        juce::StringArray problems;

        if (end - start < 16 || before < 2)
            return problems;

        // The normal range, from the body of the loop (away from the join itself).
        double maxStep = 0, maxBend = 0;

        for (int i = start + 4; i < end - 5; ++i)
        {
            maxStep = juce::jmax (maxStep, (double) std::abs (d[i + 1] - d[i]));
            maxBend = juce::jmax (maxBend, (double) std::abs (d[i + 1] - 2 * d[i] + d[i - 1]));
        }

        const auto last = d[before - 1], beforeLast = d[before - 2], first = d[start], second = d[start + 1];
        const auto step = std::abs (first - last);
        const auto bendIn = std::abs (first - 2 * last + beforeLast);
        const auto bendOut = std::abs (second - 2 * first + last);

        // The join may be the loop's largest step or bend by chance; a margin keeps that from failing.
        maxStep *= 1.1;
        maxBend *= 1.1;

        if (step > maxStep)
            problems.add (what + " steps by " + juce::String (step, 5) + ", more than the loop's largest step " + juce::String (maxStep, 5));

        if (bendIn > maxBend || bendOut > maxBend)
            problems.add (what + " bends the waveform by " + juce::String (juce::jmax (bendIn, bendOut), 5)
                          + ", more than anywhere in the loop (" + juce::String (maxBend, 5) + ")");

        return problems;
    }

    static double rmsOf (const float* d, int n)
    {
        double energy = 0;

        for (int i = 0; i < n; ++i)
            energy += (double) d[i] * d[i];

        return std::sqrt (energy / juce::jmax (1, n));
    }

    static double decibels (double ratio) { return 20.0 * std::log10 (juce::jmax (ratio, 1e-9)); }

    // What a drone's strike-in does before its loop start [0, start): how far below the steady
    // level it begins, how flat the reed is once it has caught (its first window at -6 dB or
    // louder), and where pitch and level stand just before the loop start.
    struct StrikeInFigures
    {
        double seconds = 0;
        double openingDb = 0;     // its first 30 ms against the loop's level
        double catchCents = 0;    // the 60 ms after it first reaches -6 dB, against FREQ
        double settledCents = 0;  // its last 60 ms, against FREQ
        double settledDb = 0;     // its last 60 ms against the loop's level
    };

    static constexpr double strikeInWindowSeconds = 0.06;

    static StrikeInFigures measureStrikeIn (const float* d, double sampleRate, double freq, int start, int end)
    {
        StrikeInFigures f;
        const auto window = (int) (strikeInWindowSeconds * sampleRate);
        const auto steady = rmsOf (d + start, end - start);
        auto cents = [&] (int from) { return 1200.0 * std::log2 (measurePitch (d + from, window, sampleRate, freq) / freq); };

        f.seconds = start / sampleRate;
        f.openingDb = decibels (rmsOf (d, juce::jmin (start, (int) (0.03 * sampleRate))) / steady);

        const auto frame = (int) (0.01 * sampleRate);
        auto caught = 0;

        while (caught + frame < start && rmsOf (d + caught, frame) < steady * 0.5)
            caught += frame;

        f.catchCents = cents (juce::jmin (caught, juce::jmax (0, start - window)));
        f.settledCents = cents (juce::jmax (0, start - window));
        f.settledDb = decibels (rmsOf (d + juce::jmax (0, start - window), window) / steady);
        return f;
    }

    // A drone strikes in over at least 0.15 s, from at least 6 dB below its steady level and
    // at least 5 cents flat, and lands within 2 cents and 1 dB of the steady tone.
    static void checkStrikeIn (Report& report, const juce::String& where, const float* d, double sampleRate, double freq, int start, int end)
    {
        for (auto& p : checkStrikeInJoin (d, start, end))
            report.errors.add (where + ": " + p);

        if (start < (int) (0.15 * sampleRate))
        {
            report.errors.add (where + ": no strike-in before START (" + juce::String (start) + " samples)");
            return;
        }

        const auto f = measureStrikeIn (d, sampleRate, freq, start, end);

        if (std::abs (f.settledCents) > maxCents || std::abs (f.settledDb) > 1.0)
            report.errors.add (where + ": the strike-in ends " + juce::String (f.settledCents, 1) + " cents and "
                               + juce::String (f.settledDb, 1) + " dB from the steady tone");

        if (f.openingDb > -6.0 || f.catchCents > -5.0)
            report.warnings.add (where + ": the strike-in opens at " + juce::String (f.openingDb, 1) + " dB and catches at "
                                 + juce::String (f.catchCents, 1) + " cents (a drone reed strikes in from below both)");
    }

    static juce::StringArray checkLevels (const float* d, int length, int start, int end)
    {
        juce::StringArray problems;
        double peak = 0, sum = 0, loopSum = 0;

        for (int i = 0; i < length; ++i)
        {
            peak = juce::jmax (peak, (double) std::abs (d[i]));
            sum += d[i];

            if (i >= start && i < end)
                loopSum += d[i];
        }

        if (peak >= clipLevel)
            problems.add ("clips: peak " + juce::String (peak, 4));

        if (std::abs (sum / length) > maxDcOffset)
            problems.add ("DC offset " + juce::String (sum / length, 5));

        if (end > start && std::abs (loopSum / (end - start)) > maxDcOffset)
            problems.add ("DC offset in the loop " + juce::String (loopSum / (end - start), 5));

        return problems;
    }

    // Everything above for one sample of a definition; timbre figures outside the targets of a
    // chanter or a drone and a strike-in of another character are warnings (a designer may
    // want another character), the rest are errors.
    static void checkSample (Report& report, const juce::String& where, const juce::AudioBuffer<float>& data,
                             double sampleRate, double freq, int start, int end, int cross, Kind kind)
    {
        const auto looped = kind != Kind::effect;
        const auto* d = data.getReadPointer (0);
        const auto length = data.getNumSamples();
        auto add = [&] (const juce::StringArray& problems)
        {
            for (auto& p : problems)
                report.errors.add (where + ": " + p);
        };

        const auto markers = checkMarkers (length, start, end, cross, looped);
        add (markers);
        add (checkLevels (d, length, looped ? start : 0, looped ? end : length));

        if (! looped || ! markers.isEmpty())
            return;

        add (checkLoopJoin (d, start, end));
        const auto n = juce::jmin (end - start, (int) sampleRate);
        const auto measured = measurePitch (d + start, n, sampleRate, freq);
        const auto cents = 1200.0 * std::log2 (measured / freq);

        if (std::abs (cents) > maxCents)
            report.errors.add (where + ": sounds at " + juce::String (measured, 3) + " Hz, "
                               + juce::String (cents, 2) + " cents from FREQ " + juce::String (freq, 3));

        // A chanter's energy lies in its 2nd to 5th harmonics; a drone is darker, its energy in
        // its lowest three.
        const auto t = measureTimbre (d + start, n, sampleRate, freq);
        const auto chanter = kind == Kind::chanter;
        const auto centroid = chanter ? juce::Range<double> (2.5, 6.0) : juce::Range<double> (1.5, 4.0);
        const auto strongest = chanter ? juce::Range<int> (2, 6) : juce::Range<int> (1, 4);
        const auto harmonics = chanter ? 20 : 15;

        if (t.centroidOverF0 < centroid.getStart() || t.centroidOverF0 > centroid.getEnd() || t.harmonicsAbove60dB < harmonics
            || ! strongest.contains (t.strongestHarmonic))
            report.warnings.add (where + ": timbre outside the " + (chanter ? "chanter" : "drone") + " targets (centroid/f0 "
                                 + juce::String (t.centroidOverF0, 2) + ", " + juce::String (t.harmonicsAbove60dB)
                                 + " harmonics above -60 dB, strongest harmonic " + juce::String (t.strongestHarmonic) + ")");

        if (kind == Kind::drone)
            checkStrikeIn (report, where, d, sampleRate, freq, start, end);
    }

    // The text of a sample's value: the first child element whose tag matches without regard
    // to case, as the definition reader takes it.
    static juce::String valueOf (const juce::XmlElement& sample, const juce::String& tag, const juce::String& fallback)
    {
        for (auto* child : sample.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child->getAllSubText();

        return fallback;
    }

    static std::unique_ptr<juce::InputStream> openEntry (juce::ZipFile& zip, const juce::String& name)
    {
        const auto index = zip.getIndexOfFileName (name, false);
        return std::unique_ptr<juce::InputStream> (index >= 0 ? zip.createStreamForEntry (index) : nullptr);
    }

    // Every instrument definition of a package (".CHT", ".DRO", ".FX" entries) and every sample
    // it names.
    static Report checkPackage (juce::ZipFile& zip, const juce::String& packageName)
    {
        Report report;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto entry = zip.getEntry (i)->filename;
            const auto kind = kindOfEntry (entry);
            const auto definition = entry.endsWithIgnoreCase (".CHT") || entry.endsWithIgnoreCase (".DRO") || entry.endsWithIgnoreCase (".FX");

            if (entry.startsWith ("_") || ! definition)
                continue;

            const auto where = packageName + "/" + entry;
            const auto xml = juce::parseXML (openEntry (zip, entry)->readEntireStreamAsString());

            if (xml == nullptr || xml->getTagName() != "ZELV_INSTRUMENT")
            {
                report.errors.add (where + ": not a ZELV_INSTRUMENT document");
                continue;
            }

            if (xml->getStringAttribute ("NAME").isEmpty())
                report.errors.add (where + ": the instrument has no NAME");

            if (kind == Kind::chanter && ! xml->hasAttribute ("Bb3"))
                report.errors.add (where + ": a chanter without Bb3");

            if (xml->getNumChildElements() == 0)
                report.errors.add (where + ": no samples");

            juce::StringArray names;

            for (auto* sample : xml->getChildIterator())
            {
                const auto name = valueOf (*sample, "NAME", {});
                const auto file = valueOf (*sample, "FILE", {});
                const auto sampleWhere = where + " [" + name + "]";

                if (name.isEmpty() || names.contains (name))
                    report.errors.add (sampleWhere + ": missing or repeated sample NAME");

                names.add (name);
                auto stream = openEntry (zip, file);

                if (stream == nullptr || ! file.endsWithIgnoreCase (".wav"))
                {
                    report.errors.add (sampleWhere + ": FILE \"" + file + "\" is not a WAV entry of the package");
                    continue;
                }

                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

                if (reader == nullptr || reader->lengthInSamples < 4)
                {
                    report.errors.add (sampleWhere + ": unreadable WAV");
                    continue;
                }

                juce::AudioBuffer<float> data (1, (int) reader->lengthInSamples);
                reader->read (&data, 0, data.getNumSamples(), 0, true, false);

                const auto freq = valueOf (*sample, "FREQ", "0").getDoubleValue();
                const auto start = valueOf (*sample, "START", "0").getIntValue();
                const auto end = valueOf (*sample, "END", "0").getIntValue();
                const auto cross = valueOf (*sample, "CROSS", "0").getIntValue();

                if (freq <= 0)
                    report.errors.add (sampleWhere + ": FREQ is not above 0");
                else
                    checkSample (report, sampleWhere, data, reader->sampleRate, freq, start, end, cross, kind);
            }
        }

        return report;
    }
};
