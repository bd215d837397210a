/*
 * Plays a melody note on row 0 and a harmonised second note on row 1, and keeps the chanter
 * controls in step with both. Control changes enter through parameterChanged, which either handles
 * them at once or turns them into job bits that runDeferredJobs later passes to the same handler,
 * react. The harmony in use lives in customHarmony, a working map of semitone offsets by interval
 * from the fundamental. Its results are cached per note number in secondNotes, so starting a note
 * needs just a lookup. Whatever changes the map, the fundamental or the note set must refresh that
 * cache, which is why list rebuilding ends in rebuildHarmonyNotes.
 */
#include "engine/ZelvChanterSource.h"

#include "platform/ZelvXmlReader.h"

#include "engine/ZelvContext.h"
#include "params/NotationManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
constexpr int customHarmonyId = -2;
// Added to a harmony id to form its item value, so the custom id -2 becomes 8 and id 0 becomes 10.
// It is subtracted again wherever a selection is turned back into an id.
constexpr int harmonyValueOffset = 10;
constexpr double defaultPresence = 0.316228;
constexpr double defaultTimeMs = 4.6;

// The first child whose tag is the name, compared without regard to case.
const juce::XmlElement* childIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}
}

ZelvChanterSource::ZelvChanterSource (ZelvContext& voiceContext)
    : ZelvVoiceSource (&voiceContext, true, 2)
{
    // -1 marks a note without a second note; it stands until refreshSecondNotes fills the table.
    for (auto& note : secondNotes)
        note = -1;

    auto* registry = voiceContext.getParameterRegistry();
    jassert (registry != nullptr);

    FONDAMENTAL = claim (registry->getNoteParameter (ZelvIds::FONDAMENTAL));
    INSTBB3CORRESPONDANCE = claim (registry->getNoteParameter (ZelvIds::INSTBB3CORRESPONDANCE));
    CHANTER_TUNING = claim (registry->getDoubleParameter (ZelvIds::CHANTER_TUNING));
    CHANTER_TUNING_CENT = claim (registry->getStringParameter (ZelvIds::CHANTER_TUNING_CENT));
    CHANTER_GAIN = claim (registry->getDoubleParameter (ZelvIds::CHANTER_GAIN));
    CHANTER_NOTE = claim (registry->getNoteEnumParameter (ZelvIds::CHANTER_NOTE));
    CHANTER_SAMPLE = claim (registry->getStringEnumParameter (ZelvIds::CHANTER_SAMPLE));
    CHANTER_SIDE = claim (registry->getDoubleParameter (ZelvIds::CHANTER_SIDE));
    CHANTER_LIST = claim (registry->getStringEnumParameter (ZelvIds::CHANTER_LIST));
    CHANTER_ATTACK = claim (registry->getDoubleParameter (ZelvIds::CHANTER_ATTACK));
    CHANTER_RELEASE = claim (registry->getDoubleParameter (ZelvIds::CHANTER_RELEASE));
    CHANTER_SECOND_NOTE = claim (registry->getNoteEnumParameter (ZelvIds::CHANTER_SECOND_NOTE));
    CHANTER_SECOND_DETUNE = claim (registry->getDoubleParameter (ZelvIds::CHANTER_SECOND_DETUNE));
    CHANTER_SECOND_HARMONY = claim (registry->getStringEnumParameter (ZelvIds::CHANTER_SECOND_HARMONY));
    CHANTER_SECOND_ACTIVE = claim (registry->getBoolParameter (ZelvIds::CHANTER_SECOND_ACTIVE));
    CHANTER_SECOND_PRESENCE = claim (registry->getDoubleParameter (ZelvIds::CHANTER_SECOND_PRESENCE));
    presetModified = claim (registry->getBoolParameter (ZelvIds::PRESET_MODIFIED), false);

    // loadInstrument numbers new entries by the count of loaded instruments, so the list has to
    // start out empty.
    CHANTER_LIST->clearItems();
    CHANTER_SAMPLE->clearItems();

    // The pointer is kept because the destructor has to deregister from the same object. It may be
    // null, in which case there is nothing to listen to.
    notation = voiceContext.notation;

    if (notation != nullptr)
        notation->addChangeListener (this);

    CHANTER_ATTACK->setSnappedValue (defaultTimeMs, true, false);
    CHANTER_RELEASE->setSnappedValue (defaultTimeMs, true, false);
    applyTimes();

    // The custom entry comes first; it selects itself until the table is read.
    harmonies.add (new Transposer());
    CHANTER_SECOND_HARMONY->addItem (customHarmonyId + harmonyValueOffset, "_custom");
    CHANTER_SECOND_HARMONY->setSelectedValue (customHarmonyId + harmonyValueOffset, false);

    const auto table = juce::parseXML (juce::String::fromUTF8 (BinaryData::zelv_harmony_xml, BinaryData::zelv_harmony_xmlSize));
    jassert (table != nullptr);

    // Without a readable table the custom entry stays the sole harmony, and it stays selected.
    if (table != nullptr)
    {
        for (auto* entry : table->getChildWithTagNameIterator ("TRANSPOSER"))
        {
            auto* harmony = harmonies.add (new Transposer (*entry));
            CHANTER_SECOND_HARMONY->addItem (harmony->id + harmonyValueOffset, harmony->name);

            // A size of 2 means the custom entry plus the first one from the table, so this runs
            // once and makes index 1 the initial harmony. The map itself is copied later, in
            // rebuildHarmonyNotes.
            if (harmonies.size() == 2)
            {
                selectedHarmony = 1;
                CHANTER_SECOND_HARMONY->setSelectedValue (harmony->id + harmonyValueOffset, false);
            }
        }
    }

    CHANTER_SECOND_HARMONY->notifyItemsChanged();
}

