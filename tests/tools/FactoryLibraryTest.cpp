// The generated factory library: its packages pass the sample checks, its chanters cover the
// notes the modes, harmonies and note names need, its drones sit at the octaves below the
// keynote, its presets name existing samples, and its controller definitions are valid.

#include "tools/zelvcontent/ZelvSampleChecks.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
const juce::File library (ZELVANE_FACTORY_LIBRARY_DIR);

// One sample of an instrument: its MIDI note number and its frequency in Hz.
struct SampleInfo
{
    juce::String name;
    int note = 0;
    double freq = 0;
};

struct InstrumentInfo
{
    juce::String name, entry;
    bool chanter = false;
    // The MIDI number of the keynote, also 70 when the definition gives none. At A = 440 Hz, note
    // 70 is about 466.16 Hz.
    int bb3 = 70;
    std::vector<SampleInfo> samples;

    // The first sample with this note, or null. The pointer leads into the samples vector and
    // holds as long as that vector is left alone.
    const SampleInfo* sampleWithNote (int note) const
    {
        for (auto& s : samples)
            if (s.note == note)
                return &s;

        return nullptr;
    }
};

// Everything the tests need from the packages, read once in the constructor. Instruments are
// reduced to names, notes and frequencies, while preset lists and controller definitions stay as
// XML. An entry of those two kinds that does not parse is kept as null, so that a test can report
// it.
struct Library
{
    std::vector<InstrumentInfo> instruments;
    std::vector<std::unique_ptr<juce::XmlElement>> presetLists, controllers;
    juce::Array<juce::File> packages;

    Library()
    {
        for (auto& file : library.findChildFiles (juce::File::findFiles, false, "*.ZVL"))
        {
            packages.add (file);
            juce::ZipFile zip (file);

            for (int i = 0; i < zip.getNumEntries(); ++i)
            {
                const auto entry = zip.getEntry (i)->filename;
                // Parsing waits until the extension has matched, so the other entries of a
                // package, such as audio, are not read as XML. The lambda refers to zip and entry
                // and must not leave this iteration.
                auto xml = [&] { return juce::parseXML (ZelvSampleChecks::openEntry (zip, entry)->readEntireStreamAsString()); };

                if (entry.endsWithIgnoreCase (".PST"))
                    presetLists.push_back (xml());
                else if (entry.endsWithIgnoreCase (".CTM"))
                    controllers.push_back (xml());
                else if (entry.endsWithIgnoreCase (".CHT") || entry.endsWithIgnoreCase (".DRO"))
                {
                    auto root = xml();
                    InstrumentInfo info;
                    info.name = root->getStringAttribute ("NAME");
                    info.entry = entry;
                    info.chanter = entry.endsWithIgnoreCase (".CHT");
                    info.bb3 = root->getIntAttribute ("Bb3", 70);

                    for (auto* s : root->getChildIterator())
                        info.samples.push_back ({ ZelvSampleChecks::valueOf (*s, "NAME", {}),
                                                  ZelvSampleChecks::valueOf (*s, "NOTE", "0").getIntValue(),
                                                  ZelvSampleChecks::valueOf (*s, "FREQ", "0").getDoubleValue() });

                    instruments.push_back (std::move (info));
                }
            }
        }
    }

    // Searches the instruments of all packages, so a preset may name one from another package; the
    // first match wins. The pointer stays valid because the vector no longer grows after the
    // constructor.
    const InstrumentInfo* find (const juce::String& name) const
    {
        for (auto& i : instruments)
            if (i.name == name)
                return &i;

        return nullptr;
    }
};

// Built at the first call and shared by the tests, so the packages are read once, and not at all
// when the tests are merely listed.
const Library& factory()
{
    static const Library l;
    return l;
}

// The interval from b up to a, negative when a is lower: 100 cents are a semitone and 1200 an
// octave, so 880 against 440 gives 1200. A frequency of 0 for a gives minus infinity, which fails
// the limits below.
double cents (double a, double b)
{
    return 1200.0 * std::log2 (a / b);
}
}

TEST (FactoryLibrary, EveryPackagePassesTheSampleChecksAndMeetsTheTimbreTargets)
{
    // Without this, an empty or missing folder would let the loop below pass with nothing checked.
    ASSERT_GE (factory().packages.size(), 3) << "no factory library in " << library.getFullPathName();

    for (auto& package : factory().packages)
    {
        juce::ZipFile zip (package);
        const auto report = ZelvSampleChecks::checkPackage (zip, package.getFileName());
        EXPECT_TRUE (report.errors.isEmpty()) << package.getFileName() << ": " << report.errors.joinIntoString ("\n");
        // Warnings fail the test just as errors do.
        EXPECT_TRUE (report.warnings.isEmpty()) << package.getFileName() << ": " << report.warnings.joinIntoString ("\n");
    }
}

