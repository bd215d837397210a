/*
 * Checks lookup and ownership in the parameter registry. Parameters are added as raw pointers and
 * the registry deletes them, except those registered for the host in plug-in mode, which pass to
 * the processor and live until it goes. Such parameters have to keep working once their owner, the
 * registry, the MIDI assignment and the shared text services are gone. The last test tears these
 * down in that order and goes on using the parameters until the processor deletes them.
 */
#include "params/ZelvInstanceParameterManager.h"

#include "platform/ZelvDeliverable.h"
#include "midi/MidiAssignment.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "ParameterTestSupport.h"
#include "TempFolders.h"

#include <memory>

namespace
{
// Counts the destruction of the parameters it stands for.
int deletedParameters = 0;

class CountedBool final : public ZelvBoolParameter
{
public:
    using ZelvBoolParameter::ZelvBoolParameter;
    ~CountedBool() override { ++deletedParameters; }
};

// The order matters: the types come in the order of the numbers 0 to 5 that getParameterType
// gives, and VOLUME has to be first because a test expects it at index 0. The registry takes over
// the raw pointers.
void addOneOfEachType (ZelvAbstractParameterManager& registry)
{
    auto* t = registry.getTranslation();
    auto* n = registry.getNotation();
    registry.addParameter (new ZelvDoubleParameter ("VOLUME", "_volume", "_general", t, 0, 1, 0.001, 1, 1, 10, "dB",
                                                    true, 1, 0));
    registry.addParameter (new ZelvStringParameter ("PRESET_NAME", "_preset", "_preset", t, "preset courant"));
    registry.addParameter (new ZelvNoteParameter ("LA3", "_la3", "_tone_grp", t, 69, n));
    registry.addParameter (new ZelvBoolParameter ("CHT_MUTE", "_cht_mute", "_chanter", t, false));
    registry.addParameter (new ZelvStringEnumParameter ("PRESET_LIST", "_preset_list", "_preset", t, false));
    registry.addParameter (new ZelvNoteEnumParameter ("MIDI_CHANTER_IN_NOTE", "_in", "_midi", t, n));
}

class ZelvParameterManagerTest : public zelvtest::TempFoldersTest
{
protected:
    void SetUp() override
    {
        // The dictionary has to be on disk before the services are built on its folder. It has
        // entries for the group, label and unit of VOLUME.
        zelvtest::writeDictionary (folders.factoryLibrary(), "en.ZVD", "english",
                                   { { "_general", "General" }, { "_volume", "Volume" }, { "dB", "dB" } });
        services = std::make_unique<zelvtest::SharedTextServices> (folders.factoryLibrary());
        // The counter is global, so what an earlier test deleted must not be carried over.
        deletedParameters = 0;
    }

    void TearDown() override { services.reset(); }