ZelvChanterSource::~ZelvChanterSource()
{
    if (notation != nullptr)
        notation->removeChangeListener (this);
}

//==============================================================================
void ZelvChanterSource::applyTimes()
{
    // The controls hold milliseconds, the playing times seconds. The default of 4.6 gives an
    // attack of 0.0046 and a fast release of half that, 0.0023.
    attackTime = (float) (CHANTER_ATTACK->getDoubleValue() / 1000.0);
    fastReleaseTime = attackTime / 2.0f;
    stopReleaseTime = (float) (CHANTER_RELEASE->getDoubleValue() / 1000.0);
}

void ZelvChanterSource::applySide()
{
    // The side weighting is set in percent: 20 % plays the highest note at 1.2 and the lowest
    // at 0.8 of their gains.
    const auto side = (float) (CHANTER_SIDE->getDoubleValue() / 100.0);

    // The weighting is stored in the notes of all rows, so it has to be applied again whenever
    // notes are replaced.
    for (int row = 0; row < getRowCount(); ++row)
        for (int i = 0; i < getNumNotes (row); ++i)
            getNote (i, row)->setSide (side);
}

void ZelvChanterSource::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == notation)
        updateNoteEditor();
}

// Parameters not named in the chain below are handled on the calling thread. Their branches in
// react must therefore stay free of list building and sample loading.
void ZelvChanterSource::parameterChanged (ZelvParameter* parameter)
{
    // Everything that builds texts or lists, or loads samples, belongs to the message thread.
    if (parameter == CHANTER_NOTE)
        deferToMessageThread (noteEditorJob);
    else if (parameter == CHANTER_LIST)
        deferToMessageThread (instrumentJob);
    else if (parameter == CHANTER_TUNING)
        deferToMessageThread (tuningJob);
    else if (parameter == CHANTER_SAMPLE)
        deferToMessageThread (sampleJob);
    else if (parameter == CHANTER_SECOND_HARMONY)
        deferToMessageThread (harmonyJob);
    else if (parameter == CHANTER_SECOND_DETUNE)
        deferToMessageThread (detuneJob);
    else
        react (parameter);
}

