#pragma once

#include "engine/SampleNote.h"
#include "engine/ZelvInstrumentDefinition.h"
#include "platform/ZelvRelaxed.h"
#include "engine/ZelvResampler.h"
#include "params/ZelvParameterOwner.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <vector>

class ZelvBoolParameter;
class ZelvContext;
class ZelvLibraryPackage;

// The base of every sampled voice: the chanter with its second voice, the drones, the metronome
// and the valve noise. A voice keeps one or more rows of notes (a row is one line of sound); every
// note is a SampleNote read through its own ZelvResampler, so that each is pitched on its own.
// The voice turns note-on and note-off requests into per-note envelopes, mixes the sounding notes
// of a row once per block, computes every resampling ratio, loads its instruments and reads and
// writes its part of a preset (the VOICE element).
//
// Threads: the render, note requests, startVoice, stopAllNotes, hasNote and setTuningFactor run on
// the audio thread; instrument loading, VOICE reading and writing and the parameter reactions on
// the message thread only (a voice is replaced there: nothing else may call it through its
// parameters), while the engine keeps the render from running over structural changes (new notes,
// prepareToPlay). Values both threads touch are atomic. Work that builds texts or item lists,
// asked for from another thread (the engine retuning on the audio thread), is handed to the
// message thread (deferToMessageThread): from the audio thread, which must not post messages, a
// running timer picks it up.
class ZelvVoiceSource : public juce::AudioSource,
                        public ZelvParameterOwner,
                        private juce::AsyncUpdater,
                        private juce::Timer
{
public:
    // Process-wide: on for the output types that use the left channel only; notes and voices then
    // fill only their first channel.
    static inline std::atomic<bool>& monoOutput = SampleNote::firstChannelOnly;

    static constexpr int envelopeSteps = 1440;
    // How soon the message thread runs the jobs the audio thread handed over.
    static constexpr int deferredJobsIntervalMs = 25;

    ZelvVoiceSource (ZelvContext* context, bool isChanter, int rowCount);
    ~ZelvVoiceSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    virtual void setTuningFactor (double factor);
    virtual void setTransposition (int semitones);
    virtual bool loadInstrument (const juce::String& entryName, ZelvLibraryPackage* package);
    virtual bool readVoiceXml (const juce::XmlElement& voiceElement);
    virtual void noteOnAt (int noteIndex, int row);
    virtual void noteOffAt (int noteIndex, int row);
    virtual void setTempered (bool shouldBeTempered);
    virtual void syncParameters() {}

    void parameterChanged (ZelvParameter*) override {}

    // Starts the voice: the chanter retunes its tempered pitches; other voices start their
    // ACTIVEATSTART notes (or note 0). A sounding voice starts again only when fromStart is set.
    void startVoice (bool fromStart);
    // Every sounding note fades with the stop time; the voice falls silent once they have ended.
    void stopAllNotes();
    // For every note of the row whose number plus the transposition is the given number.
    void noteOn (int noteNumber, int row);
    void noteOff (int noteNumber, int row);
    // True for -1, and when a note of row 0 answers to the number. (The row's current note is
    // looked at first, here: the engine asks about the sounding note every block.)
    bool hasNote (int noteNumber) const
    {
        if (noteNumber == -1)
            return true;

        if (rowCount > 0)
            if (const auto* current = rows.getUnchecked (0)->notes[rows.getUnchecked (0)->currentNote.get()];
                current != nullptr && current->getNoteNumber() == noteNumber - transposition)
                return true;

        return anyNoteAnswers (noteNumber);
    }

    // Renders one row into the info's buffer from its start sample, n samples.
    void renderBlock (const juce::AudioSourceChannelInfo& info, int n, int row);
    // Moves every note of the row on over n samples exactly as renderBlock would (envelopes,
    // gains, positions, what the resamplers hold) into a two-channel buffer, without making the
    // sound: a row nobody hears then comes in as it would have been.
    void advanceRow (int n, int row);
    // Clears the range when the voice is silent; otherwise renders the given row.
    void renderRow (juce::AudioBuffer<float>& buffer, int startSample, int n, int row);
    // While one exists (on the render's thread), the renders of the voice's notes are counted once
    // for all of them: held over the renders of several rows at one instant, it saves the count
    // of each (renderBlock and advanceRow hold one themselves).
    [[nodiscard]] SampleNote::RenderScope holdNotes() noexcept { return SampleNote::RenderScope (noteRenders); }

    double getReferenceFrequency() const;
    double getPitchFactor (int noteIndex) const;
    double getNoteFrequency (int noteIndex) const;
    void setNaturalFrequency (int noteIndex, double hz);
    void setTemperedFrequency (int noteIndex, double hz);
    void setNoteTransposition (int noteIndex, int semitones);
    void setNoteSample (int noteIndex, int packageIndex, int sampleIndex);

    void writeVoiceXml (juce::XmlElement& parent) const;
    // Reads another preset's VOICE element into the rows' other notes; false when a note's sample
    // was not found (reading stops there).
    bool readNotesXml (const juce::XmlElement& voiceElement);

    int getFundamentalNote() const noexcept { return untransposedFundamental + transposition; }
    int getNoteNumber (int noteIndex) const;
    int getCurrentNoteNumber() const;
    int getFirstPackageIndex() const;
    int getNumNotes (int row = 0) const;
    int getNumOtherNotes (int row = 0) const;
    SampleNote* getNote (int noteIndex, int row = 0) const
    {
        return validNote (noteIndex, row) ? rows.getUnchecked (row)->notes.getUnchecked (noteIndex) : nullptr;
    }
    SampleNote* getOtherNote (int noteIndex, int row = 0) const;
    ZelvResampler* getResampler (int noteIndex, int row = 0) const;
    int getCurrentNote (int row) const;

    int getNumInstruments() const noexcept { return instruments.size(); }
    ZelvInstrumentDefinition* getInstrument (int index) const noexcept { return instruments[index]; }
    juce::String getInstrumentName (int index) const;
    int getNumSamples (int instrumentIndex) const;
    juce::String getSampleName (int instrumentIndex, int sampleIndex) const;

    bool isSounding() const noexcept { return sounding; }
    bool isMono() const noexcept { return mono; }
    bool isLoaded() const noexcept { return loaded; }
    bool isPrepared() const noexcept { return prepared; }
    bool isTempered() const noexcept { return tempered; }
    bool isChanterVoice() const noexcept { return isChanter; }
    int getReferenceIndex() const noexcept { return referenceIndex; }
    int getOtherReferenceIndex() const noexcept { return otherReferenceIndex; }
    int getOtherBb3() const noexcept { return otherBb3; }
    double getTuningFactor() const noexcept { return tuningFactor; }
    int getTransposition() const noexcept { return transposition; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getRowCount() const noexcept { return rowCount; }

    float getAttackTime() const noexcept { return attackTime; }
    float getStopReleaseTime() const noexcept { return stopReleaseTime; }
    float getFastReleaseTime() const noexcept { return fastReleaseTime; }
    void setAttackTime (float seconds) noexcept { attackTime = seconds; }
    void setStopReleaseTime (float seconds) noexcept { stopReleaseTime = seconds; }
    void setFastReleaseTime (float seconds) noexcept { fastReleaseTime = seconds; }

    float getEnvelopeGain (int step) const noexcept { return envelopeCurve[(size_t) juce::jlimit (0, envelopeSteps - 1, step)]; }

protected:
    void updatePitchRatios();
    void updateSpread();
    // The reference note of row 0 (FONDAMENTALE held inside the row), or null without notes.
    SampleNote* referenceNote() const;
    int referenceNoteIndex() const; // -1 without notes
    SampleNote* otherReferenceNote() const;
    ZelvContext* getContext() const noexcept { return context; }

    // For the one-shot sound voices: loads the instrument of the entry and makes row 0 one note,
    // not looping, over its named sample; false when the sample is not there.
    bool loadOneShot (const juce::String& entryName, ZelvLibraryPackage* package, const juce::String& instrumentName,
                      const juce::String& sampleName);

    // PRESET_MODIFIED := true, its owner told.
    void markPresetModified();

    // A parameter looked up by id, with this voice as its owner unless asked otherwise.
    template <typename ParameterType>
    ParameterType* claim (ParameterType* parameter, bool becomeOwner = true)
    {
        jassert (parameter != nullptr); // the catalogue holds every parameter the voices use

        if (parameter != nullptr && becomeOwner)
        {
            parameter->setOwner (this);
            claimed.push_back (parameter);
        }

        return parameter;
    }

    // Runs the jobs now on the message thread; from any other thread they are remembered and run
    // there soon, once each, however often they were asked for.
    void deferToMessageThread (int jobs);
    virtual void runDeferredJobs (int /*jobs*/) {}

    ZelvRelaxed<bool> isChanter;
    ZelvRelaxed<bool> mono { false };
    ZelvRelaxed<float> stopReleaseTime { 0.0046f };
    ZelvRelaxed<float> fastReleaseTime { 0.0023f };
    ZelvRelaxed<float> attackTime { 0.0046f };
    ZelvRelaxed<bool> tempered { false };
    ZelvRelaxed<int> referenceIndex { 0 };
    int otherReferenceIndex = 0;
    int otherBb3 = 0;
    ZelvRelaxed<double> tuningFactor { 1.0 };
    ZelvRelaxed<int> transposition { 0 };
    // Kept apart from the transposition, so that transpositions set from two threads at once
    // (host automation, the user) cannot leave a fundamental that belongs to neither.
    ZelvRelaxed<int> untransposedFundamental { 60 };
    double sampleRate = 0.0;
    int blockSize = 0;
    ZelvRelaxed<bool> sounding { false };
    ZelvRelaxed<bool> stopping { false };
    bool prepared = false;
    bool loaded = false;
    juce::OwnedArray<ZelvInstrumentDefinition> instruments;
    ZelvBoolParameter* presetModified = nullptr;

private:
    struct VoiceRow
    {
        juce::OwnedArray<ZelvResampler> resamplers;
        juce::Array<double> baseRatios;
        ZelvRelaxed<int> currentNote { 0 };
        juce::OwnedArray<SampleNote> notes;
        juce::OwnedArray<SampleNote> otherNotes;
        // The notes of the first 64 that may sound (a bit a note: set when it starts, cleared by
        // the render once it finds it off), so that the render passes over the others without
        // looking at them. Every later note is looked at in each render.
        std::atomic<juce::uint64> awake { ~juce::uint64 (0) };
    };
    static constexpr int trackedNotes = 64;
    // The bits of the row's first tracked notes (as many as it has, at most 64) that are awake.
    static juce::uint64 awakeNotes (const VoiceRow& row, int tracked) noexcept;

    void handleAsyncUpdate() override;
    void timerCallback() override;
    // Applies the change to the note in every row, then recomputes its ratio.
    template <typename Change>
    void changeNoteInEveryRow (int noteIndex, Change&& change);
    bool validNote (int noteIndex, int row) const
    {
        return juce::isPositiveAndBelow (row, rowCount) && juce::isPositiveAndBelow (noteIndex, rows.getUnchecked (row)->notes.size());
    }
    bool anyNoteAnswers (int noteNumber) const;  // (hasNote past the current note)
    // Starts the note; one that starts afresh (it was off or had played to its end) is read
    // from its new position without what its resampler still held of the old one.
    void startNote (VoiceRow& row, int noteIndex, bool fromStart);
    void updateRatio (int noteIndex);
    double baseRatioOf (const SampleNote& note) const;
    bool findSample (const SampleNote& note, int& packageIndex, int& sampleIndex) const;
    // One note's envelope over n samples: its level from start to end over the first rampLength
    // samples, the samples to mix (fewer when it ends), and whether it still sounds afterwards.
    struct EnvelopeStep
    {
        float start, end;
        int rampLength, mixed;
        bool counts;
    };
    // (rate: the sample rate as a float, worked out once a part.)
    EnvelopeStep advanceEnvelope (SampleNote& note, int n, float rate) const;
    void applyEnvelope (float* samples, const EnvelopeStep& step) const noexcept;
    // Whether a row can be rendered at all (prepared, and a row there is); renderRow renders or
    // moves it on (info null) over n samples, in parts that fit the work buffer.
    bool canRenderRow (int row) const noexcept;
    void renderRow (const juce::AudioSourceChannelInfo* info, int n, int row);
    // What the notes of one part share, worked out once for all of them, and what they leave.
    struct Part
    {
        juce::AudioBuffer<float>* buffer = nullptr;  // null: the notes only move on
        float* samples = nullptr;                    // the work buffer: one note's resampled channel
        int at = 0, n = 0, channels = 2;
        bool firstOnly = false;
        bool avx2 = false;   // the resamplers and the mix in their AVX2 forms
        float rate = 0.0f;   // the sample rate
        float* first = nullptr;   // the part of the buffer's channels, once a note is mixed
        float* second = nullptr;
        bool written = false;     // the first note mixed has written the part
        bool anySounding = false;
    };
    // Renders (info set) or moves on (info null) every note of the row over n samples; the part of
    // the buffer is written whole (silence where no note sounds). True while a note still sounds.
    bool renderPart (const juce::AudioSourceChannelInfo* info, int offset, int n, VoiceRow& row, bool avx2);
    // One note of the part (see renderPart); false once the note is off.
    bool renderNote (Part& part, SampleNote& note, ZelvResampler* resampler);
    // One note's resampled samples onto the part's channels at their gains over the mixed
    // samples: written (the rest of the part cleared) by the first note, added by the others.
    static void mixNote (Part& part, int mixed, SampleNote& note) noexcept;
    // The note's gains brought up to date (a ramp where they changed) and its first mixed
    // samples mixed (or, without a buffer, passed over).
    void mixAtGains (Part& part, SampleNote& note, int mixed) const noexcept;
    void finishRow (bool anySounding);
    bool anyNoteSounding() const;

    // What every render reads of the voice first, next to the settings above, so that it takes
    // few cache lines; the work buffer and the envelope curve (most of the voice) come last.
    ZelvContext* const context;
    juce::OwnedArray<VoiceRow> rows;
    const int rowCount;
    static constexpr double gainRampSeconds = 0.01;  // a note's gain or pan moves over this time
    int gainRampSamples = 1;
    std::atomic<int> noteRenders { 0 };  // renders inside the notes of the rows (holdNotes)
    std::atomic<int> deferredJobs { 0 };
    juce::AudioBuffer<float> work;  // one note's resampled first channel
    std::vector<ZelvParameter*> claimed;  // let go by the destructor: they outlive the voice
    std::array<float, envelopeSteps> envelopeCurve {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvVoiceSource)
};