TEST (FactoryLibrary, ChantersCoverEveryNoteTheModesHarmoniesAndNoteNamesNeed)
{
    std::set<int> keynotes;

    for (auto& chanter : factory().instruments)
    {
        if (! chanter.chanter)
            continue;

        SCOPED_TRACE (chanter.name.toStdString());
        keynotes.insert (chanter.bb3);

        // A tone below the low G (the modes' lowest note) to the high A sharp, every semitone.
        for (int offset = -3; offset <= 13; ++offset)
        {
            // With the keynote at 70 this asks for the 17 notes from 67 to 83.
            const auto* s = chanter.sampleWithNote (chanter.bb3 + offset);
            ASSERT_NE (s, nullptr) << "no note " << chanter.bb3 + offset;
            // The pipe's own scale stays within a fifth of a semitone of equal temperament.
            const auto tempered = 440.0 * std::pow (2.0, (s->note - 69) / 12.0);
            // For note 70, 20 cents are about 5.4 Hz. The keynote is held far closer below, to 0.1
            // cent, or about 0.03 Hz.
            EXPECT_LT (std::abs (cents (s->freq, tempered)), 20.0) << s->name;
        }

        // The keynote is the tempered note at A = 440 Hz, so that the instrument starts in tune.
        EXPECT_LT (std::abs (cents (chanter.sampleWithNote (chanter.bb3)->freq, 440.0 * std::pow (2.0, (chanter.bb3 - 69) / 12.0))), 0.1);
    }

    // Also fails when no chanter was found at all, in which case the loop above checked nothing.
    EXPECT_GE (keynotes.size(), 2u) << "two chanters of different pitch";
}

TEST (FactoryLibrary, DronesSitExactlyOneAndTwoOctavesBelowTheirChantersKeynote)
{
    for (auto& presets : factory().presetLists)
        for (auto* preset : presets->getChildWithTagNameIterator ("PRESET"))
        {
            SCOPED_TRACE (preset->getStringAttribute ("NAME").toStdString());
            // Filled by the loop below according to the voice's ISCHANTER flag. The first element
            // of a voice stands for the whole voice's instrument, and an unknown instrument leaves
            // null, which the assertion after the loop catches.
            const InstrumentInfo* chanter = nullptr;
            const InstrumentInfo* drones = nullptr;

            for (auto* voice : preset->getChildWithTagNameIterator ("VOICE"))
                (voice->getIntAttribute ("ISCHANTER") != 0 ? chanter : drones) = factory().find (voice->getChildElement (0)->getStringAttribute ("INSTRUMENT"));

            ASSERT_TRUE (chanter != nullptr && drones != nullptr);
            const auto keynote = chanter->sampleWithNote (chanter->bb3)->freq;
            // With the keynote at 70, the bass is note 46 (about 116.5 Hz) and the tenor 58 (about
            // 233.1 Hz). Multiplied by 4 and by 2, both should land on the chanter's 466.16 Hz.
            const auto* bass = drones->sampleWithNote (chanter->bb3 - 24);
            const auto* tenor = drones->sampleWithNote (chanter->bb3 - 12);
            ASSERT_TRUE (bass != nullptr && tenor != nullptr);
            // At 466 Hz, 0.05 cent is about 0.013 Hz, a beat of more than a minute.
            EXPECT_LT (std::abs (cents (bass->freq * 4, keynote)), 0.05);
            EXPECT_LT (std::abs (cents (tenor->freq * 2, keynote)), 0.05);
        }
}

TEST (FactoryLibrary, PresetsPlayExistingSamplesFromTheirKeynote)
{
    // Counts the presets of all lists. With the flag below it keeps the test from passing on a
    // library without presets.
    auto names = 0;
    auto startPresetFound = false;

    for (auto& list : factory().presetLists)
    {
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getTagName(), "ZELV_PRESET_LIST");
        EXPECT_TRUE (list->getStringAttribute ("NAME").isNotEmpty());

        for (auto* preset : list->getChildWithTagNameIterator ("PRESET"))
        {
            ++names;
            startPresetFound = startPresetFound || preset->getStringAttribute ("NAME") == "Highland Pipes";
            auto voices = 0;

            for (auto* voice : preset->getChildWithTagNameIterator ("VOICE"))
            {
                ++voices;

                for (auto* note : voice->getChildIterator())
                {
                    const auto* instrument = factory().find (note->getStringAttribute ("INSTRUMENT"));
                    // Asserted rather than expected, because the instrument's samples are read
                    // right after.
                    ASSERT_NE (instrument, nullptr) << note->getStringAttribute ("INSTRUMENT");
                    auto found = false;

                    for (auto& s : instrument->samples)
                        found = found || s.name == note->getStringAttribute ("SAMPLE");

                    EXPECT_TRUE (found) << note->getStringAttribute ("SAMPLE");
                }

                if (voice->getIntAttribute ("ISCHANTER") != 0)
                {
                    // FONDAMENTALE is the zero-based position of the keynote among the voice's
                    // elements; when absent it counts as 0, the first. The sample at that position
                    // must be the one whose note is the instrument's keynote.
                    const auto* reference = voice->getChildElement (voice->getIntAttribute ("FONDAMENTALE"));
                    ASSERT_NE (reference, nullptr);
                    const auto* instrument = factory().find (reference->getStringAttribute ("INSTRUMENT"));
                    EXPECT_EQ (reference->getStringAttribute ("SAMPLE"), instrument->sampleWithNote (instrument->bb3)->name);
                }
                else
                {
                    // A missing MONO reads as 1 and fails, so a drone voice has to state 0
                    // explicitly.
                    EXPECT_EQ (voice->getNumChildElements(), 3);
                    EXPECT_EQ (voice->getIntAttribute ("MONO", 1), 0) << "all three drones sound together";
                }
            }

            EXPECT_EQ (voices, 2);
        }
    }

    EXPECT_GE (names, 2);
    EXPECT_TRUE (startPresetFound);
}

