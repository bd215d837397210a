/*
 * Checks that registering the host parameter table links three things for each parameter the
 * registry has: the registry's object, the host's parameter list and the shared core's assignment
 * record. Each test forces the deliverable kind, makes a processor and a registry, joins a mapper
 * to get the core, and then calls registerMidiParameters, whose outcome depends on that kind. A
 * plug-in hands its 54 parameters to the processor, which owns them from then on; the standalone
 * program hands over none but fills the core in another order.
 */
#include "midi/MidiHostParameterTable.h"

#include "platform/ZelvDeliverable.h"
#include "params/ZelvInstanceParameterManager.h"

#include "MidiCoreFixture.h"
#include "ParameterTestSupport.h"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;

namespace
{
// A processor as a deliverable's wrapper makes it, through JUCE's wrapper-type switch.
std::unique_ptr<zelvtest::BareProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    // JUCE's AudioProcessor constructor takes its wrapperType from this switch, so it must be set
    // before make_unique and put back afterwards, or later processors would be made with the same
    // type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<zelvtest::BareProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The host sees the parameters in this order, and the test matches each entry with the one at the
// same place in vst3Codes, so both lists must change together. Index 9, for example, is LA440 here
// and A3440HZ there.
const std::vector<const char*> vst3Ids {
    "VOLUME", "GAIN", "BALANCE", "DRONE_ON", "DRONE_ON_SHORT", "LA3_FREQUENCY", "TONE", "TEMPERED", "OVERRIDE", "LA440",
    "PITCHBENDUP", "PITCHBENDDOWN", "CHT_MUTE", "MIDI_CHANTER_ALTERATION", "CHANTER_SECOND_ACTIVE",
    "CHANTER_SECOND_PRESENCE", "EQ_DRO_ON", "EQ_DRO_BASS", "EQ_DRO_MID", "EQ_DRO_TREB", "EQ_CHT_ON", "EQ_CHT_BASS",
    "EQ_CHT_MID", "EQ_CHT_TREB", "REV_DRO_ON", "REV_DRO_QTY", "REV_DRO_WIDTH", "REV_DRO_SIZE", "REV_CHT_ON",
    "REV_CHT_QTY", "REV_CHT_WIDTH", "REV_CHT_SIZE", "HUMANIZE_ON", "HUMANIZE_RATE", "HUMANIZE_TONE",
    "HUMANIZE_VOLUME", "VALVE_ON", "VALVE_VOLUME", "SPREAD_ON", "SPREAD_VOLUME", "DELAY_ON", "DELAY_FEEDBACK",
    "DELAY_MIX", "DELAY_TIME", "DELAY_TEMPO", "FLANGER_ON", "FLANGER_MIX", "FLANGER_DELAY", "FLANGER_FREQ",
    "FLANGER_REGEN", "VIBRATO_ON", "VIBRATO_DELAY", "VIBRATO_FREQ", "VIBRATO_REGEN"
};

const std::vector<const char*> vst3Codes {
    "VOLUME", "GAIN", "BALANCE", "DRO_ON", "DRO_SHT", "TUNING", "KEY", "TEMPERD", "FORCEA3", "A3440HZ", "PITCHUP",
    "PITCHDW", "CHTMUTE", "CHTSCAL", "2NDV_ON", "2NDVVOL", "EQDROON", "EQDRO_B", "EQDRO_M", "EQDRO_T", "EQCHTON",
    "EQCHT_B", "EQCHT_M", "EQCHT_T", "RVDROON", "RVDROQT", "RVDROWI", "RVDROSZ", "RVCHTON", "RVCHTQT", "RVCHTWD",
    "RVCHTSZ", "HUM_ON", "HUMRATE", "HUMTONE", "HUM_VOL", "VALVON", "VALVVOL", "SPRD_ON", "SPRD_VL", "DEL_ON",
    "DELFBCK", "DEL_MIX", "DELTIME", "DELTMPO", "FLNG_ON", "FLNGMIX", "FLNGDEL", "FLNGFRQ", "FLNGREG", "VIB_ON",
    "VIB_DEL", "VIB_FRQ", "VIB_REG"
};

// The standalone program's mapping list: the second voice comes after the spreader.
std::vector<juce::String> otherOrder()
{
    std::vector<juce::String> ids (vst3Ids.begin(), vst3Ids.end());
    // Takes out the pair at 14 and 15. That moves SPREAD_ON and SPREAD_VOLUME from 38 and 39 to 36
    // and 37, so inserting at 38 puts the pair right after them.
    ids.erase (ids.begin() + 14, ids.begin() + 16);
    ids.insert (ids.begin() + 38, { "CHANTER_SECOND_ACTIVE", "CHANTER_SECOND_PRESENCE" });
    return ids;
}

class MidiHostParameterTableTest : public zelvtest::MidiCoreTest
{
protected:
    // Walks the shown assignments only; hidden ones have a count of their own, three in the
    // standalone test.
    std::vector<juce::String> mappingList (const MidiMapperCore& core) const
    {
        std::vector<juce::String> ids;
        for (int i = 0; i < core.getNumMidiAssignments(); ++i)
            ids.push_back (core.getMidiAssignment (i)->id);
        return ids;
    }

