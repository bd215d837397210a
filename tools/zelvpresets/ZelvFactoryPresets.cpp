/*
 * Turns a fixed table of set-ups into the package of factory presets. writePackage() has a
 * PresetRecorder apply each set-up to one live engine and takes the preset XML the engine itself
 * produces. The results are gathered into one list per group, read back as a test, packed in
 * memory, checked and only then written to the library. Engine changes are partly deferred, so
 * settle() must run between the steps that depend on them. Any failure throws and ends the whole
 * run.
 */
#include "ZelvFactoryPresets.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvChanterSource.h"
#include "engine/ZelvDroneSource.h"
#include "platform/ZelvFolders.h"
#include "engine/ZelvInstrumentDefinition.h"
#include "engine/ZelvSampleDefinition.h"
#include "engine/ZelvSource.h"
#include "params/PresetGroup.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringParameter.h"
#include "tools/zelvcontent/ZelvPackageWriter.h"
#include "tools/zelvcontent/ZelvSampleChecks.h"

#include <juce_events/juce_events.h>

#include <stdexcept>

namespace juce
{
// JUCE's own function for handling one message of the system queue, declared by hand because its
// public headers do not offer it. The signature must match JUCE's, or the program will not link.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace ZelvIds;

namespace
{
// Being noreturn, it lets a function such as instrument() end in a failure without a return value.
[[noreturn]] void fail (const juce::String& what)
{
    throw std::runtime_error (what.toStdString());
}

// The engine's deferred reactions (instrument and sample changes) run on the message queue.
void settle()
{
    // Handling a message can post another, and other threads may post a little later, so the queue
    // is emptied five times with a short pause after each. Each call therefore takes at least
    // about 10 ms.
    for (int round = 0; round < 5; ++round)
    {
        // With true the call does not wait: it returns false once no message is pending, which
        // ends the loop.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (2);
    }
}

// The Highland chanter is bright and carries outdoors: a little less treble, an open hall.
// The smallpipe is soft and played indoors: some warmth below, a small room.
constexpr ZelvFactoryPresets::Colour highlandChanter { true, 0.30, 1.9, 0.65, true, 0.95, 1.00, 0.80 };
// The highland pair of colours is used by both "Highland Pipes" and "Highland Baritone Fifth", so
// a change here alters two presets.
constexpr ZelvFactoryPresets::Colour highlandDrones { true, 0.25, 1.9, 0.65, true, 1.10, 0.95, 0.85 };
constexpr ZelvFactoryPresets::Colour practiceChanter { true, 0.15, 1.2, 0.30, true, 0.95, 0.90, 0.65 };
constexpr ZelvFactoryPresets::Colour practiceDrones { true, 0.10, 1.2, 0.30, true, 1.00, 0.90, 0.75 };
constexpr ZelvFactoryPresets::Colour hallChanter { true, 0.45, 2.3, 0.90, true, 0.95, 1.05, 0.85 };
constexpr ZelvFactoryPresets::Colour hallDrones { true, 0.40, 2.3, 0.90, true, 1.15, 0.95, 0.80 };
constexpr ZelvFactoryPresets::Colour smallChanter { true, 0.22, 1.5, 0.40, true, 1.15, 1.05, 0.90 };
// Likewise the small pair serves both "Smallpipe in D" and "Smallpipe Fifth Drone".
constexpr ZelvFactoryPresets::Colour smallDrones { true, 0.18, 1.5, 0.40, true, 1.10, 1.00, 0.85 };
constexpr ZelvFactoryPresets::Colour kitchenChanter { true, 0.12, 1.0, 0.25, true, 1.20, 1.00, 0.80 };
constexpr ZelvFactoryPresets::Colour kitchenDrones { true, 0.10, 1.0, 0.25, true, 1.05, 0.95, 0.75 };
}

// The table's order is the order of the presets: set-ups with the same group name go into one list
// in the order given here. Instrument and sample names must match the library exactly, or
// recording fails. A drone that is switched off still needs a valid sample, because record() gives
// it a note all the same.
const std::vector<ZelvFactoryPresets::SetUp>& ZelvFactoryPresets::setUps()
{
    // The drones sound the chanter's keynote two and one octaves below (bass and tenors), or a
    // fifth above the keynote's lower octave (baritone), so every drone agrees with the chanter.
    static const std::vector<SetUp> all {
        { "Highland", "Highland Pipes", "Highland Chanter", "Highland Drones", "ghb.png",
          { { "Bass A", true, 1.0, 0.0 }, { "Tenor A", true, 0.7, -0.35 }, { "Tenor A (2)", true, 0.7, 0.35 } },
          1.0, 1.0, true, 0.5, highlandChanter, highlandDrones },
        { "Highland", "Highland Practice", "Highland Chanter", "Highland Drones", "ghb.png",
          { { "Bass A", true, 0.8, 0.0 }, { "Tenor A", true, 0.5, -0.2 }, { "Tenor A (2)", false, 0.5, 0.2 } },
          0.6, 1.0, false, 0.5, practiceChanter, practiceDrones },
        { "Highland", "Highland Baritone Fifth", "Highland Chanter", "Highland Drones", "ghb.png",
          { { "Bass A", true, 1.0, 0.0 }, { "Baritone E", true, 0.6, -0.35 }, { "Tenor A (2)", true, 0.7, 0.35 } },
          1.0, 1.0, true, 0.5, highlandChanter, highlandDrones },
        { "Highland", "Highland Great Hall", "Highland Chanter", "Highland Drones", "ghb.png",
          { { "Bass A", true, 1.0, 0.0 }, { "Tenor A", true, 0.75, -0.5 }, { "Tenor A (2)", true, 0.75, 0.5 } },
          1.0, 0.9, false, 0.5, hallChanter, hallDrones },
        { "Smallpipe", "Smallpipe in D", "Smallpipe in D", "Smallpipe Drones in D", "smallpipe.png",
          { { "Bass D", true, 1.0, 0.0 }, { "Tenor D", true, 0.7, -0.3 }, { "Tenor A", true, 0.5, 0.3 } },
          0.9, 1.0, false, 0.5, smallChanter, smallDrones },
        { "Smallpipe", "Smallpipe Kitchen Session", "Smallpipe in D", "Smallpipe Drones in D", "smallpipe.png",
          { { "Bass D", true, 0.7, 0.0 }, { "Tenor D", true, 0.5, -0.2 }, { "Tenor A", false, 0.5, 0.0 } },
          0.5, 1.0, false, 0.5, kitchenChanter, kitchenDrones },
        { "Smallpipe", "Smallpipe Fifth Drone", "Smallpipe in D", "Smallpipe Drones in D", "smallpipe.png",
          { { "Bass D", true, 1.0, 0.0 }, { "Baritone A", true, 0.55, -0.3 }, { "Tenor D", true, 0.7, 0.3 } },
          0.9, 1.0, false, 0.5, smallChanter, smallDrones },
    };

    return all;
}

namespace
{
// Runs one engine on the library with throwaway user and temp folders, and records set-ups on it
// one after another. The engine is not reset in between, so a parameter that record() sets for one
// preset must be set for every preset, or its value would carry over to the next.
class PresetRecorder
{
public:
    explicit PresetRecorder (const juce::File& library)
        : root (juce::File::createTempFile ("zelvpresets")),
          folders ({ library, root.getChildFile ("user"), root.getChildFile ("temp") })
    {
        // createTempFile() only picks an unused name; these calls make the folder along with its
        // two subfolders.
        root.getChildFile ("user").createDirectory();
        root.getChildFile ("temp").createDirectory();
        context = ZelvContext::createForTest ({});
        registry = context->getParameterRegistry();
        context->getSource()->prepareToPlay (512, 48000.0);
        settle();
    }

