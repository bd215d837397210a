#pragma once

#include "engine/ZelvVoiceSource.h"
#include "midi/Transposer.h"

class ZelvBoolParameter;
class ZelvDoubleParameter;
class ZelvNoteEnumParameter;
class ZelvNoteParameter;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The chanter: the melody voice, one note at a time, in row 0, and its second voice in row 1,
// which follows the chanter at an interval taken from the compiled-in harmony table (or from the
// custom map the user edits). Both rows hold the same notes. The chanter also serves its editing
// parameters: the selected note's gain, sample and tuning, the side weighting, attack and
// release, and the second voice's harmony, notes and detune.
//
// Note requests come from the render on the audio thread; the second voice's note for every
// chanter note is looked up there in a table that the message thread keeps up to date. The
// reactions that build texts or lists, or load samples, run on the message thread: reached from
// another thread they are handed over to it.
class ZelvChanterSource : public ZelvVoiceSource,
                          public juce::ChangeListener
{
public:
    // The context gives the parameter registry, the translation, the note naming and the UI hub.
    explicit ZelvChanterSource (ZelvContext& context);
    ~ZelvChanterSource() override;

    void setTuningFactor (double factor) override;
    void setTransposition (int semitones) override;
    bool loadInstrument (const juce::String& entryName, ZelvLibraryPackage* package) override;
    bool readVoiceXml (const juce::XmlElement& voiceElement) override;
    void noteOnAt (int noteIndex, int row) override;
    void noteOffAt (int noteIndex, int row) override;
    void setTempered (bool shouldBeTempered) override;
    void syncParameters() override;

    void parameterChanged (ZelvParameter* parameter) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The second voice's note for a chanter note (both with the transposition), or -1.
    int harmonyNoteFor (int noteNumber) const;

    // Selects the harmony entry with that id (-2 is the custom one).
    void selectHarmony (int id);
    void rebuildHarmonyNotes();

    // The chanter's SECOND_VOICE element, or none: resets the second voice first.
    bool readXml (const juce::XmlElement* secondVoiceElement);
    // Appends the chanter's VOICE (with ATTACK and RELEASE) and then its SECOND_VOICE.
    void writeXml (juce::XmlElement& parent) const;

    // Takes over the tuning of the other notes that readNotesXml read: the reference note that
    // lies as far below this instrument's Bb3 as the other reference lay below its own, and every
    // note's interval to it.
    void matchFundamental();

    void changeInstrument (int instrumentIndex);
    void changeNoteSample (int noteIndex, int instrumentIndex, int sampleIndex);
    void updateNoteEditor();
    void rebuildNoteList();
    void rebuildSampleList();
    juce::String formatDeviation (int noteIndex) const;

    int getReferenceNote() const;
    // The reference note's frequency in Hz as it sounds, tuning factor included (the voice's
    // getReferenceFrequency gives its natural frequency).
    double getSoundingReferenceFrequency() const;

    const juce::OwnedArray<Transposer>& getHarmonies() const noexcept { return harmonies; }
    int getSelectedHarmony() const noexcept { return selectedHarmony; }
    const Transposer& getCustomHarmony() const noexcept { return customHarmony; }

private:
    enum Job
    {
        noteEditorJob = 1 << 0,
        transpositionJob = 1 << 1,
        instrumentJob = 1 << 2,
        tuningJob = 1 << 3,
        sampleJob = 1 << 4,
        harmonyJob = 1 << 5,
        detuneJob = 1 << 6
    };

    void runDeferredJobs (int jobs) override;
    void react (ZelvParameter* parameter);
    void applyTimes();
    void refreshSecondNotes();
    int secondNoteFor (int noteNumber) const noexcept;
    void syncTransposition();
    void applySide();

    ZelvNoteParameter* FONDAMENTAL = nullptr;
    ZelvNoteParameter* INSTBB3CORRESPONDANCE = nullptr;
    ZelvDoubleParameter* CHANTER_TUNING = nullptr;
    ZelvStringParameter* CHANTER_TUNING_CENT = nullptr;
    ZelvDoubleParameter* CHANTER_GAIN = nullptr;
    ZelvNoteEnumParameter* CHANTER_NOTE = nullptr;
    ZelvStringEnumParameter* CHANTER_SAMPLE = nullptr;
    ZelvDoubleParameter* CHANTER_SIDE = nullptr;
    ZelvStringEnumParameter* CHANTER_LIST = nullptr;
    ZelvDoubleParameter* CHANTER_ATTACK = nullptr;
    ZelvDoubleParameter* CHANTER_RELEASE = nullptr;
    juce::OwnedArray<Transposer> harmonies;
    Transposer customHarmony;
    ZelvNoteEnumParameter* CHANTER_SECOND_NOTE = nullptr;
    ZelvDoubleParameter* CHANTER_SECOND_DETUNE = nullptr;
    ZelvStringEnumParameter* CHANTER_SECOND_HARMONY = nullptr;
    ZelvBoolParameter* CHANTER_SECOND_ACTIVE = nullptr;
    ZelvDoubleParameter* CHANTER_SECOND_PRESENCE = nullptr;
    juce::ChangeBroadcaster* notation = nullptr;
    int selectedHarmony = 0;

    // The second voice's note for every chanter note number 0..127, for the audio thread.
    std::array<ZelvRelaxed<int>, 128> secondNotes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvChanterSource)
};