    std::unique_ptr<zelvtest::SharedTextServices> services;
};

TEST_F (ZelvParameterManagerTest, FindsParametersByExactIdAndType)
{
    ZelvAbstractParameterManager registry (services->translation, services->notation);
    addOneOfEachType (registry);
    // A second parameter with the same ID is accepted, which makes seven, but a lookup by ID stops
    // at the first one.
    registry.addParameter (new ZelvBoolParameter ("VOLUME", "_second", "_general", nullptr, false));

    EXPECT_EQ (registry.getNumParameters(), 7);
    ASSERT_NE (registry.findParameter ("VOLUME"), nullptr);
    EXPECT_EQ (registry.findParameter ("VOLUME"), registry.getParameter (0));  // the first match
    EXPECT_EQ (registry.findParameter ("volume"), nullptr);
    EXPECT_EQ (registry.findParameter ("NOPE"), nullptr);
    // The type is checked on the first match; the search doesn't go on to the later VOLUME that is
    // a bool.
    EXPECT_EQ (registry.getBoolParameter ("VOLUME"), nullptr);  // the first VOLUME is a double
    EXPECT_EQ (registry.getParameterType ("NOPE"), -1);

    EXPECT_NE (registry.getDoubleParameter ("VOLUME"), nullptr);
    EXPECT_NE (registry.getStringParameter ("PRESET_NAME"), nullptr);
    EXPECT_NE (registry.getNoteParameter ("LA3"), nullptr);
    EXPECT_NE (registry.getBoolParameter ("CHT_MUTE"), nullptr);
    EXPECT_NE (registry.getStringEnumParameter ("PRESET_LIST"), nullptr);
    EXPECT_NE (registry.getNoteEnumParameter ("MIDI_CHANTER_IN_NOTE"), nullptr);

    const std::pair<const char*, int> types[] = { { "VOLUME", 0 }, { "PRESET_NAME", 1 }, { "LA3", 2 },
                                                  { "CHT_MUTE", 3 }, { "PRESET_LIST", 4 },
                                                  { "MIDI_CHANTER_IN_NOTE", 5 } };
    for (const auto& [id, type] : types)
    {
        EXPECT_EQ (registry.getParameterType (id), type) << id;
        EXPECT_EQ (registry.getStringParameter (id) != nullptr, type == 1) << id;
        EXPECT_EQ (registry.getNoteEnumParameter (id) != nullptr, type == 5) << id;
    }
}

TEST_F (ZelvParameterManagerTest, DeletesItsOwnParametersButLeavesHostParametersToTheProcessor)
{
    ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    // Declared outside the inner block so that it outlives the registry and still holds the hosted
    // parameter afterwards.
    zelvtest::BareProcessor processor;
    CountedBool* hosted = nullptr;
    {
        ZelvAbstractParameterManager registry (services->translation, services->notation);
        hosted = registry.addParameter (new CountedBool ("HOSTED", "_l", "_g", nullptr, false));
        registry.addParameter (new CountedBool ("OWN_1", "_l", "_g", nullptr, false));
        registry.addParameter (new CountedBool ("OWN_2", "_l", "_g", nullptr, false));
        // From here the processor owns this parameter. It was added to the registry first, so the
        // registry has to leave it out when it deletes the rest.
        hosted->registerForHost (nullptr, "HOSTED_", false, processor);
    }

    EXPECT_EQ (deletedParameters, 2);
    EXPECT_EQ (processor.getParameters()[0], hosted);
    hosted->setValue (1.0f);  // still alive
    EXPECT_TRUE (hosted->getBoolValue());
}

// The processor deletes its host parameters after the registry, the engine that owned them and
// the shared text services are gone. Run this under AddressSanitizer (README) to see that nothing
// reaches a deleted object and nothing leaks.
TEST_F (ZelvParameterManagerTest, HostParametersOutliveTheirRegistryAndTheSharedServices)
{
    ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    auto processor = std::make_unique<zelvtest::BareProcessor>();
    // This manager already holds its parameters after construction, so the IDs below are found
    // without any being added.
    auto registry = std::make_unique<ZelvInstanceParameterManager> (services->translation, services->notation);
    auto assignment = std::make_unique<MidiAssignment> ("VOLUME", "_volume", "_general");
    auto engine = std::make_unique<zelvtest::RecordingOwner>();
    const char* hosted[] = { "VOLUME", "PRESET_NAME", "LA3", "CHT_MUTE", "PRESET_LIST", "MIDI_CHANTER_IN_NOTE" };

    for (const auto* id : hosted)
    {
        auto* p = registry->findParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setOwner (engine.get());
        // At most seven characters are passed as the code: PRESET_NAME and PRESET_LIST both become
        // PRESET_, and the processor still ends up with six parameters.
        p->registerForHost (assignment.get(), juce::String (id).substring (0, 7), false, *processor);
    }

    // Kept as plain pointers because nothing can be looked up once the registry is gone; the
    // processor keeps the objects alive.
    auto* volume = registry->getDoubleParameter ("VOLUME");
    auto* mute = registry->getBoolParameter ("CHT_MUTE");
    auto* la3 = registry->getNoteParameter ("LA3");
    auto* presets = registry->getStringEnumParameter ("PRESET_LIST");
    auto* inNotes = registry->getNoteEnumParameter ("MIDI_CHANTER_IN_NOTE");
    inNotes->addNoteItem (1, 70, false);
    EXPECT_EQ (volume->getName (64), "General - Volume");

    engine.reset();
    registry.reset();
    assignment.reset();
    services->release();  // the shared translation and notation are deleted here

    EXPECT_EQ (processor->getParameters().size(), 6);
    // Without the translation the name falls back to the raw keys, where it read General - Volume
    // before.
    EXPECT_EQ (volume->getName (64), "_general - _volume");
    EXPECT_EQ (volume->getLabel(), " dB");
    volume->setValue (0.5f);
    volume->setFromMidiValue (127);
    EXPECT_EQ (volume->getDoubleValue(), 1.0);
    mute->setValue (1.0f);
    la3->setNote (60, false);
    EXPECT_EQ (la3->getValueText(), "C3");
    presets->setSelectedValue (1, false);
    inNotes->relabel();
    EXPECT_EQ (inNotes->getItemText (0), "Bb3");
    // Lets messages from the changes above be delivered while the parameters still exist and their
    // owner doesn't.
    zelvtest::pumpMessages (10);

    processor.reset();
}
}
