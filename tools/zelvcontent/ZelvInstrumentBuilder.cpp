/*
 * Turns an instrument's settings into a list of tuned samples, synthesises them and describes them
 * in XML. build first works out each note's number, name and target frequency, from ratios for a
 * chanter or from single lines for drones, and then runs one synthesis job per sample. definition
 * depends on a finished build, because frequency and loop points come from the synthesised audio.
 * Faulty settings throw before any synthesis of the samples is started.
 */
#include "ZelvInstrumentBuilder.h"

#include "ZelvPackageWriter.h"

#include <cmath>
#include <future>
#include <stdexcept>

namespace
{
[[noreturn]] void fail (const ZelvTextTable::Section& s, const juce::String& what)
{
    throw std::runtime_error ((s.where() + ": " + what).toStdString());
}

juce::String fileNameFor (const juce::String& name)
{
    // Spaces and sharps are replaced before the filter, which would otherwise drop them: "Low A#"
    // becomes "low_as".
    return name.toLowerCase().replaceCharacter ('#', 's').replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_-");
}

juce::String number (double v, int decimals)
{
    auto text = juce::String (v, decimals);

    // Stops at one decimal, so 466.160000 becomes 466.16 and 440.000000 becomes 440.0.
    while (text.containsChar ('.') && text.endsWithChar ('0') && ! text.endsWith (".0"))
        text = text.dropLastCharacters (1);

    return text;
}
}

juce::String ZelvInstrumentBuilder::noteName (int note)
{
    static const char* names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    // For 70 the remainder 10 picks Bb, and 70 / 12 - 2 gives 3. Adding 12 before the second
    // remainder keeps the index from going negative.
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12 - 2);
}

ZelvInstrumentBuilder::Instrument ZelvInstrumentBuilder::build (const ZelvTextTable::Section& s)
{
    Instrument instrument;
    instrument.id = s.name;
    instrument.name = s.require ("name");
    instrument.entry = s.require ("entry");
    // Any kind other than "chanter" is built as drones.
    instrument.chanter = s.kind == "chanter";
    instrument.keynote = (int) s.getDouble ("keynote", 70);
    const auto keynoteHz = ZelvTextTable::parseNumber (s.require ("keynote_hz"), s.where());
    const auto folder = s.require ("sample_folder");

    if (instrument.chanter)
    {
        const auto range = s.getNumbers ("notes");
        const auto ratios = s.getNumbers ("ratios");
        auto names = juce::StringArray::fromTokens (s.get ("sample_names"), ",", "");
        names.trim();
        names.removeEmptyStrings();

        // The range has to include 0, so that the loop below meets the keynote and sets
        // referenceIndex.
        if (range.size() != 2 || range[0] > 0 || range[1] < 0)
            fail (s, "\"notes\" is \"lowest highest\" around the keynote");

        if (ratios.size() != 12)
            fail (s, "\"ratios\" needs one ratio per pitch class");

        // Both ends count: "-2 12" gives 15 notes.
        const auto count = (int) (range[1] - range[0]) + 1;

        if (! names.isEmpty() && names.size() != count)
            fail (s, "\"sample_names\" needs " + juce::String (count) + " names");

        for (int i = 0; i < count; ++i)
        {
            const auto offset = (int) range[0] + i;
            const auto pitchClass = ((offset % 12) + 12) % 12;
            // Goes down correctly below the keynote: offset -2 has pitch class 10 and octave (-2 -
            // 10) / 12 = -1, so its frequency is the keynote times ratio 10, halved.
            const auto octave = (offset - pitchClass) / 12;
            Sample sample;
            sample.note = instrument.keynote + offset;
            sample.name = names.isEmpty() ? noteName (sample.note) : names[i];
            sample.targetHz = keynoteHz * ratios[(size_t) pitchClass] * std::pow (2.0, octave);

            if (offset == 0)
                instrument.referenceIndex = i;

            instrument.samples.push_back (sample);
        }
    }
    else
    {
        for (auto& line : s.getAll ("sample"))
        {
            auto parts = juce::StringArray::fromTokens (line, ",", "");
            parts.trim();

            if (parts.size() != 3)
                fail (s, "a drone sample is \"NAME, semitones, ratio\"");

            Sample sample;
            sample.name = parts[0];
            // The semitones set only the note number; the pitch that sounds comes from the ratio.
            // "Bass, -12, 0.5" is 12 notes lower at half the keynote's frequency.
            sample.note = instrument.keynote + (int) ZelvTextTable::parseNumber (parts[1], s.where());
            sample.targetHz = keynoteHz * ZelvTextTable::parseNumber (parts[2], s.where());
            instrument.samples.push_back (sample);
        }

        if (instrument.samples.empty())
            fail (s, "drones need at least one \"sample\"");
    }

    const auto timbre = ZelvTimbre::fromSection (s);
    ZelvPipeSynth::Request request;
    request.loopSeconds = s.getDouble ("loop_seconds", 1.5);
    request.onsetSeconds = s.getDouble ("onset_seconds", 0.03);
    request.strike = ZelvStrikeIn::fromSection (s);

    std::vector<std::future<ZelvPipeNote>> jobs;

    for (size_t i = 0; i < instrument.samples.size(); ++i)
    {
        auto& sample = instrument.samples[i];
        sample.file = folder + "/" + fileNameFor (instrument.id + "_" + juce::String (sample.note) + "_" + sample.name) + ".wav";
        auto r = request;
        r.targetHz = sample.targetHz;
        // Id and position give each sample its own seed that is the same on every build. Inserting
        // a sample shifts the seeds of those after it.
        r.seed = (juce::uint32) (juce::String (instrument.id).hashCode() + 7919 * (int) i);
        // Timbre and request are captured by value, because r ends with this round of the loop
        // while the job may still be running.
        jobs.push_back (std::async (std::launch::async, [timbre, r] { return ZelvPipeSynth::synthesise (timbre, r); }));
    }

    // Results are collected in the order of the samples, whichever job ends first. get() rethrows
    // a job's exception here, and the remaining futures then wait for their jobs as they are
    // destroyed.
    for (size_t i = 0; i < jobs.size(); ++i)
        instrument.samples[i].audio = jobs[i].get();

    return instrument;
}

juce::String ZelvInstrumentBuilder::definition (const Instrument& instrument)
{
    juce::XmlElement root ("ZELV_INSTRUMENT");
    root.setAttribute ("NAME", instrument.name);

    // Only a chanter's definition records the keynote's number.
    if (instrument.chanter)
        root.setAttribute ("Bb3", instrument.keynote);

    for (auto& sample : instrument.samples)
    {
        auto* e = root.createNewChildElement ("SAMPLE");
        // Each value becomes a child element with text, not an attribute.
        auto value = [e] (const char* tag, const juce::String& text) { e->createNewChildElement (tag)->addTextElement (text); };
        value ("NAME", sample.name);
        value ("FILE", sample.file);
        // This is the frequency the synthesised note reports, not the targetHz that was asked for.
        value ("FREQ", number (sample.audio.frequency, 6));
        value ("PITCH", "1.0");
        value ("GAIN", "1.0");
        value ("NOTE", juce::String (sample.note));
        value ("START", juce::String (sample.audio.loopStart));
        value ("END", juce::String (sample.audio.loopEnd));
        value ("CROSS", "0");
    }

    return ZelvPackageWriter::toDocument (root);
}
