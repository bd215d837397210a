#pragma once

#include "midi/MidiProgramChangeList.h"

#include <vector>

class MidiChanterConfiguration;

// What the shared MIDI state asks of each instance's MIDI mapper after it has read or written
// its files, or changed the program-change list. Message thread.
class MidiCoreMapper
{
public:
    virtual ~MidiCoreMapper() = default;

    // The instance's current configuration; it is copied again from its source after the
    // configuration file was read or written.
    virtual MidiChanterConfiguration* getCurrentConfiguration() = 0;
    virtual void applyDroneStartMode() = 0;
    virtual void rebuildConfigurationList() = 0;
    // After the copy: the event path plays by the configuration from the next message on (its
    // controller, the fundamental, forced or not, and the chanter mapping they give).
    virtual void followCurrentConfiguration() = 0;

    virtual void clearProgramChangeValue() = 0;
    virtual void updateProgramChangeDisplay() = 0;
};

// What the shared MIDI state reads of each instance's engine: the preset list, for the
// program-change list file. Message thread.
class MidiCorePresetSource
{
public:
    virtual ~MidiCorePresetSource() = default;

    // The preset groups in list order, each with its presets' names in group order (a preset
    // without a name stands as "DEFAULT").
    virtual std::vector<MidiProgramChangeList::PresetGroup> getPresetGroups() const = 0;
};
