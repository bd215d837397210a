#pragma once

// The shared MIDI state set up the way the first instance of a process sets it up, with
// recording stand-ins for the instances' mappers and engines.

#include "midi/MidiMapperCore.h"
#include "midi/MidiParameterDescriptions.h"
#include "engine/ZelvLibrary.h"
#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "LibraryFixtures.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelvtest
{
// Counts what the core asks of a mapper.
struct RecordingMapper : MidiCoreMapper
{
    MidiChanterConfiguration* getCurrentConfiguration() override { return current; }
    void applyDroneStartMode() override { ++droneStartModes; }
    void rebuildConfigurationList() override { ++configurationLists; }
    void followCurrentConfiguration() override { ++configurationsFollowed; }
    void clearProgramChangeValue() override { ++programChangeClears; }
    void updateProgramChangeDisplay() override { ++programChangeDisplays; }

    MidiChanterConfiguration* current = nullptr;
    int droneStartModes = 0, configurationLists = 0, configurationsFollowed = 0, programChangeClears = 0,
        programChangeDisplays = 0;
};

struct FixedPresetSource : MidiCorePresetSource
{
    std::vector<MidiProgramChangeList::PresetGroup> getPresetGroups() const override { return groups; }
    std::vector<MidiProgramChangeList::PresetGroup> groups;
};

// The global settings as the settings manager makes them: the ten stored configurations'
// parameters and the mapping editor's seven, without items.
inline void addGlobalMidiParameters (ZelvAbstractParameterManager& registry)
{
    using namespace ZelvIds;

    for (int i = 1; i <= 10; ++i)
        addMidiParameterDescriptions ("_" + juce::String (i), registry, nullptr, nullptr);

    registry.addParameter (new ZelvStringEnumParameter (MIDI_CONTROL_SWITCH_TYPE, "_midi_control_switch_type", "_midi", nullptr, true));
    registry.addParameter (new ZelvBoolParameter (MIDI_CONTROL_INVERSED, "_midi_control_inversed", "_midi", nullptr, false));
    registry.addParameter (new ZelvStringEnumParameter (MIDI_CONTROL_PARAMETER, "_midi_control_parameter", "_midi", nullptr, false));
    registry.addParameter (new ZelvNoteParameter (MIDI_CONTROL_VALUE, "_midi_control_value", "_midi", nullptr, -1, nullptr));
    registry.addParameter (new ZelvStringEnumParameter (MIDI_CONTROL_CC_NOTE, "_midi_control_cc_note", "_midi", nullptr, true));
    registry.addParameter (new ZelvBoolParameter (MIDI_CONTROL_LEARN, "_midi_control_learn", "_midi", nullptr, false));
    registry.addParameter (new ZelvStringEnumParameter (MIDI_CONTROL_CHANNEL, "_midi_control_channel", "_midi", nullptr, true));
}

inline juce::String controllerText (const juce::String& name, int id, int fundamental = 70)
{
    return "<CONTROLLER name=\"" + name + "\" id=\"" + juce::String (id) + "\" fondamental=\""
           + juce::String (fundamental) + "\"><NOTE midi=\"68\"/><NOTE midi=\"70\"/><NOTE midi=\"72\"/></CONTROLLER>";
}

// A process's first instance: user folder, global settings, a library with controller
// definitions, and the core made for the first mapper.
class MidiCoreTest : public TempFoldersTest
{
protected:
    MidiCoreTest()
    {
        addGlobalMidiParameters (globalRegistry);
        services.globalRegistry = &globalRegistry;
        services.library = &library;
        services.versionCode = "04010599";
        services.userFolder = folders.userData();
    }

    ~MidiCoreTest() override
    {
        for (auto* mapper : joined)
            MidiMapperCore::removeMapper (mapper, nullptr);
    }

    // Adds a library package holding these controller definitions.
    void addControllers (const ZipEntries& entries)
    {
        packages.push_back (std::make_unique<juce::MemoryBlock> (zipBytes (entries)));
        library.addMemoryPackage (packages.back()->getData(), (int) packages.back()->getSize());
    }

    MidiMapperCore& join (RecordingMapper& mapper)
    {
        joined.push_back (&mapper);
        return *MidiMapperCore::getInstance (mapper, services);
    }

    void leave (RecordingMapper& mapper, MidiCorePresetSource* source = nullptr)
    {
        joined.erase (std::remove (joined.begin(), joined.end(), &mapper), joined.end());
        MidiMapperCore::removeMapper (&mapper, source);
    }

    // Eight ticks of the core's timer: one file check.
    static void runOneCheck (MidiMapperCore& core)
    {
        for (int i = 0; i < 8; ++i)
            core.timerCallback();
    }

    juce::File configFile() const { return folders.userData().getChildFile ("zelv_config.xml"); }
    juce::File programListFile() const { return folders.userData().getChildFile ("zv_shared_pc_list.csv"); }

    RecordingNotices notices;
    ZelvAbstractParameterManager globalRegistry { nullptr, nullptr };
    ZelvLibrary library;
    MidiMapperCore::Services services;
    std::vector<std::unique_ptr<juce::MemoryBlock>> packages;
    std::vector<RecordingMapper*> joined;
};
}