// The argument is a set of bits, so a job runs at most once per call and reads the value its
// parameter has by then, not the one it had when the job was requested.
void ZelvChanterSource::runDeferredJobs (int jobs)
{
    // This comes first because it renews the fundamental and the lists that the reactions below
    // read.
    if ((jobs & transpositionJob) != 0)
        syncTransposition();

    // The table order is the running order, whatever order the changes came in. The instrument
    // leads because it replaces the samples that the note and sample reactions work on.
    const std::pair<Job, ZelvParameter*> reactions[] = {
        { instrumentJob, CHANTER_LIST },
        { noteEditorJob, CHANTER_NOTE },
        { tuningJob, CHANTER_TUNING },
        { sampleJob, CHANTER_SAMPLE },
        { harmonyJob, CHANTER_SECOND_HARMONY },
        { detuneJob, CHANTER_SECOND_DETUNE },
    };

    for (const auto& [job, parameter] : reactions)
        if ((jobs & job) != 0)
            react (parameter);
}

void ZelvChanterSource::react (ZelvParameter* parameter)
{
    // Item values count from 1 and 0 means no note, so note index i belongs to value i + 1. The
    // value is taken once on entry, before a branch below can rebuild the list and reset the
    // selection.
    const int k = CHANTER_NOTE->getSelectedValue();
    const bool noteSelected = k > 0 && k <= getNumNotes (0);

    if (parameter == CHANTER_SIDE)
    {
        applySide();
        markPresetModified();
    }

    if (parameter == CHANTER_LIST)
    {
        rebuildNoteList();
        rebuildSampleList();
        markPresetModified();
    }

    if (parameter == CHANTER_NOTE)
        updateNoteEditor();

    if (parameter == CHANTER_GAIN && noteSelected)
    {
        // All rows get the gain, so the note sounds the same whether it is played as melody or as
        // second voice.
        for (int row = 0; row < getRowCount(); ++row)
            getNote (k - 1, row)->setGain ((float) CHANTER_GAIN->getDoubleValue());

        markPresetModified();
    }

    if (parameter == CHANTER_TUNING && noteSelected)
    {
        // The control shows the sounding pitch, which includes the tuning factor, while the note
        // stores its pitch without it. With a factor of 1.05, a shown 462 Hz is stored as 440 Hz.
        setNaturalFrequency (k - 1, CHANTER_TUNING->getDoubleValue() / tuningFactor);
        CHANTER_TUNING_CENT->setValue (formatDeviation (k - 1), true);
        markPresetModified();
    }

    if (parameter == CHANTER_SAMPLE && noteSelected)
    {
        // A new sample can change the note's transposition and base frequency, so the editor is
        // refreshed afterwards.
        changeNoteSample (k - 1, getFirstPackageIndex(), CHANTER_SAMPLE->getSelectedValue() - 1);
        updateNoteEditor();
        markPresetModified();
    }

    if (parameter == CHANTER_LIST)
    {
        // Exchanging samples changes which notes are transposed, and the note list carries that
        // flag, so the list is built again after the exchange. The sample list depends on the
        // selected instrument alone and can be built earlier.
        changeInstrument (CHANTER_LIST->getSelectedValue() - 1);
        rebuildNoteList();
        updateNoteEditor();
    }

    if (parameter == CHANTER_SECOND_HARMONY)
    {
        selectHarmony (CHANTER_SECOND_HARMONY->getSelectedValue() - harmonyValueOffset);
        markPresetModified();
    }

    if (parameter == CHANTER_SECOND_ACTIVE || parameter == CHANTER_SECOND_PRESENCE)
        markPresetModified();

    if (parameter == CHANTER_SECOND_DETUNE)
    {
        const int n = CHANTER_NOTE->getNoteOfValue (k);
        // The edit is stored by interval from the fundamental, not by note number: with
        // fundamental 57 and note 60 it changes the entry for interval 3.
        customHarmony.setNote (n - FONDAMENTAL->getNote(), (int) CHANTER_SECOND_DETUNE->getDoubleValue());
        // noteOnAt reads the cached table, so the edit would not reach newly played notes without
        // this.
        refreshSecondNotes();
        CHANTER_SECOND_NOTE->setItemNote (k, harmonyNoteFor (n));
        markPresetModified();
        // An edited map no longer equals its table entry, so the selection moves to the custom
        // item, value 8.
        CHANTER_SECOND_HARMONY->setSelectedValue (customHarmonyId + harmonyValueOffset, false);

        // A held melody note does not start its second note again by itself, so the new one is
        // sent to row 1 here.
        if (sounding)
            noteOn (harmonyNoteFor (n), 1);
    }

    if (parameter == CHANTER_ATTACK)
    {
        attackTime = (float) (CHANTER_ATTACK->getDoubleValue() / 1000.0);
        fastReleaseTime = attackTime / 2.0f;
        markPresetModified();
    }

    if (parameter == CHANTER_RELEASE)
    {
        stopReleaseTime = (float) (CHANTER_RELEASE->getDoubleValue() / 1000.0);
        markPresetModified();
    }
}

