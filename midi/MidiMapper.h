#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class ZelvBoolParameter;
class ZelvContext;
class ZelvDoubleParameter;
class ZelvSource;
class ZelvaneAudioProcessor;

// The instance's MIDI mapper as the engine sees it: every incoming event passes through
// processMidiMessage inside the render. This one passes note events through unchanged as
// chanter notes and turns the pitch wheel into the chanter's bend up and down; controller
// mappings, chanter modes and program changes are not handled here.
class MidiMapper
{
public:
    MidiMapper (ZelvContext& context, ZelvaneAudioProcessor* processor);
    ~MidiMapper();

    void setSource (ZelvSource* engine) noexcept { source = engine; }
    ZelvSource* getSource() const noexcept { return source; }

    // Audio thread. True when the (possibly rewritten) message is for the chanter note logic.
    bool processMidiMessage (juce::MidiMessage& message);

    // Recomputes the chanter note mapping from the transposition.
    void updateChanterMapping() {}

    // Stops the chanter and switches the drones off.
    void panic();

    // A text describing the last event; this mapper keeps none.
    const juce::String& getLastEventText() const noexcept { return lastEventText; }
    bool hasLastEventText() const noexcept { return false; }

    ZelvDoubleParameter* getPitchbendEmphasizer() const noexcept { return pitchbendEmphasizer; }
    ZelvDoubleParameter* getPitchbendRange() const noexcept { return pitchbendRange; }

    std::atomic<int> transposition { 0 };

private:
    ZelvSource* source = nullptr;
    ZelvDoubleParameter* pitchbendEmphasizer = nullptr;
    ZelvDoubleParameter* pitchbendRange = nullptr;
    ZelvDoubleParameter* pitchbendUp = nullptr;
    ZelvDoubleParameter* pitchbendDown = nullptr;
    ZelvBoolParameter* droneOnGen = nullptr;
    const juce::String lastEventText;

    JUCE_DECLARE_NON_COPYABLE (MidiMapper)
};