    ~PresetRecorder()
    {
        // The engine goes before the folders it was started on are deleted; the folder override
        // ends after that, when the members are destroyed.
        context.reset();
        root.deleteRecursively();
    }

    // Applies one set-up in a fixed order: voices, then parameters, then the preset XML, with the
    // message queue emptied after each of the first two. The caller owns the returned element.
    std::unique_ptr<juce::XmlElement> record (const ZelvFactoryPresets::SetUp& s)
    {
        auto* source = context->getSource();

        // The voices take their notes from the instruments: the chanter plays every sample of its
        // instrument from the keynote, the drones the three samples named.
        const auto* chanter = instrument (*source->getChanter(), s.chanter, s.name);
        juce::XmlElement chanterVoice ("VOICE");
        chanterVoice.setAttribute ("ISCHANTER", 1);
        chanterVoice.setAttribute ("MONO", 1);

        for (int j = 0; j < chanter->getNumSamples(); ++j)
        {
            addNote (chanterVoice, *chanter, chanter->getSample (j)->getName());

            // Stores the index of the sample that has the keynote: if that is the second sample,
            // the attribute is 1. If several samples match, the last one wins.
            if (chanter->getSample (j)->getNote() == chanter->getBb3())
                chanterVoice.setAttribute ("FONDAMENTALE", j);
        }

        const auto* drones = instrument (*source->getDrones(), s.drones, s.name);
        juce::XmlElement droneVoice ("VOICE");
        droneVoice.setAttribute ("ISCHANTER", 0);
        droneVoice.setAttribute ("MONO", 0);

        for (auto& drone : s.drone)
            addNote (droneVoice, *drones, drone.sample);

        // A chanter without a keynote sample fails here before the engine is given either voice;
        // the drones are read only if the chanter was accepted.
        if (! chanterVoice.hasAttribute ("FONDAMENTALE") || ! source->readChanterVoiceXml (chanterVoice)
            || ! source->readDronesVoiceXml (droneVoice))
            fail (juce::String (s.name) + ": the voices do not take their notes");

        // Reactions to the new voices are handled now, so that they do not run after the
        // parameters below have been set.
        settle();

        for (int d = 0; d < 3; ++d)
        {
            const auto& drone = s.drone[d];
            // The array counts from 0 and the parameter ids from 1, so drone[0] sets the
            // parameters of drone 1.
            registry->getBoolParameter (droneId (DRONE_ON_DR_, d + 1))->setBoolValue (drone.on, false, false);
            number (droneId (DRONE_GAIN_, d + 1), drone.gain);
            number (droneId (DRONE_PAN_, d + 1), drone.pan);
        }

        number (BALANCE, s.balance);
        number (GAIN, s.gain);
        registry->getBoolParameter (VALVE_ON)->setBoolValue (s.valveOn, false, false);
        number (VALVE_VOLUME, s.valveVolume);
        colour (s.chanterColour, EQ_CHT_ON, EQ_CHT_BASS, EQ_CHT_MID, EQ_CHT_TREB, REV_CHT_ON, REV_CHT_QTY, REV_CHT_WIDTH, REV_CHT_SIZE);
        colour (s.droneColour, EQ_DRO_ON, EQ_DRO_BASS, EQ_DRO_MID, EQ_DRO_TREB, REV_DRO_ON, REV_DRO_QTY, REV_DRO_WIDTH, REV_DRO_SIZE);
        registry->getStringParameter (PRESET_NAME)->setValue (s.name, false);
        registry->getStringParameter (PRESET_IMAGE)->setValue (s.image, false);
        // Lets the parameter changes take effect before the preset is read out of the engine.
        settle();

        return context->getSource()->getPresetSelection().getPresetXml().createPresetXml();
    }

private:
    // Refuses an unknown parameter or a value outside its range, so a mistake in the table stops
    // the run with the parameter's id. Both ends of the range are allowed.
    void number (const juce::String& id, double value)
    {
        auto* p = registry->getDoubleParameter (id);

        if (p == nullptr || value < p->getMinimum() || value > p->getMaximum())
            fail (id + " cannot be " + juce::String (value));

        p->setDoubleValue (value, false, false);
    }