//==============================================================================
int ZelvChanterSource::harmonyNoteFor (int noteNumber) const
{
    // The offset is looked up by interval. With fundamental 57, note 64 and an offset of -4 at
    // interval 7, the wanted note is 60. If the chanter lacks it, 48 is tried, then 72, and -1 is
    // returned when none of them exists.
    const int moved = noteNumber + customHarmony.getOffset (noteNumber - FONDAMENTAL->getNote());

    for (const int candidate : { moved, moved - 12, moved + 12 })
        if (hasNote (candidate))
            return candidate;

    return -1;
}

int ZelvChanterSource::secondNoteFor (int noteNumber) const noexcept
{
    // Numbers outside the table give -1, the same answer as for a note without a harmony.
    return juce::isPositiveAndBelow (noteNumber, (int) secondNotes.size()) ? secondNotes[(size_t) noteNumber].get() : -1;
}

// Call this after any change to customHarmony, the fundamental or the notes of row 0; the cached
// results depend on all three.
void ZelvChanterSource::refreshSecondNotes()
{
    for (int note = 0; note < (int) secondNotes.size(); ++note)
        secondNotes[(size_t) note] = harmonyNoteFor (note);
}

// Looks the id up among the loaded harmonies and makes it current.
void ZelvChanterSource::selectHarmony (int id)
{
    for (int i = 0; i < harmonies.size(); ++i)
    {
        if (harmonies[i]->id == id)
        {
            selectedHarmony = i;
            rebuildHarmonyNotes();
            CHANTER_SECOND_HARMONY->setSelectedValue (id + harmonyValueOffset, true);
            return;
        }
    }

    // An unknown id leaves the current harmony and its map untouched.
    if (auto* instanceContext = getContext())
        instanceContext->showMessage ("Zelvane", "Chanter harmony not found");
}

void ZelvChanterSource::rebuildHarmonyNotes()
{
    // A table harmony is copied so that edits never alter the table entry. The custom entry is
    // skipped because its object in the list is an empty placeholder, and copying it would wipe
    // the map the user edited.
    if (auto* selected = harmonies[selectedHarmony]; selected != nullptr && selected->id != customHarmonyId)
        customHarmony.copyFrom (*selected);

    refreshSecondNotes();

    CHANTER_SECOND_NOTE->clearItems();

    // Items use the same values as CHANTER_NOTE, so one value selects a melody note and its second
    // note together. The stored note is -1 where no harmony note exists.
    for (int i = 0; i < getNumNotes (0); ++i)
        CHANTER_SECOND_NOTE->addNoteItem (i + 1, harmonyNoteFor (getNoteNumber (i)), false);

    CHANTER_SECOND_NOTE->setSelectedValue (CHANTER_NOTE->getSelectedValue(), false);
    CHANTER_SECOND_NOTE->notifyItemsChanged();
}

//==============================================================================
void ZelvChanterSource::noteOnAt (int noteIndex, int row)
{
    // Other rows go straight to the base class, so a second note never brings in a further second
    // note.
    if (row != 0)
    {
        ZelvVoiceSource::noteOnAt (noteIndex, row);
        return;
    }

    // An index without a note leaves the selection and both voices as they are.
    if (getNote (noteIndex) == nullptr)
        return;

    // The editor selection follows the playing: the note just started becomes the selected one.
    CHANTER_NOTE->setSelectedValue (noteIndex + 1, false);
    ZelvVoiceSource::noteOnAt (noteIndex, 0);
    noteOn (secondNoteFor (getNoteNumber (noteIndex)), 1);
}

