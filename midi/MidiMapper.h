#pragma once

#include "midi/MidiMapperCoreClients.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>

class MidiMapperEngine;
class ZelvContext;
class ZelvParameter;

// The MIDI front end of one instance: every incoming MIDI message passes processMidiMessage,
// which rewrites chanter and keyboard notes, starts drones, applies pitch bend and aftertouch,
// silences on controller 123, follows program changes and learned controllers, and keeps the
// console text and activity lamps.
class MidiMapper : public MidiCoreMapper
{
public:
    MidiMapper (ZelvContext& context, juce::AudioProcessor* processor);
    ~MidiMapper() override;

    // The engine registers once, from its constructor, after its instruments are loaded.
    void setSource (MidiMapperEngine* engine);

    // Audio thread, once per event of a block, in buffer order. May rewrite the message in place;
    // true when the engine's chanter note logic is to consider the rewritten message.
    bool processMidiMessage (juce::MidiMessage& message);

    // Stops the chanter and the drones and forgets the held keyboard notes. Any thread.
    void panic();

    // Control-channel handling of one message; true when it was consumed. Audio thread.
    bool handleControlMessage (const juce::MidiMessage& message);

    // The short text of the last recognised event, and its hand-over into MIDI_LAST_EVENT,
    // which the engine asks for after every block that had events. Any thread.
    bool hasLastEventText() const;
    juce::String getLastEventText() const;
    void publishLastEvent();

    // Chanter modes and mapping. Message thread.
    void setChanterMode (int modeId);
    int getChanterModeId() const;
    void resetChanterTransposer();
    void updateChanterMapping();
    void setTransposition (int semitones);

    // The preset's MIDI child. Message thread.
    void readPresetMidiXml (const juce::XmlElement& element);
    void writePresetMidiXml (juce::XmlElement& presetElement) const;

    // The current preset's program number. Message thread.
    int getProgramChange() const;
    void clearProgramChange();

    // MidiCoreMapper
    MidiChanterConfiguration* getCurrentConfiguration() override;
    void applyDroneStartMode() override;
    void rebuildConfigurationList() override;
    void clearProgramChangeValue() override;
    void updateProgramChangeDisplay() override;

    // Semitones of the preset's transposition (TONE); the engine writes it before updateChanterMapping.
    std::atomic<int> transposition { 0 };

private:
    ZelvContext& context;
    juce::AudioProcessor* const processor;
    MidiMapperEngine* engine = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMapper)
};
