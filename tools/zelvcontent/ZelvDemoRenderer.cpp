/*
 * Mixes the samples of one preset into a stereo buffer and writes it as a 16-bit WAV file. render
 * finds the preset in the named package, while loadInstrument searches every package of the
 * library for the instruments it refers to. The drones are added first over the full length, then
 * the chanter's notes one after another, and the sum is scaled once at the end. Each Voice carries
 * its own read position, which has to be set before a note is played. Failures leave as
 * exceptions, and the old output file is deleted only after the mix is complete.
 */
#include "ZelvDemoRenderer.h"

#include "ZelvSampleChecks.h"

#include <cmath>
#include <stdexcept>

namespace
{
// One mono sample with its loop. next() does not compare its position with the length of the data,
// so start and end must lie inside it.
struct Voice
{
    juce::AudioBuffer<float> data;
    int start = 0, end = 0;
    int note = 0;
    double position = 0;
    float gain = 1, pan = 0;

    float next()
    {
        const auto v = data.getSample (0, (int) position);
        position += 1;

        // The end is exclusive: with start 100 and end 103, a voice set to 0 plays 0 to 102 once,
        // then 100, 101, 102 again and again.
        if ((int) position >= end)
            position = start;

        return v * gain;
    }
};

// Being noreturn lets loadInstrument finish with this call instead of a return value.
[[noreturn]] void fail (const juce::String& what)
{
    throw std::runtime_error (what.toStdString());
}

// The samples of one instrument definition of the library's packages, by sample name.
std::map<juce::String, Voice> loadInstrument (const juce::File& libraryFolder, const juce::String& instrumentName)
{
    // The first definition with the right name wins, so sorting the packages keeps the choice the
    // same whatever order the file system lists them in.
    auto packages = libraryFolder.findChildFiles (juce::File::findFiles, false, "*.ZVL");
    packages.sort();

    for (auto& package : packages)
    {
        juce::ZipFile zip (package);

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto entry = zip.getEntry (i)->filename;

            if (! (entry.endsWithIgnoreCase (".CHT") || entry.endsWithIgnoreCase (".DRO")))
                continue;

            auto xml = juce::parseXML (ZelvSampleChecks::openEntry (zip, entry)->readEntireStreamAsString());

            if (xml == nullptr || xml->getStringAttribute ("NAME") != instrumentName)
                continue;

            std::map<juce::String, Voice> voices;

            for (auto* sample : xml->getChildIterator())
            {
                Voice v;
                juce::WavAudioFormat wav;
                // The reader takes over the released stream, and the last argument has the stream
                // deleted if no reader can be made.
                std::unique_ptr<juce::AudioFormatReader> reader (
                    wav.createReaderFor (ZelvSampleChecks::openEntry (zip, ZelvSampleChecks::valueOf (*sample, "FILE", {})).release(), true));

                if (reader == nullptr)
                    fail ("unreadable sample in " + entry);

                // Only the left channel is read, into a buffer of one channel, because next() uses
                // channel 0 alone.
                v.data.setSize (1, (int) reader->lengthInSamples);
                reader->read (&v.data, 0, v.data.getNumSamples(), 0, true, false);
                v.start = ZelvSampleChecks::valueOf (*sample, "START", "0").getIntValue();
                v.end = ZelvSampleChecks::valueOf (*sample, "END", "0").getIntValue();
                v.note = ZelvSampleChecks::valueOf (*sample, "NOTE", "0").getIntValue();
                voices[ZelvSampleChecks::valueOf (*sample, "NAME", {})] = std::move (v);
            }

            return voices;
        }
    }

    fail ("no instrument \"" + instrumentName + "\" in the library");
}
}