void ZelvChanterSource::noteOffAt (int noteIndex, int row)
{
    if (row != 0)
    {
        ZelvVoiceSource::noteOffAt (noteIndex, row);
        return;
    }

    if (getNote (noteIndex) == nullptr)
        return;

    // Value 0 means no note, which hides the note controls at the next editor update.
    CHANTER_NOTE->setSelectedValue (0, false);
    ZelvVoiceSource::noteOffAt (noteIndex, 0);
    noteOff (secondNoteFor (getNoteNumber (noteIndex)), 1);
}

//==============================================================================
void ZelvChanterSource::setTuningFactor (double factor)
{
    // (The engine sets it every block while a bend or the humanize drift is on: the note editor
    // is refreshed only when the pitch moved.)
    const double before = getTuningFactor();
    ZelvVoiceSource::setTuningFactor (factor);

    if (getTuningFactor() != before)
        deferToMessageThread (noteEditorJob);
}

void ZelvChanterSource::setTransposition (int semitones)
{
    ZelvVoiceSource::setTransposition (semitones);
    // The base class takes the new value at once, while the parameters and lists follow on the
    // message thread.
    deferToMessageThread (transpositionJob);
}

void ZelvChanterSource::syncTransposition()
{
    // The fundamental must be set before the note list is rebuilt, since that also recomputes the
    // harmony from intervals to it.
    FONDAMENTAL->setNote (getReferenceNote(), false);
    INSTBB3CORRESPONDANCE->setNote (getFundamentalNote(), false);
    rebuildNoteList();
    rebuildSampleList();
    updateNoteEditor();
}

void ZelvChanterSource::setTempered (bool shouldBeTempered)
{
    ZelvVoiceSource::setTempered (shouldBeTempered);
    deferToMessageThread (noteEditorJob);
}

bool ZelvChanterSource::loadInstrument (const juce::String& entryName, ZelvLibraryPackage* package)
{
    if (! ZelvVoiceSource::loadInstrument (entryName, package))
        return false;

    // After loading, the count equals the new instrument's index plus one, so the first gets item
    // value 1. Readers of the selection subtract one again.
    CHANTER_LIST->addItem (getNumInstruments(), instruments.getLast()->getName());
    CHANTER_LIST->notifyItemsChanged();
    return true;
}

bool ZelvChanterSource::readVoiceXml (const juce::XmlElement& voiceElement)
{
    if (! ZelvVoiceSource::readVoiceXml (voiceElement))
        return false;

    // A voice without its own attack or release falls back to 4.6 ms instead of keeping the
    // previous voice's setting.
    CHANTER_ATTACK->setSnappedValue (ZelvXmlReader::getFiniteDouble (voiceElement, "ATTACK", defaultTimeMs), true, false);
    CHANTER_RELEASE->setSnappedValue (ZelvXmlReader::getFiniteDouble (voiceElement, "RELEASE", defaultTimeMs), true, false);
    applyTimes();
    applySide(); // new notes carry the side weighting the control shows
    return true;
}

void ZelvChanterSource::syncParameters()
{
    FONDAMENTAL->setNote (getReferenceNote(), false);
    // The instrument has to be selected before rebuildSampleList, which reads this selection to
    // decide whose samples to list.
    CHANTER_LIST->setSelectedValue (getFirstPackageIndex() + 1, true);
    rebuildNoteList();
    rebuildSampleList();
    updateNoteEditor();
}