    // Writes one tone and reverb colour to whichever ids it is given, so that chanter and drones
    // share the code. The ids are all of one type and go by position, so the compiler will not
    // notice two that are swapped.
    void colour (const ZelvFactoryPresets::Colour& c, const char* eqOn, const char* bass, const char* mid, const char* treble,
                 const char* reverbOn, const char* amount, const char* width, const char* size)
    {
        registry->getBoolParameter (eqOn)->setBoolValue (c.eqOn, false, false);
        number (bass, c.bass);
        number (mid, c.mid);
        number (treble, c.treble);
        registry->getBoolParameter (reverbOn)->setBoolValue (c.reverbOn, false, false);
        number (amount, c.reverbAmount);
        number (width, c.reverbWidth);
        number (size, c.reverbSize);
    }

    static const ZelvInstrumentDefinition* instrument (const ZelvVoiceSource& voice, const juce::String& name,
                                                       const juce::String& preset)
    {
        // The number of instruments is not asked for: the list ends at the first index that gives
        // null.
        for (int k = 0; voice.getInstrument (k) != nullptr; ++k)
            if (voice.getInstrument (k)->getName() == name)
                return voice.getInstrument (k);

        fail (preset + ": the library has no instrument \"" + name + "\"");
    }

    // Appends a NOTE for a sample after checking that the instrument has it, so a misspelt drone
    // name in the table fails with both names in the message. For the chanter the check is a
    // formality, as its names come from the instrument itself.
    static void addNote (juce::XmlElement& voice, const ZelvInstrumentDefinition& instrument, const juce::String& sample)
    {
        auto found = false;

        for (int j = 0; j < instrument.getNumSamples(); ++j)
            found = found || instrument.getSample (j)->getName() == sample;

        if (! found)
            fail (instrument.getName() + " has no sample \"" + sample + "\"");

        auto* note = voice.createNewChildElement ("NOTE");
        note->setAttribute ("NAME", sample);
        note->setAttribute ("INSTRUMENT", instrument.getName());
        note->setAttribute ("SAMPLE", sample);
    }

