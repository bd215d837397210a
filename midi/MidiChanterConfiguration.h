#pragma once

#include <juce_core/juce_core.h>

class ZelvAbstractParameterManager;
class ZelvBoolParameter;
class ZelvDoubleParameter;
class ZelvNoteParameter;
class ZelvParameterOwner;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// One named set of the twenty parameters that say how incoming MIDI is played: channels of the
// chanter, keyboard and drone notes, controller type and fundamental, velocity, hold time,
// pitch bend, aftertouch and drone starts.
//
// The ten stored configurations live in the global settings (ids "_1" to "_10") and are saved
// in the MIDI configuration file; each instance's current configuration (plain ids, preset
// registry) copies one of them and from then on mirrors every change into it.
//
// The parameters belong to their registry, which must already hold them
// (addMidiParameterDescriptions). Message thread only.
class MidiChanterConfiguration
{
public:
    // Finds the parameters (id + suffix), makes `owner` their owner, gives the channel, drone
    // start and aftertouch lists their items and first selections, and sets the name.
    MidiChanterConfiguration (const juce::String& name, const juce::String& suffix, ZelvParameterOwner* owner,
                              ZelvAbstractParameterManager* registry);

    // Links every parameter to the same parameter of `stored` and takes over its values and its
    // forced fundamental, without telling the owner.
    void copyFrom (MidiChanterConfiguration& stored);
    // Sets the forced fundamental here and in the source, as a linked parameter would be.
    void setForcedFundamental (int note);
    // Copies the source again; nothing without one.
    void revert();

    // One "MIDI_CONF_<n>" element of the configuration file. Reading sets every parameter
    // without telling its owner; legacyDroneFlag is the drone start of older files. A choice
    // whose number names no item takes its default item; each such attribute is added to
    // `corrections` ("name=\"number\"") when given.
    void readXml (const juce::XmlElement& element, bool legacyDroneFlag, juce::StringArray* corrections = nullptr);
    void writeXml (juce::XmlElement& element) const;

    const juce::String idSuffix;
    ZelvParameterOwner* const owner;
    ZelvAbstractParameterManager* const registry;
    MidiChanterConfiguration* source = nullptr;

    ZelvStringParameter* confName = nullptr;
    ZelvBoolParameter* chanterOn = nullptr;
    ZelvStringEnumParameter* chanterType = nullptr;
    ZelvNoteParameter* bb3Equivalent = nullptr;
    ZelvBoolParameter* bb3Forced = nullptr;
    ZelvStringEnumParameter* chanterChannel = nullptr;
    ZelvBoolParameter* modeManagement = nullptr;
    int forcedFundamental = 70;  // the fundamental that was forced or learned
    ZelvBoolParameter* keyboardOn = nullptr;
    ZelvStringEnumParameter* keyboardChannel = nullptr;
    ZelvDoubleParameter* keyboardDetune = nullptr;
    ZelvBoolParameter* velocity = nullptr;
    ZelvDoubleParameter* holdTime = nullptr;
    ZelvDoubleParameter* pitchBendRange = nullptr;
    ZelvDoubleParameter* aftertouchRange = nullptr;
    ZelvBoolParameter* aftertouch = nullptr;
    ZelvStringEnumParameter* aftertouchSpeed = nullptr;
    ZelvStringEnumParameter* droneChannel = nullptr;
    ZelvStringEnumParameter* droneStartMode = nullptr;
    ZelvNoteParameter* droneNote = nullptr;
    ZelvStringEnumParameter* droneStartLength = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiChanterConfiguration)
};