//==============================================================================
void ZelvChanterSource::updateNoteEditor()
{
    const int k = CHANTER_NOTE->getSelectedValue();
    const bool noteSelected = k > 0 && k <= getNumNotes (0);

    // These four controls describe one particular note, so they are hidden while none is selected.
    for (auto* editor : std::initializer_list<ZelvParameter*> { CHANTER_GAIN, CHANTER_SAMPLE, CHANTER_TUNING, CHANTER_TUNING_CENT })
        editor->setHidden (! noteSelected);

    if (noteSelected)
    {
        const int i = k - 1;
        const auto* note = getNote (i);
        // This state is temporary; the last line of the method sets the final one from tempered.
        CHANTER_TUNING->setEnabled (true);
        CHANTER_GAIN->setSnappedValue (note->getGain(), true, false);
        CHANTER_SAMPLE->setSelectedValue (note->getSampleIndex() + 1, true);

        const double base = note->getBaseFrequency() * tuningFactor;
        // The pitch can be moved by 5 % either way around the sample's base pitch, so 440 Hz
        // allows 418 to 462 Hz. The range belongs to the selected note and is set before the value
        // that has to lie in it.
        CHANTER_TUNING->setRange (base * 0.95, base * 1.05, 0.01);
        CHANTER_TUNING->setSnappedValue (getNoteFrequency (i), true, false);
        CHANTER_TUNING_CENT->setValue (formatDeviation (i), true);
        CHANTER_SECOND_NOTE->setSelectedValue (k, true);
        // The distance shown is that of the note really played, including an octave shift from
        // harmonyNoteFor: note 64 with second note 60 shows -4, with 48 it shows -16.
        CHANTER_SECOND_DETUNE->setSnappedValue (CHANTER_SECOND_NOTE->getNoteOfValue (k) - CHANTER_NOTE->getNoteOfValue (k),
                                                true, false);
    }
    else
    {
        CHANTER_SECOND_NOTE->setSelectedValue (0, true);
    }

    // In tempered mode the tuning can be seen but not edited.
    CHANTER_TUNING->setEnabled (! tempered);
}

// Gives the note name and its distance in cents from equal temperament, measured from the
// reference note. The result is empty if the note or the reference is missing.
juce::String ZelvChanterSource::formatDeviation (int noteIndex) const
{
    const auto* note = getNote (noteIndex);
    const auto* reference = referenceNote();

    if (note == nullptr || reference == nullptr)
        return {};

    const double frequency = getNoteFrequency (noteIndex);
    const double referenceFrequency = getSoundingReferenceFrequency();
    double cents = 0.0;

    // The logarithm needs positive frequencies; otherwise the deviation stays 0. With a reference
    // of 69 at 440 Hz, note 71 at 495 Hz lies 203.9 cents above it. Two semitones account for 200,
    // which leaves +3.9.
    if (frequency > 0.0 && referenceFrequency > 0.0)
        cents = 1200.0 * std::log2 (frequency / referenceFrequency)
              - 100.0 * (note->getNoteNumber() - reference->getNoteNumber());

    // Tiny values would round to zero but keep their sign, so that -0.03 would print as -0.0.
    if (std::abs (cents) < 0.04)
        cents = 0.0;

    return NotationManager::getNoteName (getNoteNumber (noteIndex)) + " " + (cents >= 0.0 ? "+" : "")
         + juce::String::formatted ("%.1f", cents) + " ct";
}

void ZelvChanterSource::rebuildNoteList()
{
    CHANTER_NOTE->clearItems();

    // The last argument marks notes whose sample is played transposed.
    for (int i = 0; i < getNumNotes (0); ++i)
        CHANTER_NOTE->addNoteItem (i + 1, getNoteNumber (i), getNote (i)->getTransposition() != 0);

    CHANTER_NOTE->notifyItemsChanged();
    // Rebuilding resets the selection to the first note, so callers refresh the note editor
    // afterwards. The harmony list comes last because it copies this selection.
    CHANTER_NOTE->setSelectedValue (1, false);
    rebuildHarmonyNotes();
}

// Fills the list without selecting an entry; the callers do that through updateNoteEditor, which
// picks the sample of the current note.
void ZelvChanterSource::rebuildSampleList()
{
    CHANTER_SAMPLE->clearItems();
    const int instrument = CHANTER_LIST->getSelectedValue() - 1;

    for (int j = 0; j < getNumSamples (instrument); ++j)
        CHANTER_SAMPLE->addItem (j + 1, getSampleName (instrument, j));

    CHANTER_SAMPLE->notifyItemsChanged();
}