TEST (FactoryLibrary, ControllerDefinitionsAreValidAndIncludeTheDefaultType)
{
    std::set<int> ids;

    for (auto& ctm : factory().controllers)
    {
        ASSERT_NE (ctm, nullptr);
        EXPECT_TRUE (ctm->getStringAttribute ("name").isNotEmpty());
        // The fallback equals the invalid value, so a missing id and a written -1 fail alike.
        EXPECT_NE (ctm->getIntAttribute ("id", -1), -1);
        EXPECT_GT (ctm->getNumChildElements(), 0);

        // Both conditions are needed: a missing midi attribute would read as 0, which differs from
        // -1 and would pass the second one alone.
        for (auto* note : ctm->getChildIterator())
            EXPECT_TRUE (note->hasAttribute ("midi") && note->getIntAttribute ("midi") != -1);

        ids.insert (ctm->getIntAttribute ("id"));
    }

    // A set counts an id at most once, so this checks that type 2 is present, not that a single
    // definition has it.
    EXPECT_EQ (ids.count (2), 1u);
}

TEST (FactoryLibrary, PicturesExistForEveryPresetAndEveryInstrumentKindThePresetReaderNames)
{
    // These five must exist even if no preset shows them. The set merges them with the presets'
    // own pictures, so a shared one is checked once.
    std::set<juce::String> names { "ghb.png", "uilleanpipe.png", "gaita.png", "biniou_koz.png", "cornemuse_centre.png" };

    for (auto& list : factory().presetLists)
        for (auto* preset : list->getChildWithTagNameIterator ("PRESET"))
            if (preset->hasAttribute ("IMAGE"))
                names.insert (preset->getStringAttribute ("IMAGE"));

    for (auto& name : names)
    {
        const auto image = juce::ImageFileFormat::loadFrom (library.getChildFile ("bagpipe_img").getChildFile (name));
        ASSERT_TRUE (image.isValid()) << name;
        // The point probed below scales with the picture: at 440 x 270 it is (184, 151). The
        // multiplication comes first because 42 / 100 is 0 in integers.
        EXPECT_GE (image.getWidth(), 440) << name;
        EXPECT_GE (image.getHeight(), 270) << name;
        // Something is drawn in the middle (the bag), the corners stay clear.
        EXPECT_GT (image.getPixelAt (image.getWidth() * 42 / 100, image.getHeight() * 56 / 100).getAlpha(), 200) << name;
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1).getAlpha(), 0) << name;
    }
}

TEST (FactoryLibrary, IsPlacedBesideBothDeliverables)
{
    // Searches the whole build tree and counts only copies in one of the two expected places; a
    // copy whose folder is not named Library is passed over.
    auto placed = 0;

    for (auto& f : juce::File (ZELVANE_BINARY_DIR).findChildFiles (juce::File::findFiles, true, "zelvane_highland.ZVL"))
    {
        const auto folder = f.getParentDirectory();

        if (folder.getFileName() != "Library")
            continue;

        const auto parent = folder.getParentDirectory();
        // In the plug-in, Library lies in Resources, two levels below the .vst3 folder. For the
        // program it lies in Standalone, next to the executable itself.
        const auto inBundle = parent.getFileName() == "Resources" && parent.getParentDirectory().getParentDirectory().hasFileExtension ("vst3");
        const auto besideProgram = parent.getFileName() == "Standalone" && parent.getChildFile ("Zelvane").existsAsFile();
        placed += (inBundle || besideProgram) ? 1 : 0;
    }

    // Exactly two: a missing copy fails, and so does an extra one in either layout.
    EXPECT_EQ (placed, 2);
}
