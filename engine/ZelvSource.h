#pragma once

#include "engine/ZelvRecorder.h"
#include "params/ZelvParameterOwner.h"
#include "ui/ConfirmationDialogCallbackHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

#if __has_include("engine/effects/ZelvHumanizeFactors.h")
 #include "engine/effects/ZelvHumanizeFactors.h"
#else
struct ZelvHumanizeFactors
{
    std::atomic<double> pitch { 1.0 };
    std::atomic<float> volume { 1.0f };
    void reset() { pitch = 1.0; volume = 1.0f; }
};
#endif

class BWWandMIDIReader;
class EffectSource;
class Metronome;
class MidiMapper;
class Translation;
class ZelvBoolParameter;
class ZelvChanterSource;
class ZelvCommonParameterManager;
class ZelvContext;
class ZelvDelay;
class ZelvDoubleParameter;
class ZelvDroneSource;
class ZelvEQ;
class ZelvFlanger;
class ZelvGenericEffect;
class ZelvHumanize;
class ZelvInstanceParameterManager;
class ZelvLibrary;
class ZelvNoteParameter;
class ZelvParameter;
class ZelvReverb;
class ZelvSpreader;
class ZelvStringEnumParameter;
class ZelvStringParameter;
class ZelvVibrato;

// The sound engine of one processor instance. It owns the voices (chanter with its second voice,
// drones, valve noise, and in the standalone program the metronome), the effects chain, the work
// buffers, the on-screen keyboard state and the recorder; it owns most per-instance parameters and
// reacts to them, holds the preset hand-over and renders every audio block.
//
// Threads: construction, reactions from the user interface, the timer and every structural change
// (voices replaced, instruments reloaded, a preset or state applied, buffers re-allocated) run on the
// message thread, inside a StructuralChange. The render runs on the audio thread; it never waits for
// a structural change: a block that meets one is silent.
class ZelvSource : public juce::MidiMessageCollector,
                   public juce::AudioSource,
                   public juce::Timer,
                   public ZelvParameterOwner,
                   public juce::ChangeListener,
                   public ConfirmationDialogCallbackHandler
{
public:
    static constexpr int presetHandOverMilliseconds = 100;
    static constexpr double idleSeconds = 10.0;

    explicit ZelvSource (ZelvContext& context);
    ~ZelvSource() override;

    // Audio side.
    void processBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi);
    void prepareToPlay (int samplesPerBlockExpected, double rate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    // Reactions.
    void parameterChanged (ZelvParameter* parameter) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void confirmationAnswered (int answer) override;
    void timerCallback() override;

    // Tuning, transposition, drones, output type.
    void applyTuning (double factor, bool fromUser);
    void retune();
    void applyTransposition (bool quiet);
    void setDronesOn (bool on, bool shortStart);
    void stopChanter();
    void applyOutputType();
    void tapDelayTempo();

    // Instruments.
    void fillInstrumentLists();
    void initialiseInstruments (bool rescanLibrary);
    void reloadInstruments (bool rescanLibrary);
    void ensureBufferSize (int numSamples);

    // Recorder.
    void toggleAudioRecording() { recorder->toggleAudioRecording(); }
    void startArmedAudioRecording() { recorder->startArmedAudioRecording(); }
    void stopAudioRecording (bool force);
    bool hasAudioRecording() const { return recorder->hasAudioRecording(); }
    void toggleMidiRecording() { recorder->toggleMidiRecording(); }
    bool askOverwriteMidiRecording() { return recorder->askOverwriteMidiRecording(); }
    void startMidiRecording() { recorder->startMidiRecording(); }
    void stopMidiRecording() { recorder->stopMidiRecording(); }
    bool isMidiRecordingLoaded() const { return recorder->isMidiRecordingLoaded(); }
    void exportMidiRecording (const juce::File& destination) { recorder->exportMidiRecording (destination); }
    void deleteMidiRecording() { recorder->deleteMidiRecording(); }
    ZelvRecorder& getRecorder() const noexcept { return *recorder; }

    BWWandMIDIReader* getTuneReader() const noexcept { return tuneReader; }

    // Presets: the id of a preset of the lists by name, -1 when none.
    static constexpr const char* defaultPresetName = "Highland Pipes";
    int findPresetIdByName (const juce::String& name) const;
    void saveLocalAdjustments();
    bool loadPreset (int presetId);
    bool loadLocalAdjustments();
    std::unique_ptr<juce::XmlElement> createStateXml() const;
    void setStateFromXml (const juce::XmlElement* state);

    // The meter scale of a block's RMS level: 0 at -21 dB and below, 7 at 0 dB, one step per 3 dB.
    static float levelToMeter (float level);

    // Held by the message thread while it changes the engine's structure; the render skips blocks
    // (silence) while one is held. Nestable.
    class StructuralChange
    {
    public:
        explicit StructuralChange (ZelvSource& s) : source (s) { source.structureLock.enter(); }
        ~StructuralChange() { source.structureLock.exit(); }

    private:
        ZelvSource& source;
        JUCE_DECLARE_NON_COPYABLE (StructuralChange)
    };

    // Read by other parts of the instance.
    juce::MidiKeyboardState keyboardState;
    std::atomic<int> pendingPresetId { -1 };
    ZelvChanterSource* getChanter() const noexcept { return chanter; }
    ZelvDroneSource* getDrones() const noexcept { return drones; }
    EffectSource* getValve() const noexcept { return valve; }
    ZelvLibrary* getLibrary() const noexcept { return library; }
    double getTuningFactor() const noexcept { return tuningFactor.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getBlockSize() const noexcept { return blockSize.load(); }
    float getVelocityGain() const noexcept { return velocityGain.load(); }
    int getCurrentNote() const noexcept { return currentNote.load(); }
    bool isRenderMuted() const noexcept { return renderMuted.load(); }
    bool isPresetArmed() const noexcept { return presetArmed.load(); }

private:
    void bindParameters();
    void releaseParameters();
    void applyPendingLoad();
    void renderBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int numOutputChannels);
    bool isIdle (const juce::MidiBuffer& midi) const;
    bool chanterSounding() const;
    bool dronesSounding() const;
    void silence (juce::AudioBuffer<float>& output);
    void publishNote (int note);
    void mixVoice (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& voice, float gain,
                   int numOutputChannels, int n, bool leftOnlyToRight);
    void updateMeters (const juce::AudioBuffer<float>& output, int numOutputChannels, int n);
    double referenceFrequency() const;
    double fundamentalToA() const;
    void deleteVoices();
    void readPresetLists();
    void rebuildPresetListParameters();
    void checkPresetListFile();

    ZelvContext& context;
    ZelvCommonParameterManager* globalSettings = nullptr;
    ZelvInstanceParameterManager* registry = nullptr;
    Translation* translation = nullptr;
    ZelvLibrary* library = nullptr;
    MidiMapper* midiMapper = nullptr;
    const bool standalone;

    // State snapshot applied by the timer after an instrument reload.
    std::unique_ptr<juce::XmlElement> pendingStateXml;
    std::atomic<bool> pendingState { false };
    std::atomic<bool> initialised { false };

    // Bound parameters.
    ZelvBoolParameter *needInit = nullptr, *automationOn = nullptr, *presetModified = nullptr, *presetFactory = nullptr,
                      *presetUser = nullptr, *override_ = nullptr, *la440 = nullptr, *tempered = nullptr,
                      *chtMute = nullptr, *droneAutoOnOff = nullptr, *midiVelocity = nullptr, *droneOnGen = nullptr,
                      *droneOnShort = nullptr, *droneOn = nullptr, *droneOnPending = nullptr, *humanizeOn = nullptr,
                      *revChtOn = nullptr, *revDroOn = nullptr, *spreadOn = nullptr, *audioRecorderIsRecording = nullptr,
                      *audioRecorderAutoStop = nullptr, *playerIsRecording = nullptr, *metronomeOn = nullptr,
                      *valveOn = nullptr, *playerIsPlaying = nullptr, *chanterSecondActive = nullptr;
    ZelvDoubleParameter *volume = nullptr, *balance = nullptr, *gain = nullptr, *la3Frequency = nullptr, *tone = nullptr,
                        *pitchbend = nullptr, *pitchbendUp = nullptr, *pitchbendDown = nullptr,
                        *pitchbendEmphasizer = nullptr, *midiPitchbendRange = nullptr, *fondTuning = nullptr,
                        *levelLeft = nullptr, *levelRight = nullptr, *humanizeTone = nullptr, *humanizeVolume = nullptr,
                        *humanizeRate = nullptr, *metronomeBeat = nullptr, *metronomeTempo = nullptr,
                        *playerDetune = nullptr, *chanterSecondPresence = nullptr, *midiHoldTime = nullptr;
    ZelvStringParameter *presetName = nullptr, *presetImage = nullptr, *presetFolder = nullptr,
                        *midiLastImportExport = nullptr, *playerLastFile = nullptr, *midiLastEvent = nullptr;
    ZelvStringEnumParameter *presetList = nullptr, *presetFolderChooserList = nullptr, *presetChooserList = nullptr,
                            *presetListPlug = nullptr, *chanterList = nullptr, *audioOutputType = nullptr;
    ZelvNoteParameter *currentNoteParameter = nullptr, *nextNote = nullptr, *fondamental = nullptr;

    // Work buffers of the render.
    juce::AudioBuffer<float> chanterBuffer, secondVoiceBuffer, droneBuffer, auxiliaryBuffer;
    int workBlockSize = 0;

    std::unique_ptr<ZelvRecorder> recorder;

    // Voices (replaced by initialiseInstruments, inside a structural change).
    ZelvChanterSource* chanter = nullptr;
    ZelvDroneSource* drones = nullptr;
    EffectSource* valve = nullptr;
    Metronome* metronome = nullptr;
    BWWandMIDIReader* tuneReader = nullptr;

    // Effects, in creation order in effects.
    std::vector<ZelvGenericEffect*> effects;  // owned
    ZelvReverb *chanterReverb = nullptr, *droneReverb = nullptr;
    ZelvEQ *chanterEqualiser = nullptr, *droneEqualiser = nullptr;
    ZelvSpreader* spreader = nullptr;
    ZelvDelay* delay = nullptr;
    ZelvFlanger* flanger = nullptr;
    ZelvVibrato* vibrato = nullptr;
    ZelvHumanize* humanize = nullptr;

    // Preset hand-over.
    std::atomic<bool> presetLoading { false }, presetArmed { false }, renderMuted { false }, tryLocalAdjustments { false };
    std::atomic<juce::uint32> presetArmedAt { 0 };

    // Engine-level guard of the render against structural changes.
    juce::CriticalSection structureLock;

    std::atomic<double> tuningFactor { 1.0 };
    juce::String userFolder;
    std::atomic<juce::int64> saveDeadline { -1 };
    std::atomic<bool> saveDue { false };
    double meterTime = 0.0;
    float peakLeft = 0.0f, peakRight = 0.0f;
    ZelvHumanizeFactors humanizeFactors;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };
    std::atomic<bool> waitingForFirstNote { true };
    std::atomic<int> currentNote { -1 }, previousNote { -1 };
    double holdTime = 0.1;
    std::atomic<float> velocityGain { 1.0f };
    double releasedSamples = 0.0, silenceSeconds = idleSeconds;
    bool bendApplied = false;
    juce::MidiBuffer keyboardEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvSource)
};
