#pragma once

#include "midi/MidiHeldNotes.h"
#include "midi/MidiMapperCoreClients.h"
#include "params/ZelvParameterOwner.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

class MidiAssignment;
class MidiChanterConfiguration;
class MidiChanterMapping;
class MidiControllerDefinition;
class MidiMapperCore;
class MidiMapperEngine;
class ZelvAbstractParameterManager;
class ZelvBoolParameter;
class ZelvContext;
class ZelvDoubleParameter;
class ZelvNoteEnumParameter;
class ZelvNoteParameter;
class ZelvParameter;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The MIDI front end of one instance: every incoming MIDI message passes processMidiMessage,
// which rewrites chanter and keyboard notes, starts drones, applies pitch bend and aftertouch,
// silences on controller 123, follows program changes and learned controllers, and keeps the
// console text and activity lamps. It also owns the instance's current MIDI chanter
// configuration, the controller type and fundamental, chanter learn and the drone start modes.
//
// Threads. The event path runs on the audio thread and never allocates, locks, writes files or
// rebuilds lists: what needs that (the console text, the last-event text, learned fundamentals,
// program-change assignments and preset look-ups, the configuration file after a learn) is
// recorded in a lock-free queue that the audio thread alone fills and the message thread empties
// every few milliseconds, as is a rebuild of the chanter mapping asked for off the message
// thread. The reactions to parameters run on the message thread only (ZelvParameterOwner), and
// so does all the rest.
class MidiMapper : public juce::Timer,
                   public ZelvParameterOwner,
                   public juce::ChangeListener,
                   public MidiCoreMapper
{
public:
    static constexpr int keyboardControllerType = 10000;
    static constexpr int consoleLength = 20000;

    // The processor may be null (no host parameters are registered then).
    MidiMapper (ZelvContext& context, juce::AudioProcessor* processor);
    ~MidiMapper() override;

    // The engine registers once, from its constructor, after its instruments are loaded, and
    // may leave with null before it goes (message thread, while no block renders).
    void setSource (MidiMapperEngine* engine);
    MidiMapperEngine* getSource() const noexcept { return engine.load(); }

    // Audio thread, once per event of a block, in buffer order. May rewrite the message in place;
    // true when the engine's chanter note logic is to consider the rewritten message.
    bool processMidiMessage (juce::MidiMessage& message);

    // Stops the chanter and the drones and forgets the held keyboard notes. Any thread.
    void panic();

    // Control-channel handling of one message; true when it was consumed. Audio thread.
    bool handleControlMessage (const juce::MidiMessage& message);

    // 2^(x * range * (1 + emphasis / 100) / 12) with the current configuration's bend range.
    double getPitchBendRatio (double x) const;

    // The short text of the last recognised event. publishLastEvent hands it into MIDI_LAST_EVENT
    // (on the message thread, without allocating on the caller's); the engine calls it after
    // every block that had events. getLastEventText builds the text and allocates.
    void publishLastEvent();
    bool hasLastEventText() const;
    juce::String getLastEventText() const;

    // Chanter modes and mapping. Message thread.
    void setChanterMode (int modeId);
    int getChanterModeId() const;
    void resetChanterTransposer();
    void updateChanterMapping();
    void setTransposition (int semitones);
    MidiChanterMapping& getChanterMapping() { return *mapping; }

    // The preset's MIDI child. Message thread.
    void readPresetMidiXml (const juce::XmlElement& element);
    void writePresetMidiXml (juce::XmlElement& presetElement) const;

    // The current preset's program number. Message thread.
    int getProgramChange() const;
    void assignProgramChange (int number);
    void clearProgramChange();

    // Configurations and controller type. Message thread.
    void selectMidiConfiguration (int value);
    void revertCurrentConfiguration();
    void setControllerType (int id, bool apply);
    void selectCurrentController();
    void updateCurrentBb3Equivalent();
    void applyControllerFundamental();
    void learnChanterFundamental (int note);
    int getControllerIndex() const noexcept { return controllerIndex; }

    // Makes a parameter of the preset registry MIDI-controllable (and, in the plug-in, a host
    // parameter that the processor owns from then on) under its short host code, and lists its
    // assignment in the mapping editor unless hiddenList is set. Message thread.
    void registerMidiParameter (const juce::String& id, const juce::String& hostCode, bool meta, bool hiddenList);

    // Takes in the assignments the shared list has gained since (message thread).
    void refreshMidiAssignments();

    // Runs what the audio thread has handed over; the mapper's own timer calls it every few
    // milliseconds. Message thread.
    void handleDeferredWork();

    // juce::Timer: the chanter-learn countdown, every 100 ms while it runs.
    void timerCallback() override;

    // MidiCoreMapper
    MidiChanterConfiguration* getCurrentConfiguration() override;
    void applyDroneStartMode() override;
    void rebuildConfigurationList() override;
    void followCurrentConfiguration() override;
    void clearProgramChangeValue() override;
    void updateProgramChangeDisplay() override;

    // ZelvParameterOwner and juce::ChangeListener
    void parameterChanged (ZelvParameter* parameter) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Semitones of the preset's transposition (TONE); the engine writes it before updateChanterMapping.
    std::atomic<int> transposition { 0 };

private:
    enum class ChanterResult { notTaken, taken, dropped };

    // Work the audio thread hands to the message thread, in order.
    struct Job
    {
        enum Kind { consoleLine, lastEvent, learnFundamental, chanterOutNote, assignProgram, programChange,
                    learnCaptured };
        Kind kind = consoleLine;
        juce::uint32 event = 0;
        juce::int64 time = 0;
    };

    // A learned controller or note and the parameter it moves.
    struct AssignmentBinding
    {
        MidiAssignment* assignment = nullptr;
        ZelvDoubleParameter* continuous = nullptr;
        ZelvBoolParameter* toggle = nullptr;
    };

    void bindParameters();
    void fillControllerLists();
    void registerMidiParameters();
    void releaseParameters();

    void logMidiMessage (const juce::MidiMessage& message);
    bool handleDroneStartNote (const juce::MidiMessage& message);
    bool handleKeyboardMessage (juce::MidiMessage& message, bool passThrough);
    ChanterResult handleChanterMessage (juce::MidiMessage& message);
    bool learnAssignment (const juce::MidiMessage& message, MidiAssignment& assignment);
    bool applyAssignments (const juce::MidiMessage& message);
    void applyPitchBend (int value);
    void silence();
    void rewriteKeyboardRelease (juce::MidiMessage& message, bool passThrough);

    bool push (Job job) noexcept;
    void prependConsoleText (const juce::String& lines);
    void setPresetModified();
    void switchOffQuietly (ZelvBoolParameter* parameter);
    const MidiControllerDefinition* findController (int id, int* index) const;
    ZelvParameter* asParameter (juce::ChangeBroadcaster* source) const;

    static void setHandled (ZelvDoubleParameter* lamp);
    static void setNotHandled (ZelvDoubleParameter* lamp);
    static bool matchesChannel (const juce::MidiMessage& message, const ZelvStringEnumParameter* selector) noexcept;

    ZelvContext& context;
    MidiMapperCore* core = nullptr;
    std::unique_ptr<MidiChanterConfiguration> currentConfiguration;
    int defaultConfigurationIndex = 0;
    std::atomic<MidiMapperEngine*> engine { nullptr };
    int controllerIndex = -1;
    std::atomic<const MidiControllerDefinition*> currentController { nullptr };
    double learnCountdown = 0.0;
    std::unique_ptr<MidiChanterMapping> mapping;

    // Event path state, owned by the audio thread.
    std::atomic<juce::uint32> lastEvent { 0 };
    int lastNote = -1;
    MidiHeldNotes heldNotes;
    std::atomic<bool> heldNotesClearPending { false };
    int lastChanterBend = 0;

    // Assignments, appended on the message thread and read by the audio thread up to the count.
    static constexpr int maxAssignments = 512;
    std::array<AssignmentBinding, maxAssignments> assignmentBindings {};
    std::atomic<int> numAssignmentBindings { 0 };

    // The hand-over queue.
    static constexpr int jobCapacity = 1024;
    static constexpr int reservedJobs = 256;
    juce::AbstractFifo jobFifo { jobCapacity };
    std::array<Job, jobCapacity> jobs {};

    // Runs handleDeferredWork on the message thread.
    struct DeferredWorkTimer : juce::Timer
    {
        explicit DeferredWorkTimer (MidiMapper& m) : mapper (m) {}
        void timerCallback() override { mapper.handleDeferredWork(); }
        MidiMapper& mapper;
    };
    DeferredWorkTimer deferredWork { *this };
    bool handlingDeferredWork = false;
    std::atomic<bool> mappingRebuildPending { false };

    // Bound parameters of the preset registry.
    ZelvAbstractParameterManager* registry = nullptr;
    ZelvNoteParameter* currentBb3 = nullptr;
    ZelvDoubleParameter* chanterDetune = nullptr;
    ZelvDoubleParameter* controlActivity = nullptr;
    ZelvDoubleParameter* keyboardActivity = nullptr;
    ZelvDoubleParameter* chanterActivity = nullptr;
    ZelvBoolParameter* chanterPitchBend = nullptr;
    ZelvDoubleParameter* pitchBendEmphasizer = nullptr;
    ZelvNoteEnumParameter* chanterInNote = nullptr;
    ZelvNoteEnumParameter* chanterOutNote = nullptr;
    ZelvStringEnumParameter* chanterMode = nullptr;
    ZelvBoolParameter* chanterAlteration = nullptr;
    ZelvBoolParameter* presetPcLearn = nullptr;
    ZelvBoolParameter* presetPcToggle = nullptr;
    ZelvDoubleParameter* presetPcValue = nullptr;
    ZelvStringParameter* presetName = nullptr;
    ZelvStringParameter* lastInput = nullptr;
    ZelvBoolParameter* consoleActive = nullptr;
    ZelvStringParameter* lastEventText = nullptr;
    ZelvStringEnumParameter* currentMidiConfiguration = nullptr;
    ZelvNoteParameter* nextNote = nullptr;
    ZelvNoteParameter* currentNote = nullptr;
    ZelvBoolParameter* droneOnGen = nullptr;
    ZelvNoteParameter* bassDroneNote = nullptr;
    ZelvNoteParameter* chanterReference = nullptr;
    ZelvBoolParameter* droneAutoOnOff = nullptr;
    ZelvBoolParameter* chanterLearn = nullptr;
    ZelvStringParameter* chanterLearnTimer = nullptr;
    ZelvStringEnumParameter* controllerDefaultType = nullptr;
    ZelvDoubleParameter* pitchBend = nullptr;
    ZelvDoubleParameter* pitchBendUp = nullptr;
    ZelvBoolParameter* presetModified = nullptr;

    // The shared mapping editor's parameters of the global settings.
    ZelvStringEnumParameter* controlChannel = nullptr;
    ZelvStringEnumParameter* controlParameter = nullptr;
    ZelvBoolParameter* controlLearn = nullptr;

    juce::AudioProcessor* const processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMapper)
};