//==============================================================================
void ZelvChanterSource::changeNoteSample (int noteIndex, int instrumentIndex, int sampleIndex)
{
    auto* note = getNote (noteIndex);
    auto* instrument = getInstrument (instrumentIndex);

    // An invalid note, instrument or sample leaves the note unchanged.
    if (note == nullptr || instrument == nullptr || ! juce::isPositiveAndBelow (sampleIndex, instrument->getNumSamples()))
        return;

    if (note->getPackageIndex() == instrumentIndex && note->getSampleIndex() == sampleIndex)
        return;

    // The note keeps its number and both its frequencies.
    const int number = note->getNoteNumber();
    const double natural = note->getNaturalFrequency();
    const double temperedFrequency = note->getTemperedFrequency();

    setNoteSample (noteIndex, instrumentIndex, sampleIndex);
    // The transposition bridges the gap between sample and note: note 62 on a sample of 60 gets
    // +2. The saved frequencies are written back last, so that the tuning survives the two calls
    // before them.
    setNoteTransposition (noteIndex, number - instrument->getSample (sampleIndex)->getNote());
    setNaturalFrequency (noteIndex, natural);
    setTemperedFrequency (noteIndex, temperedFrequency);
}

void ZelvChanterSource::changeInstrument (int instrumentIndex)
{
    auto* instrument = getInstrument (instrumentIndex);
    const auto* first = getNote (0);

    // The first note stands for the whole chanter: if it already uses this instrument, nothing is
    // exchanged. An instrument without samples is refused because the search below starts from
    // sample 0.
    if (instrument == nullptr || first == nullptr || first->getPackageIndex() == instrumentIndex
        || instrument->getNumSamples() == 0)
        return;

    // Remembered before the notes are stopped, since it decides whether they are started again
    // after the exchange.
    const bool wasSounding = sounding;

    if (wasSounding)
        for (int row = 0; row < getRowCount(); ++row)
            noteOffAt (getCurrentNote (row), row);

    for (int i = 0; i < getNumNotes (0); ++i)
    {
        const auto* note = getNote (i);
        const int number = note->getNoteNumber();
        const int present = note->getSampleNote();

        // The nearest sample (the last of equals), unless it is off and one answers to the
        // present sample's note.
        int nearest = 0, matching = -1;

        for (int j = 0; j < instrument->getNumSamples(); ++j)
        {
            const int sampleNote = instrument->getSample (j)->getNote();

            if (std::abs (sampleNote - number) <= std::abs (instrument->getSample (nearest)->getNote() - number))
                nearest = j;

            if (sampleNote == present)
                matching = j;
        }

        // For note 60 and samples 59 and 61 the tie goes to the later one, 61. If the note now
        // plays a sample of 59, the new 59 is taken instead. A sample of exactly 60 wins over
        // both.
        const bool exact = instrument->getSample (nearest)->getNote() == number;
        changeNoteSample (i, instrumentIndex, exact || matching < 0 ? nearest : matching);
    }

    if (wasSounding)
        for (int row = 0; row < getRowCount(); ++row)
            noteOnAt (getCurrentNote (row), row);
}

//==============================================================================
bool ZelvChanterSource::readXml (const juce::XmlElement* element)
{
    if (element != nullptr)
    {
        CHANTER_SECOND_ACTIVE->setBoolValue (element->getBoolAttribute ("ACTIVE", false), true, false);
        CHANTER_SECOND_PRESENCE->setSnappedValue (ZelvXmlReader::getFiniteDouble (*element, "PRESENCE", defaultPresence), true, false);
        // A missing attribute means harmony 0, the same choice as for a missing element.
        const int id = element->getIntAttribute ("HARMONY", 0);
        CHANTER_SECOND_HARMONY->setSelectedValue (id + harmonyValueOffset, true);
        selectHarmony (id);

        // The stored map lasts only if the custom harmony is selected; for any other id the
        // rebuild at the end copies the table entry over it.
        if (auto* map = childIgnoringCase (*element, "Transposer"))
            customHarmony.readXml (*map);
    }
    else
    {
        CHANTER_SECOND_ACTIVE->setBoolValue (false, true, false);
        CHANTER_SECOND_PRESENCE->setDoubleValue (defaultPresence, true, false);
        CHANTER_SECOND_HARMONY->setSelectedValue (harmonyValueOffset, true);
        selectHarmony (0);
    }

    // Needed even though selectHarmony has already rebuilt the notes, because the map may have
    // been read after that.
    rebuildHarmonyNotes();
    return true;
}

