#pragma once

#include "midi/MidiAssignment.h"
#include "midi/MidiChanterConfiguration.h"
#include "midi/MidiControllerDefinition.h"
#include "midi/MidiMapperCoreClients.h"
#include "midi/MidiProgramChangeList.h"
#include "platform/ZelvFileStamp.h"
#include "params/ZelvMidiConfigurationWriter.h"
#include "params/ZelvParameterOwner.h"

#include <juce_events/juce_events.h>

class Translation;
class ZelvAbstractParameterManager;
class ZelvCommonParameterManager;
class ZelvBoolParameter;
class ZelvContext;
class ZelvLibrary;
class ZelvNoteParameter;
class ZelvStringEnumParameter;

// The MIDI state that every instance of the process shares: the ten stored MIDI chanter
// configurations, the MIDI assignment of every MIDI-controllable parameter, the controller
// definitions of the library, the program-change list, and the mapping editor's parameters
// (MIDI_CONTROL_*), which show and edit one assignment at a time.
//
// It keeps the configurations, the control channel and the assignments in "zelv_config.xml" and
// the program-change list in "zv_shared_pc_list.csv" in the user folder. Both are replaced whole
// and atomically; every 1.6 s the core looks at their stamps (modification time in nanoseconds
// and size) and reads a file again that another process has changed. A file that exists but is
// not one of ours is moved aside, the user is told, and the settings in memory stay.
//
// One per process: made by the first mapper, deleted with the last. Message thread only.
class MidiMapperCore : public juce::Timer,
                       public ZelvParameterOwner,
                       public ZelvMidiConfigurationWriter
{
public:
    static constexpr const char* configFileName = "zelv_config.xml";
    static constexpr const char* programListFileName = "zv_shared_pc_list.csv";

    // What the core works with, taken from the first instance.
    struct Services
    {
        ZelvAbstractParameterManager* globalRegistry = nullptr;  // holds the stored configurations and MIDI_CONTROL_*
        ZelvLibrary* library = nullptr;                          // the controller definitions' packages
        Translation* translation = nullptr;                      // the program-change list's first lines
        juce::String versionCode;                                // written into the configuration file
        juce::File userFolder;                                   // where the two files live
    };

    // The process's core, made for the first mapper (which then reads the configuration file) and
    // joined by the others. The first instance's context gives the global settings, its library,
    // the translation and the user folder.
    static MidiMapperCore* getInstance (MidiCoreMapper& mapper, ZelvContext& context);
    static MidiMapperCore* getInstance (MidiCoreMapper& mapper, const Services& services);
    // The mapper leaves (with its engine); the last one deletes the core.
    static void removeMapper (MidiCoreMapper* mapper, MidiCorePresetSource* source);
    // The core, or null while no mapper exists.
    static MidiMapperCore* instance();

    ~MidiMapperCore() override;

    // An engine joins. The first one makes the core read the program-change list and start
    // watching the files.
    void addSource (MidiCorePresetSource* source);
    // True once an engine has joined: a later mapper does not read the configuration file.
    bool hasSourceJoined() const { return sourceJoined; }

    // Assignments: the mapping list (offered in the mapping editor and saved) and the hidden list.
    MidiAssignment* findMidiAssignment (const juce::String& id) const;
    MidiAssignment* getMidiAssignment (int index) const { return assignments[index]; }
    int getNumMidiAssignments() const { return assignments.size(); }
    int getNumHiddenMidiAssignments() const { return hiddenAssignments.size(); }
    // The record of that id; a new one (in the hidden list or the mapping list) when there is none.
    MidiAssignment* getOrCreateMidiAssignment (const juce::String& id, const juce::String& labelKey,
                                               const juce::String& groupKey, bool inHiddenList, bool isContinuous);

    // Lists the mapping list in MIDI_CONTROL_PARAMETER, selects its first row and shows it.
    void fillParameterList();
    // Shows the selected assignment in the mapping editor's parameters (nobody is told).
    void showSelectedAssignment();
    // Clears the selected assignment: not inverted, a controller, no number; the file is written.
    void resetMappingEditor();
    MidiAssignment* getSelectedAssignment() const;

    // Controller definitions, sorted by name.
    void addControllerDefinition (MidiControllerDefinition* definition);
    int indexOfController (int id) const;
    int getNumControllerDefinitions() const { return controllerDefinitions.size(); }
    const MidiControllerDefinition* getControllerDefinition (int index) const { return controllerDefinitions[index]; }

    // Stored configuration index + 1.
    MidiChanterConfiguration* getConfiguration (int index) const { return configurations[index]; }
    int getNumConfigurations() const { return configurations.size(); }

    // The configuration file. The global settings manager has the core write both files when the
    // first-run set-up ends.
    void readConfig();
    void writeConfig() override;

    // The program-change list and its file.
    void readProgramChangeList();
    void writeProgramChangeList() override;
    void setProgramChange (const juce::String& presetName, int number, bool save);
    void removeProgramChangeAt (int index);
    int indexOfPreset (const juce::String& presetName) const { return programChanges.indexOfPreset (presetName); }
    int getProgramChangeForPreset (const juce::String& presetName) const;
    juce::String getPresetForProgramChange (int number) const;
    const MidiProgramChangeList& getProgramChangeList() const { return programChanges; }

    juce::File getConfigFile() const;
    juce::File getProgramListFile() const;

    // juce::Timer: every 200 ms; every eighth tick the two files are checked.
    void timerCallback() override;
    // ZelvParameterOwner: the mapping editor's parameters.
    void parameterChanged (ZelvParameter* parameter) override;

private:
    MidiMapperCore (MidiCoreMapper& firstMapper, const Services& services);

    void initialise();
    // Applies the document; returns the values that named no channel or choice and fell back.
    juce::StringArray readConfigDocument (const juce::XmlElement& root);
    void updateMappersAfterConfigChange();
    std::vector<MidiProgramChangeList::PresetGroup> presetGroups() const;
    juce::String translate (const juce::String& key) const;

    ZelvFileStamp configFileStamp;
    ZelvFileStamp programListFileStamp;
    double watchCountdown = 1.5;
    bool sourceJoined = false;
    juce::Array<MidiCoreMapper*> mappers;
    juce::Array<MidiCorePresetSource*> sources;
    juce::OwnedArray<MidiControllerDefinition> controllerDefinitions;
    juce::OwnedArray<MidiAssignment> assignments;
    juce::OwnedArray<MidiAssignment> hiddenAssignments;
    MidiProgramChangeList programChanges;
    juce::OwnedArray<MidiChanterConfiguration> configurations;

    ZelvStringEnumParameter* controlChannel = nullptr;
    ZelvBoolParameter* controlInversed = nullptr;
    ZelvStringEnumParameter* controlSwitchType = nullptr;
    ZelvStringEnumParameter* controlCcNote = nullptr;
    ZelvNoteParameter* controlValue = nullptr;
    ZelvBoolParameter* controlLearn = nullptr;
    ZelvStringEnumParameter* controlParameter = nullptr;

    const Services services;
    ZelvCommonParameterManager* const settingsManager;  // the global settings, when they are the manager's

    JUCE_DECLARE_NON_COPYABLE (MidiMapperCore)
};