void ZelvDemoRenderer::render (const juce::File& libraryFolder, const juce::String& packageName,
                               const juce::String& presetName, const juce::File& outputWav)
{
    juce::ZipFile zip (libraryFolder.getChildFile (packageName));
    std::unique_ptr<juce::XmlElement> preset;

    // The matching element is copied because the parsed list is destroyed before the next entry is
    // looked at. The search stops after the first list that has the name; within that list the
    // last match counts.
    for (int i = 0; i < zip.getNumEntries() && preset == nullptr; ++i)
        if (zip.getEntry (i)->filename.endsWithIgnoreCase (".PST"))
            if (auto list = juce::parseXML (ZelvSampleChecks::openEntry (zip, zip.getEntry (i)->filename)->readEntireStreamAsString()))
                for (auto* p : list->getChildWithTagNameIterator ("PRESET"))
                    if (p->getStringAttribute ("NAME") == presetName)
                        preset = std::make_unique<juce::XmlElement> (*p);

    if (preset == nullptr)
        fail ("no preset \"" + presetName + "\" in " + packageName);

    juce::XmlElement* chanterVoice = nullptr;
    juce::XmlElement* droneVoice = nullptr;

    // A voice without ISCHANTER counts as the chanter, and a later voice of the same kind replaces
    // an earlier one.
    for (auto* v : preset->getChildWithTagNameIterator ("VOICE"))
        (v->getIntAttribute ("ISCHANTER", 1) != 0 ? chanterVoice : droneVoice) = v;

    if (chanterVoice == nullptr || droneVoice == nullptr || chanterVoice->getFirstChildElement() == nullptr)
        fail ("the preset has no chanter or no drones");

    auto chanter = loadInstrument (libraryFolder, chanterVoice->getFirstChildElement()->getStringAttribute ("INSTRUMENT"));
    std::vector<Voice> drones;

    for (auto* n : droneVoice->getChildIterator())
    {
        // A drone without the attribute reads as 0 and stays silent.
        if (n->getIntAttribute ("ACTIVEATSTART") == 0)
            continue;

        auto instrument = loadInstrument (libraryFolder, n->getStringAttribute ("INSTRUMENT"));
        // at() throws if the instrument has no sample of that name, so a broken reference ends the
        // render instead of adding an empty voice.
        auto v = instrument.at (n->getStringAttribute ("SAMPLE"));
        v.gain = (float) n->getDoubleAttribute ("GAIN", 1.0);
        v.pan = (float) n->getDoubleAttribute ("PAN", 0.0);
        drones.push_back (std::move (v));
    }

    // The keynote is the preset's reference note; the scale is the pipe's own: mixolydian.
    const auto reference = chanterVoice->getChildElement (chanterVoice->getIntAttribute ("FONDAMENTALE"));
    const auto keynote = chanter.at (reference->getStringAttribute ("SAMPLE")).note;
    // These point into chanter, which must stay unchanged from here on. A step with no matching
    // note adds nothing and shortens the piece; a note that returns in the scale uses the same
    // Voice again.
    std::vector<Voice*> scale;

    for (auto offset : { -2, 0, 2, 4, 5, 7, 9, 10, 12, 10, 9, 7, 5, 4, 2, 0, -2, 0 })
        for (auto& [name, v] : chanter)
            if (v.note == keynote + offset)
                scale.push_back (&v);

    const double sampleRate = 44100;
    const auto droneOnly = (int) (2.5 * sampleRate);
    const auto noteLength = (int) (0.42 * sampleRate);
    // With all 18 steps found this is 110250 + 18 * 18522 + 66150 = 509796 frames, about 11.6
    // seconds.
    const auto total = droneOnly + noteLength * (int) scale.size() + (int) (1.5 * sampleRate);
    const auto fade = (int) (0.0046 * sampleRate);
    const auto chanterGain = 1.0f, droneGain = 0.8f;
    juce::AudioBuffer<float> out (2, total);
    out.clear();

    for (auto& d : drones)
    {
        // Drones begin at the first frame, so what lies before the loop is heard once as their
        // strike-in.
        d.position = 0;

        for (int i = 0; i < total; ++i)
        {
            const auto v = d.next() * droneGain * juce::jmin (1.0f, (total - i) / (float) (0.3 * sampleRate));
            // Panning only lowers the far side: a pan of 1 leaves the right at full level and the
            // left at 0.7.
            out.addSample (0, i, d.pan >= 0 ? v * (1.0f - 0.3f * d.pan) : v);
            out.addSample (1, i, d.pan < 0 ? v * (1.0f + 0.3f * d.pan) : v);
        }
    }

    for (size_t k = 0; k < scale.size(); ++k)
    {
        auto& v = *scale[k];
        // A chanter note begins inside its loop, without the onset. The reset is also needed
        // because an earlier step may have moved this Voice.
        v.position = v.start;
        const auto from = droneOnly + (int) k * noteLength;
        // Every note but the last runs on for the fade's 202 frames under the start of the next.
        // Halfway, at frame 101, one is at 0.5 and the other at 0.5, so the gains add up to 1. The
        // last note fills the rest of the piece.
        const auto length = k + 1 == scale.size() ? total - from : noteLength + fade;

        for (int i = 0; i < length && from + i < total; ++i)
        {
            auto e = juce::jmin (1.0f, i / (float) fade);

            if (k + 1 < scale.size() && i >= noteLength)
                e = 1.0f - (i - noteLength) / (float) fade;

            if (k + 1 == scale.size())
                e *= juce::jmin (1.0f, (length - i) / (float) (0.3 * sampleRate));

            const auto s = v.next() * chanterGain * e;
            out.addSample (0, from + i, s);
            out.addSample (1, from + i, s);
        }
    }

    const auto peak = out.getMagnitude (0, total);

    // The float buffer can hold sums above 1, so scaling here brings the loudest sample to 0.89
    // without clipping. A silent mix is left alone, as its peak cannot be divided by.
    if (peak > 0)
        out.applyGain (0.89f / peak);

    // A JUCE file stream appends to an existing file, so the old one has to go first.
    outputWav.deleteFile();
    outputWav.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV header when it is destroyed at the end of
    // this function.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (outputWav), sampleRate, 2, 16, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (out, 0, total))
        fail ("cannot write " + outputWav.getFullPathName());
}
