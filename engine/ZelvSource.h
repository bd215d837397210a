#pragma once

#include "engine/ZelvRecorder.h"
#include "engine/effects/ZelvHumanizeFactors.h"
#include "midi/MidiMapperEngine.h"
#include "params/ZelvParameterOwner.h"
#include "params/ZelvPresetEngine.h"
#include "player/TuneNoteChanges.h"
#include "ui/ConfirmationDialogCallbackHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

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
class ZelvPresetSelection;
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
// a structural change: a block that meets one is silent. The engine reacts to its parameters on the
// audio thread too (host automation delivered before or between blocks, MIDI inside one), so that
// the sound follows in the same block; such a reaction holds the engine as a block does, and one
// that meets a structural change is left to the message thread, which runs it once the change is
// over. A host's own thread never reaches the engine: its changes are reacted to on the message
// thread (ZelvParameterOwner).
class ZelvSource : public juce::MidiMessageCollector,
                   public juce::AudioSource,
                   public juce::Timer,
                   public ZelvParameterOwner,
                   public juce::ChangeListener,
                   public ConfirmationDialogCallbackHandler,
                   public ZelvPresetEngine,
                   public MidiMapperEngine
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
    bool reactsOnAudioThread() const override { return true; }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void confirmationAnswered (int answer) override;
    void timerCallback() override;

    // Tuning, transposition, drones, output type.
    void applyTuning (double factor, bool fromUser) override;
    void retune();
    void applyTransposition (bool quiet);
    void setDronesOn (bool on, bool shortStart) override;
    void stopChanter() override;
    void applyOutputType();
    void tapDelayTempo();

    // Instruments.
    void fillInstrumentLists();
    // Tells the user once when the library gave no chanter at all (missing, empty or damaged).
    void tellIfNoInstrument() const;
    void initialiseInstruments (bool rescanLibrary);
    void reloadInstruments (bool rescanLibrary) override;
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
    bool exportMidiRecording (const juce::File& destination) { return recorder->exportMidiRecording (destination); }
    void deleteMidiRecording() { recorder->deleteMidiRecording(); }
    ZelvRecorder& getRecorder() const noexcept { return *recorder; }

    BWWandMIDIReader* getTuneReader() const noexcept { return tuneReader; }

    // Presets, held by the preset selection: the id of a listed preset by name (-1 when none),
    // requests (any thread; loaded on the message thread once a block has been rendered), the host
    // state and the local adjustments.
    ZelvPresetSelection& getPresetSelection() const noexcept { return *presets; }
    int findPresetIdByName (const juce::String& name) const override;
    void requestPreset (int presetId);
    int getPendingPresetId() const;

    // What the MIDI mapper asks of the engine.
    int getCurrentPresetId() const override;
    void setPendingPresetId (int presetId) override { requestPreset (presetId); }
    bool chanterHasNote (int midiNote) const override;
    std::vector<MidiProgramChangeList::PresetGroup> getPresetGroups() const override;
    void saveLocalAdjustments();
    std::unique_ptr<juce::XmlElement> createStateXml() const;
    void setStateFromXml (const juce::XmlElement* state);

    // What the preset code asks of the engine (message thread).
    void writeChanterXml (juce::XmlElement& preset) override;
    void writeDronesXml (juce::XmlElement& preset) override;
    bool readChanterVoiceXml (const juce::XmlElement& voice) override;
    bool readDronesVoiceXml (const juce::XmlElement& voice) override;
    bool readSecondVoiceXml (const juce::XmlElement& secondVoice) override;
    void setChanterTempered (bool tempered) override;
    void resetSecondVoiceHarmony() override;
    void setVoicesTransposition (int halfTones) override;
    void readChanterNotesXml (const juce::XmlElement& voice) override;
    void readDronesNotesXml (const juce::XmlElement& voice) override;
    void matchChanterFundamental() override;
    void alignDronesToChanter() override;
    double getGlobalTuningFactor() const override { return tuningFactor.load(); }
    double getChanterReferenceFrequency() const override { return referenceFrequency(); }
    void resetEffectsToDefaults() override;
    void readEffectsXml (const juce::XmlElement& child, int version) override;
    void writeEffectsXml (juce::XmlElement& preset) override;
    void setMidiTransposition (int halfTones) override;
    void writePresetMidiXml (juce::XmlElement& preset) override;
    void readPresetMidiXml (const juce::XmlElement& midi) override;
    int getChanterModeId() const override;
    void setChanterMode (int modeId) override;
    void resetChanterTransposer() override;
    int getProgramChange() const override;
    void setProgramChange (const juce::String& presetName, int program) override;
    void clearProgramChange() override;
    std::unique_ptr<juce::XmlElement> createBuiltInPresetXml() const override;
    int getSoundingNote() const override { return currentNote.load(); }
    void resumeNote (int note) override;
    void showMessage (const juce::String& titleKey, const juce::String& textKey) override;

    // The meter scale of a block's RMS level: 0 at -21 dB and below, 7 at 0 dB, one step per 3 dB.
    static float levelToMeter (float level);

    // Held while the engine's structure changes (voices replaced, instruments reloaded, a preset or
    // state applied, buffers re-allocated): waits for a running block to end, and the render skips
    // every block (silence) while one is held. Nestable; takes no lock.
    class StructuralChange
    {
    public:
        explicit StructuralChange (ZelvSource& s);
        ~StructuralChange();

    private:
        ZelvSource& source;
        JUCE_DECLARE_NON_COPYABLE (StructuralChange)
    };

    // Read by other parts of the instance.
    juce::MidiKeyboardState keyboardState;
    ZelvChanterSource* getChanter() const noexcept { return chanter; }
    ZelvDroneSource* getDrones() const noexcept { return drones; }
    EffectSource* getValve() const noexcept { return valve; }
    ZelvLibrary* getLibrary() const noexcept { return library; }
    double getTuningFactor() const noexcept { return tuningFactor.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getBlockSize() const noexcept { return blockSize.load(); }
    float getVelocityGain() const noexcept { return velocityGain.load(); }
    int getCurrentNote() const noexcept { return currentNote.load(); }
    bool isRenderMuted() const;

private:
    void bindParameters();
    void releaseParameters();
    void react (ZelvParameter* parameter);

    // The audio thread's hold on the engine: a block, or a reaction before or between blocks.
    // Refused while a structural change runs; a structural change waits for a hold to end.
    // Nestable (reactions inside a block).
    bool enterAudioWork() noexcept;
    void exitAudioWork() noexcept;

    // The block's events the engine acts on, copied without allocating into blockEvents: system
    // exclusive and every other kind the MIDI path has no use for are skipped before any copy.
    void collectEvents (const juce::MidiBuffer& midi);
    bool addBlockEvent (const juce::uint8* data, int numBytes, int samplePosition);
    static bool isUsedEvent (const juce::uint8* data, int numBytes) noexcept;

    // The events of one piece of a block (a block longer than the work buffers comes in pieces):
    // those of the buffer from firstSample on, before firstSample + numSamples, where the first
    // piece also takes the events before the block and the last one those after it. Positions
    // inside the piece count from firstSample.
    struct PieceEvents
    {
        const juce::MidiBuffer* buffer = nullptr;
        int firstSample = 0, numSamples = 0;
        bool first = true, last = true;

        juce::MidiBufferIterator begin() const;
        juce::MidiBufferIterator end() const;
        bool isEmpty() const { return begin() == end(); }
        int positionOf (const juce::MidiMessageMetadata& event) const;
    };

    // What the events at one instant of a block ask of the chanter.
    struct NoteRequest
    {
        enum class Kind { keep, release, play };
        Kind kind = Kind::keep;
        int note = -1;

        static NoteRequest release() { return { Kind::release, -1 }; }
        static NoteRequest play (int n) { return { Kind::play, n }; }
    };

    // One piece of a block, in order: what comes before the notes, the notes (playPiece) and
    // what follows them once for the whole piece.
    void renderBlock (juce::AudioBuffer<float>& output, const PieceEvents& piece, int numOutputChannels);
    void readBlockControls();
    void followHostTransport();
    void takeKeyboardNotes();
    void clearMeters();
    void clearWorkBuffers();
    // The piece's events, or those of a MIDI tune while one plays (tuneStopped: its stop came).
    PieceEvents takeTuneEvents (const PieceEvents& piece, int n, double rate, bool& tuneStopped);
    bool readTuneNotes (int n, double rate);
    void mapEvents (const PieceEvents& events);

    // The notes of a piece: it is split at every instant at which an event, a note of a BWW tune
    // or the end of the hold time falls, so that each note starts and stops on its own sample.
    // At each instant the events there are mapped and the chanter's note decided; the voices
    // then render up to the next instant.
    void playPiece (const PieceEvents& events, bool tuneStopped, bool tuneInCharge, int n);
    void mapEvent (const juce::MidiMessageMetadata& event, NoteRequest& request);
    void takeOnScreenNoteRequest (NoteRequest& request);
    void decideNote (const NoteRequest& request, bool reattack);
    void startChanterOnFirstNote();
    void applyPitch();
    int samplesUntilHoldTimeEnds() const;
    void countHoldTime (int samples);
    void renderVoices (int startSample, int numSamples);
    void finishEvents();

    // The chanter chain up to its reverb; then the drone chain, and the equalisers of both.
    void renderChanterChain (int n);
    void renderDroneChain (int n);
    void mixToOutput (juce::AudioBuffer<float>& output, int numOutputChannels, int n);
    void runOutputChain (juce::AudioBuffer<float>& output, int numOutputChannels, int n);
    void addMetronome (juce::AudioBuffer<float>& output, int numOutputChannels, int n);

    bool isIdle (const PieceEvents& events) const;
    bool chanterSounding() const;
    bool dronesSounding() const;
    void silence (juce::AudioBuffer<float>& output);
    void publishNote (int note);
    // What the output's two channels are made of: up to two voice channels each, at their gains.
    struct OutputTerms
    {
        static constexpr int maxTerms = 2;
        std::array<std::array<const float*, maxTerms>, 2> sources {};
        std::array<std::array<float, maxTerms>, 2> gains {};
        std::array<int, 2> counts {};

        void add (int channel, const float* source, float gain) noexcept
        {
            auto& count = counts[(size_t) channel];
            jassert (count < maxTerms);
            sources[(size_t) channel][(size_t) count] = source;
            gains[(size_t) channel][(size_t) count] = gain;
            ++count;
        }
        bool isEmpty() const noexcept { return counts[0] + counts[1] == 0; }
        // Writes every channel of the output (the first n samples from the terms, the rest clear),
        // in the AVX2 form when asked.
        void writeTo (juce::AudioBuffer<float>& output, int n, bool avx2) const noexcept;
    };
    // The voice's channels as terms of the output, by the output type.
    static void mixVoice (OutputTerms& terms, const juce::AudioBuffer<float>& voice, float gain, int outputType,
                          int numOutputChannels, bool leftOnlyToRight);
    void updateMeters (const juce::AudioBuffer<float>& output, int numOutputChannels, int n);
    double referenceFrequency() const;
    double fundamentalToA() const;
    void deleteVoices();

    ZelvContext& context;
    ZelvCommonParameterManager* globalSettings = nullptr;
    ZelvInstanceParameterManager* registry = nullptr;
    Translation* translation = nullptr;
    ZelvLibrary* library = nullptr;
    MidiMapper* midiMapper = nullptr;
    const bool standalone;
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();  // the engine is made there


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

    // Work buffers of the render. A block longer than workBlockSize is rendered in pieces of it.
    juce::AudioBuffer<float> chanterBuffer, secondVoiceBuffer, droneBuffer, auxiliaryBuffer;
    int workBlockSize = 0;

    static constexpr int blockEventBytes = 32768;  // a few thousand events; later ones are dropped
    juce::MidiBuffer blockEvents;
    int lastBlockEventPosition = 0;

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

    std::unique_ptr<ZelvPresetSelection> presets;

    // The guard of the render against structural changes.
    std::atomic<int> structuralChanges { 0 };
    std::atomic<int> audioWorkDepth { 0 };  // holds of the render and of reactions on audio threads
    std::atomic<juce::Thread::ThreadID> renderThread { nullptr };

    std::atomic<double> tuningFactor { 1.0 };
    juce::String userFolder;
    double meterTime = 0.0;
    float peakLeft = 0.0f, peakRight = 0.0f;
    ZelvHumanizeFactors humanizeFactors;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };
    std::atomic<bool> waitingForFirstNote { true };
    // Values only, read by other threads (nothing is handed over through them): the render writes
    // the sounding note at each instant with a relaxed store.
    std::atomic<int> currentNote { -1 }, previousNote { -1 };
    double holdTime = 0.1;
    std::atomic<float> velocityGain { 1.0f };
    double releasedSamples = 0.0, silenceSeconds = idleSeconds;
    bool bendApplied = false;

    // Read once per block.
    struct BlockControls
    {
        float volume = 1.0f, gain = 1.0f, balance = 0.0f;
    };
    BlockControls controls;
    bool secondVoiceHeard = false;  // CHANTER_SECOND_ACTIVE as the piece began
    int blockEventCount = 0;    // the events the mapper saw in this piece
    TuneNoteChanges tuneNotes;  // a BWW tune's notes of this piece

    // The note held through a preset load, sounded again on the new preset's notes by the next block.
    std::atomic<int> noteToResume { -1 };

    // The on-screen keyboards' notes, handed to the render without a lock.
    struct KeyboardQueue : public juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
        void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
        void push (const juce::MidiMessage& message);

        // Hands every queued message to add (message, samplePosition 0).
        template <typename Add>
        void drain (Add&& add)
        {
            const auto scope = fifo.read (fifo.getNumReady());
            scope.forEach ([&] (int index) { add (messages[(size_t) index]); });
        }

        static constexpr int capacity = 256;
        juce::AbstractFifo fifo { capacity };
        std::array<juce::MidiMessage, capacity> messages;
    };
    KeyboardQueue keyboardQueue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvSource)
};