void ZelvChanterSource::writeXml (juce::XmlElement& parent) const
{
    writeVoiceXml (parent);

    // The times go to the last child, the one writeVoiceXml has just added. This has to happen
    // before SECOND_VOICE is created, which would then be the last child itself.
    if (auto* voice = parent.getChildElement (parent.getNumChildElements() - 1))
    {
        voice->setAttribute ("ATTACK", CHANTER_ATTACK->getDoubleValue());
        voice->setAttribute ("RELEASE", CHANTER_RELEASE->getDoubleValue());
    }

    auto* second = parent.createNewChildElement ("SECOND_VOICE");
    second->setAttribute ("ACTIVE", CHANTER_SECOND_ACTIVE->getBoolValue() ? 1 : 0);
    second->setAttribute ("HARMONY", CHANTER_SECOND_HARMONY->getSelectedValue() - harmonyValueOffset);
    second->setAttribute ("PRESENCE", CHANTER_SECOND_PRESENCE->getDoubleValue());

    // A table harmony is restored from its id alone, so the map is written just for the custom
    // one.
    if (auto* selected = harmonies[selectedHarmony]; selected != nullptr && selected->id == customHarmonyId)
        customHarmony.writeXml (*second);
}

// Carries the reference position and the tuning of the other chanter over to this one, then
// refreshes the controls. Without another reference, the refresh is all that happens.
void ZelvChanterSource::matchFundamental()
{
    const auto* otherReference = otherReferenceNote();

    if (otherReference == nullptr)
    {
        syncParameters();
        return;
    }

    // The note as far below this instrument's Bb3 as the other reference lay below its own.
    const int b = otherReference->getNoteNumber();
    // If the other Bb3 is 58 and its reference 57, the distance is 1; with a fundamental of 60
    // here, note 59 becomes the reference. When no note fits, the present reference stays.
    const int c = otherBb3;

    for (int i = 0; i < getNumNotes (0); ++i)
    {
        if (untransposedFundamental - getNote (i)->getNoteNumber() == c - b)
        {
            referenceIndex = i;
            FONDAMENTAL->setNote (getReferenceNote(), false);
            break;
        }
    }

    // Every note takes the other chanter's interval to its reference.
    const auto* reference = referenceNote();

    if (reference == nullptr)
    {
        syncParameters();
        return;
    }

    // Both values are read before the loop, so rewriting the reference note itself cannot shift
    // the notes that follow.
    const double referenceFrequency = reference->getNaturalFrequency();
    const double otherReferenceFrequency = otherReference->getNaturalFrequency();

    for (int i = 0; i < getNumNotes (0); ++i)
    {
        const int interval = getNote (i)->getNoteNumber() - reference->getNoteNumber();

        for (int j = 0; j < getNumOtherNotes (0); ++j)
        {
            const auto* other = getOtherNote (j);

            if (other->getNoteNumber() - b == interval)
            {
                // The interval is carried over as a ratio while this chanter keeps its own
                // reference pitch. If the other played 450 Hz over a reference of 400, a reference
                // of 440 here gives 495 Hz. Notes without a counterpart keep their frequency.
                if (otherReferenceFrequency > 0.0)
                    setNaturalFrequency (i, referenceFrequency * other->getNaturalFrequency() / otherReferenceFrequency);
                break;
            }
        }
    }

    syncParameters();
}

// Includes the transposition, unlike the note's own number: 69 transposed by 2 gives 71. Returns
// -1 if there is no reference.
int ZelvChanterSource::getReferenceNote() const
{
    const auto* reference = referenceNote();
    return reference != nullptr ? reference->getNoteNumber() + transposition : -1;
}

double ZelvChanterSource::getSoundingReferenceFrequency() const
{
    // The fallback of 440 Hz keeps the result positive, so it can serve as a divisor.
    return referenceNote() != nullptr ? getNoteFrequency (referenceNoteIndex()) : 440.0;
}