    // The order of these members matters: root is needed to build folders, and folders must be in
    // place before the context is created.
    juce::File root;
    ZelvFolders::ScopedOverride folders;
    std::unique_ptr<ZelvContext> context;
    // Belongs to the context, so it must not be used once the context is reset.
    ZelvInstanceParameterManager* registry = nullptr;
};
}

void ZelvFactoryPresets::writePackage (const juce::File& libraryFolder)
{
    if (! libraryFolder.isDirectory())
        fail ("no library folder " + libraryFolder.getFullPathName());

    const auto target = libraryFolder.getChildFile (packageName);
    // The old package goes before the engine starts on this folder, so a run that fails later
    // leaves none behind.
    target.deleteFile();

    juce::OwnedArray<juce::XmlElement> lists;

    {
        // The recorder lives only in this block, so the engine is closed and its temporary folders
        // are gone before the package is put together.
        PresetRecorder recorder (libraryFolder);

        for (auto& s : setUps())
        {
            juce::XmlElement* list = nullptr;

            for (auto* l : lists)
                if (l->getStringAttribute ("NAME") == s.group)
                    list = l;

            // The first set-up of a group creates its list, and later ones join it: the current
            // table gives Highland with four presets and Smallpipe with three.
            if (list == nullptr)
            {
                list = lists.add (new juce::XmlElement (PresetGroup::listTag));
                list->setAttribute ("NAME", s.group);
            }

            // release() hands the element over to the list, which deletes it.
            list->addChildElement (recorder.record (s).release());
        }
    }

    ZelvPackageWriter package;

    for (auto* list : lists)
    {
        const auto text = PresetGroup::toFileText (*list);
        const auto read = PresetGroup::readFromText (text, true);

        // The text must read back as exactly one group with as many entries as were recorded, four
        // for Highland, so a preset lost on the way stops the run.
        if (read == nullptr || read->size() != 1 || read->getFirst()->entries.size() != list->getNumChildElements())
            fail ("the preset reader does not take back the list " + list->getStringAttribute ("NAME"));

        package.addText ("presets/" + list->getStringAttribute ("NAME") + ".PST", text);
    }

    const auto image = package.build();
    // The stream does not copy the data (false), so image must outlive both the stream and the zip
    // that reads from it.
    juce::MemoryInputStream in (image, false);
    juce::ZipFile zip (in);
    const auto report = ZelvSampleChecks::checkPackage (zip, packageName);

    // All the errors are reported together, and nothing is written unless the list is empty.
    if (! report.errors.isEmpty())
        fail (report.errors.joinIntoString ("\n"));

    package.writeTo (target);
}