    zelvtest::RecordingMapper mapper, secondMapper;
};

TEST_F (MidiHostParameterTableTest, ThePlugInHandsTheTableToTheHostInOrderWithItsCodes)
{
    const ZelvDeliverable::ScopedForce plugIn (ZelvDeliverable::Kind::plugin);
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    // Held by pointer so that the test can destroy the registry before the processor.
    auto registry = std::make_unique<ZelvInstanceParameterManager> (nullptr, nullptr);
    auto& core = join (mapper);

    MidiHostParameterTable::registerMidiParameters (core, *registry, *processor);

    const auto& hosted = processor->getParameters();
    ASSERT_EQ (hosted.size(), 54);

    for (int i = 0; i < hosted.size(); ++i)
    {
        auto* parameter = dynamic_cast<ZelvParameter*> (hosted[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter, registry->findParameter (vst3Ids[(size_t) i]));  // the same objects
        EXPECT_EQ (parameter->getName (8), vst3Codes[(size_t) i]);
        EXPECT_LE (juce::String (vst3Codes[(size_t) i]).length(), 7);
        EXPECT_TRUE (parameter->isHostVisible());
        // LA440 alone is a meta parameter, which in JUCE means that changing it may change other
        // parameters.
        EXPECT_EQ (parameter->isMetaParameter(), juce::String (vst3Ids[(size_t) i]) == "LA440");
        EXPECT_EQ (parameter->getMidiAssignment(), core.findMidiAssignment (vst3Ids[(size_t) i]));
    }

    EXPECT_THAT (mappingList (core), ElementsAreArray (vst3Ids));
    EXPECT_EQ (core.getNumHiddenMidiAssignments(), 0);
    EXPECT_TRUE (core.findMidiAssignment ("VOLUME")->isContinuous);
    EXPECT_FALSE (core.findMidiAssignment ("DRONE_ON")->isContinuous);
    EXPECT_EQ (globalRegistry.getStringEnumParameter ("MIDI_CONTROL_PARAMETER")->getNumItems(), 54);
    EXPECT_FALSE (registry->findParameter ("UNUSED1")->isHostVisible());

    // The processor owns what it was handed: the registry lets those go.
    registry.reset();
    leave (mapper);
    EXPECT_EQ (processor->getParameters()[9]->getName (8), "A3440HZ");
    // With its only mapper gone the core is gone too, and the parameter, still alive in the
    // processor, no longer points to a record of it.
    EXPECT_EQ (dynamic_cast<ZelvParameter*> (processor->getParameters()[0])->getMidiAssignment(), nullptr);
}

TEST_F (MidiHostParameterTableTest, TheStandaloneProgramShowsNoParameterToAHost)
{
    const ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    ZelvInstanceParameterManager registry (nullptr, nullptr);
    auto& core = join (mapper);

    MidiHostParameterTable::registerMidiParameters (core, registry, *processor);

    EXPECT_EQ (processor->getParameters().size(), 0);
    EXPECT_EQ (mappingList (core), otherOrder());
    // The UNUSED entries are registered as hidden assignments here, whereas the plug-in has no
    // hidden ones in the core.
    ASSERT_EQ (core.getNumHiddenMidiAssignments(), 3);
    EXPECT_EQ (core.findMidiAssignment ("UNUSED3")->inList.load(), true);
    EXPECT_EQ (registry.findParameter ("UNUSED2")->getName (8), "UNUSED");

    for (const auto* id : vst3Ids)
    {
        const auto* parameter = registry.findParameter (id);
        EXPECT_FALSE (parameter->isHostVisible()) << id;
        // Being invisible to a host does not cut the link: the parameter still has its record in
        // the core.
        EXPECT_EQ (parameter->getMidiAssignment(), core.findMidiAssignment (id)) << id;
    }

    EXPECT_EQ (registry.findParameter ("CHT_MUTE")->getName (8), "CHTMUTE");
    EXPECT_TRUE (registry.findParameter ("LA440")->isMetaParameter());
}

TEST_F (MidiHostParameterTableTest, EveryInstanceOfTheProcessSharesTheAssignments)
{
    const ZelvDeliverable::ScopedForce plugIn (ZelvDeliverable::Kind::plugin);
    auto firstProcessor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto secondProcessor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    ZelvInstanceParameterManager firstRegistry (nullptr, nullptr), secondRegistry (nullptr, nullptr);

    auto& core = join (mapper);
    MidiHostParameterTable::registerMidiParameters (core, firstRegistry, *firstProcessor);
    // Set between the two registrations: if the second one made new records or reset the old ones,
    // 21 would be lost.
    core.findMidiAssignment ("DELAY_MIX")->setNumber (21);  // learned in the first instance

    MidiHostParameterTable::registerMidiParameters (join (secondMapper), secondRegistry, *secondProcessor);

    EXPECT_EQ (core.getNumMidiAssignments(), 54);
    EXPECT_EQ (secondProcessor->getParameters().size(), 54);
    EXPECT_EQ (secondRegistry.findParameter ("DELAY_MIX")->getMidiAssignment()->number, 21);
    // 54 rather than 108: the second registration adds no items to the shared list.
    EXPECT_EQ (globalRegistry.getStringEnumParameter ("MIDI_CONTROL_PARAMETER")->getNumItems(), 54);

    leave (mapper);
    leave (secondMapper);
}

TEST_F (MidiHostParameterTableTest, RowsTheRegistryLacksAreSkipped)
{
    const ZelvDeliverable::ScopedForce plugIn (ZelvDeliverable::Kind::plugin);
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    ZelvAbstractParameterManager sparse (nullptr, nullptr);
    // The only row of the table that this registry can supply; the others must be passed over
    // without a null parameter reaching the processor.
    sparse.addParameter (new ZelvBoolParameter ("DELAY_ON", "_delay_on", "_delay", nullptr, false));
    auto& core = join (mapper);

    MidiHostParameterTable::registerMidiParameters (core, sparse, *processor);

    EXPECT_EQ (processor->getParameters().size(), 1);
    EXPECT_EQ (core.getNumMidiAssignments(), 1);
    EXPECT_EQ (core.getMidiAssignment (0)->labelKey, "_delay_on");
    EXPECT_EQ (core.getMidiAssignment (0)->groupKey, "_delay");
}
}
