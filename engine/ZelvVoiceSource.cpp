/*
 * Plays a set of sampled notes held in rows, where each row has its own copy of the same notes and
 * a resampler for each. Instruments must be loaded before the XML that names their samples is read
 * into notes. Pitch settings reach the sound as resampling ratios, while note calls change
 * envelope states that the render then acts on. Each render resamples the awake notes of one row,
 * applies their envelopes and mixes them at their gains. Stopping starts a fade, and the render
 * itself marks the voice silent once no note is left. Jobs for the message thread collect as bits
 * until a timer or async update runs them.
 */
#include "engine/ZelvVoiceSource.h"

#include "platform/ZelvAudioThread.h"
#include "engine/ZelvContext.h"
#include "engine/ZelvLibraryPackage.h"
#include "params/Translation.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameter.h"
#include "platform/ZelvNotices.h"
#include "platform/ZelvSimd.h"

#include <cmath>

// A negative row count becomes zero, and then every load of notes fails, as there is no row to
// hold them.
ZelvVoiceSource::ZelvVoiceSource (ZelvContext* voiceContext, bool chanter, int numRows)
    : isChanter (chanter), context (voiceContext), rowCount (juce::jmax (0, numRows))
{
    for (int r = 0; r < rowCount; ++r)
        rows.add (new VoiceRow());

    // The gain of an envelope level: rises from 0 to 1 and passes 0.7 half-way.
    const float exponent = std::log (0.7f) / std::log (0.5f);

    // The exponent is about 0.515, so a level of 0.25 gives a gain near 0.49, 0.5 gives 0.7 and 1
    // gives exactly 1. The table saves a pow per sample in applyEnvelope.
    for (int i = 0; i < envelopeSteps; ++i)
        envelopeCurve[(size_t) i] = std::pow ((float) i / (float) (envelopeSteps - 1), exponent);

    // The timer needs a running message loop. Without one, jobs deferred by the audio thread are
    // not picked up by it.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (deferredJobsIntervalMs);
}

ZelvVoiceSource::~ZelvVoiceSource()
{
    // Both callbacks lead to runDeferredJobs, so they are ended before anything that it might use
    // is torn down.
    stopTimer();
    cancelPendingUpdate();

    // A parameter may have been given another owner since this voice claimed it; only those that
    // still point here are let go, so the new owner is not cut off.
    for (auto* parameter : claimed)
        if (parameter->getOwner() == this)
            parameter->setOwner (nullptr);

    // Notes first (they give their samples back), then the rest of the rows, then the
    // instruments that own the samples.
    for (auto* row : rows)
        row->notes.clear();

    rows.clear();
    instruments.clear();
}

//==============================================================================
SampleNote* ZelvVoiceSource::getOtherNote (int noteIndex, int row) const
{
    // Only the row needs checking: the array itself answers null for an index out of range.
    if (! juce::isPositiveAndBelow (row, rowCount))
        return nullptr;

    return rows[row]->otherNotes[noteIndex];
}

ZelvResampler* ZelvVoiceSource::getResampler (int noteIndex, int row) const
{
    return validNote (noteIndex, row) ? rows[row]->resamplers[noteIndex] : nullptr;
}

int ZelvVoiceSource::getNumNotes (int row) const
{
    return juce::isPositiveAndBelow (row, rowCount) ? rows[row]->notes.size() : 0;
}

int ZelvVoiceSource::getNumOtherNotes (int row) const
{
    return juce::isPositiveAndBelow (row, rowCount) ? rows[row]->otherNotes.size() : 0;
}

int ZelvVoiceSource::getCurrentNote (int row) const
{
    return juce::isPositiveAndBelow (row, rowCount) ? rows[row]->currentNote.get() : -1;
}

// Gives -1 only when the voice has no notes. An index outside the list falls back to the first
// note, so a caller with a non-empty voice gets a usable one.
int ZelvVoiceSource::referenceNoteIndex() const
{
    const int count = getNumNotes (0);

    if (count == 0)
        return -1;

    return juce::isPositiveAndBelow (referenceIndex.get(), count) ? referenceIndex.get() : 0;
}

SampleNote* ZelvVoiceSource::referenceNote() const
{
    return getNote (referenceNoteIndex());
}

// The same rule for the second list of notes, the one readNotesXml fills: null when it is empty,
// its first note when the index is out of range.
SampleNote* ZelvVoiceSource::otherReferenceNote() const
{
    const int count = getNumOtherNotes (0);

    if (count == 0)
        return nullptr;

    return rows[0]->otherNotes[juce::isPositiveAndBelow (otherReferenceIndex, count) ? otherReferenceIndex : 0];
}

// The number the note answers to from outside: a sample at 60 in a voice transposed by 2 gives 62.
// noteOn and noteOff subtract the same amount to get back. A missing note gives -1 before any
// transposition is added.
int ZelvVoiceSource::getNoteNumber (int noteIndex) const
{
    const auto* note = getNote (noteIndex);
    return note != nullptr ? note->getNoteNumber() + transposition : -1;
}

int ZelvVoiceSource::getCurrentNoteNumber() const
{
    return getNoteNumber (getCurrentNote (0));
}

int ZelvVoiceSource::getFirstPackageIndex() const
{
    const auto* note = getNote (0);
    return note != nullptr ? note->getPackageIndex() : -1;
}

juce::String ZelvVoiceSource::getInstrumentName (int index) const
{
    const auto* instrument = instruments[index];
    return instrument != nullptr ? instrument->getName() : juce::String();
}

int ZelvVoiceSource::getNumSamples (int instrumentIndex) const
{
    const auto* instrument = instruments[instrumentIndex];
    return instrument != nullptr ? instrument->getNumSamples() : 0;
}

juce::String ZelvVoiceSource::getSampleName (int instrumentIndex, int sampleIndex) const
{
    // The instrument index may be out of range, as the array then gives null; the sample index is
    // checked by hand before it is used.
    const auto* instrument = instruments[instrumentIndex];

    if (instrument == nullptr || ! juce::isPositiveAndBelow (sampleIndex, instrument->getNumSamples()))
        return {};

    return instrument->getSample (sampleIndex)->getName();
}

//==============================================================================
void ZelvVoiceSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    // Rebuilds all that depends on the sample rate or block size. It may run again at any time
    // after loading, and readVoiceXml calls it with the stored values so that new notes are ready
    // at once.
    blockSize = samplesPerBlockExpected;
    sampleRate = newSampleRate;
    // At least one sample, so that a gain ramp has a length even at a very low rate.
    gainRampSamples = juce::jmax (1, juce::roundToInt (gainRampSeconds * newSampleRate));
    // One channel is enough, as each note is rendered here in mono and then mixed. A size of at
    // least one keeps the part loop in renderRow moving forward.
    work.setSize (1, juce::jmax (1, samplesPerBlockExpected));

    for (auto* row : rows)
    {
        // The base ratios run parallel to the notes. They must be complete before
        // updatePitchRatios, because updateRatio passes over a note that has none.
        row->baseRatios.clearQuick();
        row->awake = ~juce::uint64 (0);  // every note looked at once

        for (int j = 0; j < row->notes.size(); ++j)
        {
            if (auto* resampler = row->resamplers[j])
                resampler->prepareToPlay (samplesPerBlockExpected, newSampleRate);

            row->baseRatios.add (baseRatioOf (*row->notes[j]));
        }
    }

    updatePitchRatios();

    // (A fixed one-shot's outputs are worked out at the ratio just set.)
    for (auto* row : rows)
        for (auto* resampler : row->resamplers)
            resampler->prepareSequence();

    // From here on the frequency setters take effect, and newly read notes are prepared as they
    // are loaded.
    prepared = true;
}

void ZelvVoiceSource::releaseResources()
{
    for (auto* row : rows)
        for (auto* resampler : row->resamplers)
            resampler->releaseResources();
}

// The ratio that plays a sample at its recorded pitch: a 44100 Hz file at an output rate of 48000
// Hz gives 0.91875. When either rate is unknown the sample is read one to one.
double ZelvVoiceSource::baseRatioOf (const SampleNote& note) const
{
    const double fileRate = note.getSampleFileRate();
    return fileRate > 0.0 && sampleRate > 0.0 ? fileRate / sampleRate : 1.0;
}

// Every path that changes pitch ends here. Nothing happens before the sample rate is known;
// prepareToPlay then catches up for all notes.
void ZelvVoiceSource::updateRatio (int noteIndex)
{
    if (sampleRate <= 0.0 || ! validNote (noteIndex, 0))
        return;

    // Row 0 decides the pitch for every row, so the copies of a note stay in tune with each other.
    // Only the base ratio is taken from each row.
    const auto* pitchNote = rows[0]->notes[noteIndex];
    const double factor = tempered ? pitchNote->getTemperedPitchFactor() : pitchNote->getNaturalPitchFactor();

    // The three factors multiply: a pitch factor of 1, a base ratio of 0.91875 and a tuning factor
    // of 1.01 give a ratio of about 0.928.
    for (auto* row : rows)
        if (auto* resampler = row->resamplers[noteIndex])
            if (juce::isPositiveAndBelow (noteIndex, row->baseRatios.size()))
                resampler->setResamplingRatio (factor * row->baseRatios.getUnchecked (noteIndex) * tuningFactor);
}

void ZelvVoiceSource::updatePitchRatios()
{
    if (sampleRate <= 0.0)
        return;

    for (int j = 0; j < getNumNotes (0); ++j)
        updateRatio (j);
}

void ZelvVoiceSource::setTuningFactor (double factor)
{
    // Changes too small to hear are dropped, which spares a pass over all notes and rows when the
    // same tuning is sent again.
    if (std::abs (factor - tuningFactor) > 1e-6)
    {
        tuningFactor = factor;
        updatePitchRatios();
    }
}

void ZelvVoiceSource::setTransposition (int semitones)
{
    transposition = semitones;

    // The notes are told before the ratios are worked out, since the pitch factors are read back
    // from the notes.
    for (auto* row : rows)
        for (auto* note : row->notes)
            note->setVoiceTransposition (semitones);

    updatePitchRatios();
}

void ZelvVoiceSource::setTempered (bool shouldBeTempered)
{
    tempered = shouldBeTempered;
    updatePitchRatios();
}

void ZelvVoiceSource::updateSpread()
{
    // Only a chanter has its notes spread by pitch; on other voices the positions are left as they
    // are.
    if (! isChanter)
        return;

    for (auto* row : rows)
    {
        if (row->notes.isEmpty())
            continue;

        int lowest = row->notes[0]->getNoteNumber(), highest = lowest;

        for (auto* note : row->notes)
        {
            lowest = juce::jmin (lowest, note->getNoteNumber());
            highest = juce::jmax (highest, note->getNoteNumber());
        }

        // The lowest note gets -1 and the highest 1, with the rest in proportion: between 60 and
        // 72, note 66 gets 6 * 2 / 12 - 1 = 0. When all notes share one number they sit at 0,
        // which also avoids dividing by zero.
        for (auto* note : row->notes)
            note->setSpreadPosition (highest == lowest ? 0.0f
                                                       : (float) (note->getNoteNumber() - lowest) * 2.0f / (float) (highest - lowest) - 1.0f);
    }
}

//==============================================================================
bool ZelvVoiceSource::loadInstrument (const juce::String& entryName, ZelvLibraryPackage* package)
{
    // Held by a unique pointer until it is accepted, so a definition refused below is freed on
    // return.
    auto definition = std::make_unique<ZelvInstrumentDefinition> (entryName, package);

    // A definition that cannot be read is no instrument (the user has been told which file).
    if (! definition->isReadable())
        return false;

    // Names must stay unique, because notes find their instrument by name and findSample stops at
    // the first match. False therefore also means that the instrument was already there.
    for (auto* instrument : instruments)
        if (instrument->getName() == definition->getName())
            return false;

    instruments.add (definition.release());
    return true;
}

// The package index handed back is the position in this voice's own instrument list. It may be set
// even when the result is false, if the instrument is known but the sample is not, so callers must
// go by the result.
bool ZelvVoiceSource::findSample (const SampleNote& note, int& packageIndex, int& sampleIndex) const
{
    for (int i = 0; i < instruments.size(); ++i)
    {
        if (instruments[i]->getName() == note.getInstrumentName())
        {
            packageIndex = i;
            sampleIndex = instruments[i]->indexOfSample (note.getSampleName());
            return sampleIndex >= 0;
        }
    }

    return false;
}

bool ZelvVoiceSource::readVoiceXml (const juce::XmlElement& voiceElement)
{
    // The new notes are built beside the old ones, which stay in place until every new note has
    // its sample: a sample both use is not read again, and a read that fails leaves the voice as
    // it was.
    std::vector<juce::OwnedArray<SampleNote>> newNotes ((size_t) rowCount);
    std::vector<juce::OwnedArray<ZelvResampler>> newResamplers ((size_t) rowCount);

    // An element without children passes through and leaves a voice with no notes, which counts as
    // a successful load.
    for (auto* child : voiceElement.getChildIterator())
    {
        for (int r = 0; r < rowCount; ++r)
        {
            // Each row gets its own note from the same element, since the envelope state and gains
            // belong to the note and rows sound independently.
            newNotes[(size_t) r].add (new SampleNote (child, transposition));
            newNotes[(size_t) r].getLast()->setGroupRenders (&noteRenders);
        }

        int packageIndex = -1, sampleIndex = -1;

        // Looking the sample up for row 0 is enough, as the copies carry the same names. With no
        // rows there is no note to look up, hence the test before it.
        if (rowCount == 0 || ! findSample (*newNotes[0].getLast(), packageIndex, sampleIndex))
        {
            if (context != nullptr)
            {
                const auto* translation = context->getTranslation();
                const juce::String instrumentKey ("_instrument");
                context->showMessage ("_instrument_not_found",
                                      (translation != nullptr ? translation->translate (instrumentKey) : instrumentKey)
                                          + " " + child->getStringAttribute ("INSTRUMENT", "DEFAULT"));
            }

            return false; // the notes built so far are given up with their samples
        }

        auto* instrument = instruments[packageIndex];

        for (int r = 0; r < rowCount; ++r)
        {
            auto* note = newNotes[(size_t) r].getLast();
            note->setDefinition (instrument->getSample (sampleIndex), packageIndex, sampleIndex, instrument->getName());
            // The resampler keeps a reference to its note, so the two move into the row together,
            // and a row's resamplers are dropped before its old notes are freed.
            newResamplers[(size_t) r].add (new ZelvResampler (*note));
        }
    }

    // Set before updateSpread and startVoice below, which both act differently for a chanter.
    isChanter = voiceElement.getBoolAttribute ("ISCHANTER", false);
    mono = voiceElement.getBoolAttribute ("MONO", true);

    // Remembered now because the new notes start in no sounding state: the voice has to be started
    // again for them.
    const bool wasSounding = sounding;
    stopAllNotes();

    // The old notes change places with the new ones and are given up once the new ones are in.
    std::vector<juce::OwnedArray<SampleNote>> oldNotes ((size_t) rowCount);

    for (int r = 0; r < rowCount; ++r)
    {
        auto* row = rows[r];
        row->otherNotes.clear();
        row->resamplers.clear();
        row->baseRatios.clear();
        // Two swaps move the old notes out: the first puts the new ones in the row and leaves the
        // old in newNotes, the second carries those into oldNotes. No note is copied, so the
        // references held by the resamplers stay valid.
        row->notes.swapWith (newNotes[(size_t) r]);
        oldNotes[(size_t) r].swapWith (newNotes[(size_t) r]);
        row->resamplers.swapWith (newResamplers[(size_t) r]);
    }

    // A reference outside the new list becomes the first note. This needs the new notes in place,
    // as their number is the limit.
    const int reference = voiceElement.getIntAttribute ("FONDAMENTALE", 0);
    referenceIndex = juce::isPositiveAndBelow (reference, getNumNotes (0)) ? reference : 0;

    updateSpread();

    if (prepared)
        prepareToPlay (blockSize, sampleRate);

    if (wasSounding)
    {
        // startVoice returns early while the voice counts as sounding, so the flag is cleared
        // first to let the new notes start.
        sounding = false;
        startVoice (false);
    }

    if (auto* first = getNote (0))
        if (auto* instrument = instruments[first->getPackageIndex()])
            untransposedFundamental = instrument->getBb3();

    for (auto& notes : oldNotes)
        notes.clear();

    syncParameters();
    loaded = true;
    return true;
}

// Fills the second list of notes, which has no resamplers and so is not rendered. Unlike
// readVoiceXml it drops the old list first: a failed read leaves the list empty, not as it was.
bool ZelvVoiceSource::readNotesXml (const juce::XmlElement& voiceElement)
{
    otherReferenceIndex = voiceElement.getIntAttribute ("FONDAMENTALE", 0);

    for (auto* row : rows)
        row->otherNotes.clear();

    for (auto* child : voiceElement.getChildIterator())
    {
        for (auto* row : rows)
            row->otherNotes.add (new SampleNote (child, transposition));

        int packageIndex = -1, sampleIndex = -1;

        if (rowCount == 0 || ! findSample (*rows[0]->otherNotes.getLast(), packageIndex, sampleIndex))
        {
            ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, "Note or instrument not found",
                                 "Instrument:" + child->getStringAttribute ("INSTRUMENT", "DEFAULT")
                                     + " note:" + child->getStringAttribute ("SAMPLE", "DEFAULT"));

            // No half-read list is left behind for the callers to walk.
            for (auto* row : rows)
                row->otherNotes.clear();

            return false;
        }

        auto* instrument = instruments[packageIndex];

        for (auto* row : rows)
            row->otherNotes.getLast()->setDefinition (instrument->getSample (sampleIndex), packageIndex, sampleIndex,
                                                      instrument->getName());
    }

    // Checked only now, as the index was read before the number of notes was known.
    if (! juce::isPositiveAndBelow (otherReferenceIndex, getNumOtherNotes (0)))
        otherReferenceIndex = 0;

    updateSpread();

    if (auto* first = getOtherNote (0))
        if (auto* instrument = instruments[first->getPackageIndex()])
            otherBb3 = instrument->getBb3();

    return true;
}

// Row 0 stands for all rows, which were built from the same elements. The attributes are those
// readVoiceXml reads back.
void ZelvVoiceSource::writeVoiceXml (juce::XmlElement& parent) const
{
    auto* voice = parent.createNewChildElement ("VOICE");
    voice->setAttribute ("ISCHANTER", isChanter ? 1 : 0);
    voice->setAttribute ("MONO", mono ? 1 : 0);
    voice->setAttribute ("FONDAMENTALE", referenceIndex.get());

    if (rowCount > 0)
        for (auto* note : rows[0]->notes)
            note->writeXml (*voice);
}

//==============================================================================
double ZelvVoiceSource::getReferenceFrequency() const
{
    // The natural pitch without the tuning factor. Until a voice has been loaded, or when it has
    // no notes, 440 Hz stands in.
    const auto* reference = referenceNote();
    return loaded && reference != nullptr ? reference->getNaturalFrequency() : 440.0;
}

double ZelvVoiceSource::getPitchFactor (int noteIndex) const
{
    const auto* note = getNote (noteIndex);

    if (note == nullptr)
        return 1.0;

    return tempered ? note->getTemperedPitchFactor() : note->getNaturalPitchFactor();
}

double ZelvVoiceSource::getNoteFrequency (int noteIndex) const
{
    const auto* note = getNote (noteIndex);

    if (note == nullptr)
        return 0.0;

    // Unlike getReferenceFrequency this includes the tuning factor: a note at 440 Hz with a factor
    // of 1.01 gives 444.4 Hz.
    return (tempered ? note->getTemperedFrequency() : note->getNaturalFrequency()) * tuningFactor;
}

// Keeps the copies of a note alike: the change is made in each row, then the ratio is set once at
// the end, as updateRatio covers all rows and must see the changed note.
template <typename Change>
void ZelvVoiceSource::changeNoteInEveryRow (int noteIndex, Change&& change)
{
    for (auto* row : rows)
        if (auto* note = row->notes[noteIndex])
            change (*note, *row);

    updateRatio (noteIndex);
}

// Ignored until the voice is prepared, and for an index that names no note.
void ZelvVoiceSource::setNaturalFrequency (int noteIndex, double hz)
{
    if (prepared && validNote (noteIndex, 0))
        changeNoteInEveryRow (noteIndex, [hz] (SampleNote& note, VoiceRow&) { note.setNaturalFrequency (hz); });
}

void ZelvVoiceSource::setTemperedFrequency (int noteIndex, double hz)
{
    if (prepared && validNote (noteIndex, 0))
        changeNoteInEveryRow (noteIndex, [hz] (SampleNote& note, VoiceRow&) { note.setTemperedFrequency (hz); });
}

void ZelvVoiceSource::setNoteTransposition (int noteIndex, int semitones)
{
    if (! validNote (noteIndex, 0))
        return;

    changeNoteInEveryRow (noteIndex, [semitones] (SampleNote& note, VoiceRow&) { note.setTransposition (semitones); });
    updateSpread();
    tempered = false;
}

void ZelvVoiceSource::setNoteSample (int noteIndex, int packageIndex, int sampleIndex)
{
    auto* instrument = instruments[packageIndex];

    if (! validNote (noteIndex, 0) || instrument == nullptr
        || ! juce::isPositiveAndBelow (sampleIndex, instrument->getNumSamples()))
        return;

    const auto* present = rows[0]->notes[noteIndex];

    // Choosing the sample already in use must not flush the resampler, which would interrupt a
    // sounding note.
    if (present->getPackageIndex() == packageIndex && present->getSampleIndex() == sampleIndex)
        return;

    // The base ratio is replaced inside the change, because updateRatio runs straight after it and
    // multiplies by that value.
    changeNoteInEveryRow (noteIndex, [&] (SampleNote& note, VoiceRow& row)
    {
        note.setDefinition (instrument->getSample (sampleIndex), packageIndex, sampleIndex, instrument->getName());

        if (auto* resampler = row.resamplers[noteIndex])
            resampler->requestFlush(); // nothing of the old sample is heard after the new one starts

        // Another sample may have been recorded at another rate.
        if (juce::isPositiveAndBelow (noteIndex, row.baseRatios.size()))
            row.baseRatios.set (noteIndex, baseRatioOf (note));
    });

    updateSpread();
    tempered = false;
}

//==============================================================================
void ZelvVoiceSource::startNote (VoiceRow& row, int noteIndex, bool fromStart)
{
    auto* note = row.notes[noteIndex];
    // Read before start, which may change the state. It tells a note begun from silence from one
    // that is still sounding.
    const bool afresh = note->getState() == NoteEnvelopeState::Off || ! note->isPlaying();
    note->start (fromStart);

    // Without its bit a note among the first 64 is passed over by the render. Note 5 sets the bit
    // of value 32; the others are left as they are. Later notes have no bit and are looked at in
    // every part.
    if (noteIndex < trackedNotes)
        row.awake.fetch_or (juce::uint64 (1) << noteIndex, std::memory_order_relaxed);

    // A note that is still sounding keeps its resampler contents and its gains, so that it goes on
    // without a break.
    if (! afresh)
        return;

    if (auto* resampler = row.resamplers[noteIndex])
        resampler->requestFlush();

    // A note that starts afresh takes its gains at once: there is nothing to ramp from. (The
    // render does it, as this may run on another thread.)
    note->requestGainsReset();
}

void ZelvVoiceSource::startVoice (bool fromStart)
{
    // Starting a sounding voice again does nothing unless a start from the beginning is asked for.
    if (sounding && ! fromStart)
        return;

    if (isChanter)
    {
        // Tempered pitches from the reference note's natural frequency; no note starts here.
        if (const auto* reference = referenceNote())
        {
            const double referenceFrequency = reference->getNaturalFrequency();
            const int referenceNumber = reference->getNoteNumber();

            // Equal temperament around the reference: with it at 440 Hz, a note 3 semitones above
            // gets 440 * 2^(3/12), about 523.3 Hz. The reference itself gets its natural
            // frequency. Before prepareToPlay the setter ignores these values.
            for (int i = 0; i < getNumNotes (0); ++i)
                setTemperedFrequency (i, referenceFrequency * std::pow (2.0, (getNote (i)->getNoteNumber() - referenceNumber) / 12.0));
        }
    }
    else
    {
        for (auto* row : rows)
        {
            row->currentNote = -1;

            for (int j = 0; j < row->notes.size(); ++j)
            {
                // Several notes may be started in one row; the last of them becomes the current
                // one.
                if (row->notes[j]->isActiveAtStart())
                {
                    startNote (*row, j, fromStart);
                    row->currentNote = j;
                }
            }

            // A row where no note is marked to start plays its first note, so that a non-empty row
            // is not left silent.
            if (row->currentNote == -1 && ! row->notes.isEmpty())
            {
                startNote (*row, 0, fromStart);
                row->currentNote = 0;
            }
        }
    }

    // Clearing the stopping flag also lets a later stopAllNotes act again, as it ignores repeated
    // requests.
    sounding = true;
    stopping = false;
}

// Only begins the fade. The voice goes on counting as sounding until finishRow finds that every
// note has ended, so rendering has to continue for it to finish.
void ZelvVoiceSource::stopAllNotes()
{
    if (stopping)
        return;

    stopping = true;

    for (auto* row : rows)
        for (auto* note : row->notes)
            if (note->getState() != NoteEnvelopeState::Off)
                note->setState (NoteEnvelopeState::StopRelease);
}

void ZelvVoiceSource::noteOnAt (int noteIndex, int row)
{
    if (! validNote (noteIndex, row))
        return;

    auto& voiceRow = *rows[row];

    // A polyphonic voice leaves its other notes alone and does not track a current one.
    if (! mono)
    {
        startNote (voiceRow, noteIndex, false);
        return;
    }

    // A legato cross-fade: the new note rises while the current one falls over the attack time;
    // a note still falling from the transition before falls twice as fast.
    for (int i = 0; i < voiceRow.notes.size(); ++i)
    {
        auto* note = voiceRow.notes[i];

        // With note 2 still falling and note 3 current, a call for note 5 starts 5, puts 3 in the
        // legato release and 2 in the fast release. The new note is tested first, so repeating the
        // current note does not release it.
        if (i == noteIndex)
            startNote (voiceRow, i, false);
        else if (i == voiceRow.currentNote && note->getState() != NoteEnvelopeState::Off)
            note->setState (NoteEnvelopeState::LegatoRelease);
        else if (note->getState() == NoteEnvelopeState::LegatoRelease)
            note->setState (NoteEnvelopeState::FastRelease);
    }

    // Set after the loop, which still needs the old current note to know what to release.
    voiceRow.currentNote = noteIndex;
}

// A mono voice ignores note-offs: its note gives way to the next one or to stopAllNotes. Otherwise
// the note ends at once, with no release.
void ZelvVoiceSource::noteOffAt (int noteIndex, int row)
{
    if (mono || ! validNote (noteIndex, row))
        return;

    auto* note = rows[row]->notes[noteIndex];
    note->cut();
    note->setLevel (0.0f);
}

// Every note of the row with that number is started, so two samples on one number both receive the
// call. In a voice transposed by 2, a call for 62 starts the samples at 60.
void ZelvVoiceSource::noteOn (int noteNumber, int row)
{
    if (! juce::isPositiveAndBelow (row, rowCount))
        return;

    const auto& notes = rows[row]->notes;
    const int sampleNumber = noteNumber - transposition;

    for (int j = 0; j < notes.size(); ++j)
        if (notes.getUnchecked (j)->getNoteNumber() == sampleNumber)
            noteOnAt (j, row);
}

void ZelvVoiceSource::noteOff (int noteNumber, int row)
{
    if (! juce::isPositiveAndBelow (row, rowCount))
        return;

    const auto& notes = rows[row]->notes;
    const int sampleNumber = noteNumber - transposition;

    for (int j = 0; j < notes.size(); ++j)
        if (notes.getUnchecked (j)->getNoteNumber() == sampleNumber)
            noteOffAt (j, row);
}

bool ZelvVoiceSource::anyNoteAnswers (int noteNumber) const
{
    if (rowCount == 0)
        return false;

    // The same conversion as noteOn, so a true answer means that noteOn would find a note. Row 0
    // is enough, as all rows hold the same numbers.
    const int sampleNumber = noteNumber - transposition;

    for (const auto* note : rows.getUnchecked (0)->notes)
        if (note->getNoteNumber() == sampleNumber)
            return true;

    return false;
}

//==============================================================================
void ZelvVoiceSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Plays row 0 only; further rows are fetched one at a time through renderRow.
    if (! sounding)
        info.clearActiveBufferRegion();
    else
        renderBlock (info, info.numSamples, 0);
}

void ZelvVoiceSource::renderRow (juce::AudioBuffer<float>& buffer, int startSample, int n, int row)
{
    const juce::AudioSourceChannelInfo info (&buffer, startSample, n);

    if (! sounding)
        info.clearActiveBufferRegion();
    else
        renderBlock (info, n, row);
}

inline bool ZelvVoiceSource::canRenderRow (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, rowCount) && work.getNumSamples() > 0 && sampleRate > 0.0;
}

void ZelvVoiceSource::renderBlock (const juce::AudioSourceChannelInfo& info, int n, int row)
{
    if (n <= 0)
        return;

    // The caller's buffer may hold old audio, so it is cleared even when nothing can be rendered.
    if (! canRenderRow (row))
    {
        info.buffer->clear (info.startSample, n);
        return;
    }

    renderRow (&info, n, row);
}

// Moves envelopes, resamplers and gain ramps on by n samples without making sound, so that a row
// which is not heard keeps in step and is at the right place when it is rendered again.
void ZelvVoiceSource::advanceRow (int n, int row)
{
    if (n > 0 && canRenderRow (row))
        renderRow (nullptr, n, row);
}

inline juce::uint64 ZelvVoiceSource::awakeNotes (const VoiceRow& row, int tracked) noexcept
{
    // Keeps only the bits of notes that exist, as prepareToPlay sets all 64: three notes give the
    // mask 111 in binary. A shift by the full 64 bits is undefined in C++, so that case is taken
    // apart.
    const auto trackedMask = tracked == trackedNotes ? ~juce::uint64 (0) : (juce::uint64 (1) << tracked) - 1;
    return row.awake.load (std::memory_order_relaxed) & trackedMask;
}

inline void ZelvVoiceSource::renderRow (const juce::AudioSourceChannelInfo* info, int n, int row)
{
    auto& voiceRow = *rows.getUnchecked (row);

    // A row whose notes are all asleep (a one-shot voice between its sounds) holds silence: no
    // note is read, so its render is not counted either.
    if (const int count = voiceRow.notes.size(); count <= trackedNotes && awakeNotes (voiceRow, count) == 0)
    {
        if (info != nullptr)
            info->buffer->clear (info->startSample, n);

        // Still needed for a sleeping row: if it is the one rendered last, the voice could
        // otherwise never be marked as stopped.
        finishRow (false);
        return;
    }

    const auto notesHeld = holdNotes();
    const bool avx2 = ZelvSimd::useAvx2();

    // A block longer than the one prepared for is rendered in parts that fit the work buffer;
    // without an output the notes only move on.
    bool anySounding = false;

    for (int offset = 0; offset < n;)
    {
        // With a work buffer of 512, a block of 1000 samples becomes parts of 512 and 488.
        const int part = juce::jmin (n - offset, work.getNumSamples());
        // The last part decides, since what matters afterwards is whether a note still sounds at
        // the end of the block.
        anySounding = renderPart (info, offset, part, voiceRow, avx2);
        offset += part;
    }

    finishRow (anySounding);
}

inline void ZelvVoiceSource::finishRow (bool anySounding)
{
    // A stopping voice falls silent once no note of any row sounds: a row rendered after another
    // one's last note has ended does not cut that other row's fading notes.
    if (stopping && ! anySounding && sounding && ! anyNoteSounding())
        sounding = false;
}

bool ZelvVoiceSource::anyNoteSounding() const
{
    // A note without a resampler is not counted: the render never moves its envelope on, so it
    // would never reach Off and would keep a stopping voice open for good.
    for (auto* row : rows)
        for (int j = 0; j < row->notes.size(); ++j)
            if (row->resamplers[j] != nullptr && row->notes[j]->getState() != NoteEnvelopeState::Off)
                return true;

    return false;
}

// Moves the note's level over n samples and reports how: the levels at both ends, how many samples
// the envelope shapes, how many are to be mixed, and whether the note still counts as sounding.
// The state changes here when a rise or fall is complete.
inline ZelvVoiceSource::EnvelopeStep ZelvVoiceSource::advanceEnvelope (SampleNote& note, int n, float rate) const
{
    const auto state = note.getState();
    const float e = note.getLevel();
    EnvelopeStep step { e, e, 0, n, true };

    switch (state)
    {
        case NoteEnvelopeState::Attack:
        {
            const float attack = attackTime;
            // Samples left to full level: with an attack of 0.125 s at 48000 Hz, a level of 0.25
            // needs 0.75 * 6000 = 4500. A part of 512 then ends at about 0.335. An attack of zero
            // gives m = 0, so the division below is not reached.
            const int m = (int) std::floor ((1.0f - e) * attack * rate);

            if (m <= n)
            {
                step.end = 1.0f;
                note.setState (NoteEnvelopeState::Held);
                step.rampLength = m;
            }
            else
            {
                step.end = e + ((float) n / rate) / attack;
                step.rampLength = n;
            }
            break;
        }

        case NoteEnvelopeState::LegatoRelease:
        case NoteEnvelopeState::StopRelease:
        case NoteEnvelopeState::FastRelease:
        {
            // The releases differ only in their time. The legato one uses the attack time, so the
            // old note falls as long as the new one takes to rise.
            const float time = state == NoteEnvelopeState::LegatoRelease ? attackTime.get()
                             : state == NoteEnvelopeState::StopRelease   ? stopReleaseTime.get()
                                                                         : fastReleaseTime.get();
            // The time is that of a fall from full level, so a note at 0.5 with 0.25 s needs 6000
            // samples at 48000 Hz.
            const int g = (int) std::floor (time * e * rate);

            if (g <= n)
            {
                // The note ends inside this part: only its first g samples are mixed, and it no
                // longer keeps the voice sounding.
                step.end = 0.0f;
                note.cut();
                step.rampLength = g;
                step.mixed = g;
                step.counts = false;
            }
            else
            {
                step.end = e - ((float) n / rate) / time;
                step.rampLength = n;
            }
            break;
        }

        case NoteEnvelopeState::Held:
        case NoteEnvelopeState::Off:
        default:
            break;
    }

    // The next part starts from this level, which keeps the envelope continuous across blocks.
    note.setLevel (step.end);
    return step;
}

void ZelvVoiceSource::applyEnvelope (float* samples, const EnvelopeStep& step) const noexcept
{
    // The level moves linearly; the audible gain follows the envelope curve.
    constexpr float top = (float) (envelopeSteps - 1);
    const int length = step.rampLength;
    // The first sample gets the start level and the last the end level, hence length - 1: from
    // 0.25 to 0.75 over 5 samples gives 0.25, 0.375, 0.5, 0.625 and 0.75, scaled to table
    // positions. A single sample has no slope, which also avoids dividing by zero.
    const float slope = length > 1 ? top * (step.end - step.start) / (float) (length - 1) : 0.0f;
    const float* curve = envelopeCurve.data();
    float x = top * step.start;

    for (int k = 0; k < length; ++k)
    {
        // Adding the slope repeatedly can drift slightly past either end of the table, so the
        // index is limited.
        samples[k] *= curve[juce::jlimit (0, envelopeSteps - 1, (int) std::floor (x))];
        x += slope;
    }
}

bool ZelvVoiceSource::renderPart (const juce::AudioSourceChannelInfo* info, int offset, int n, VoiceRow& row, bool avx2)
{
    // Without a buffer (advanceRow) every step is taken as for a two-channel one, but nothing
    // is made or mixed.
    const bool making = info != nullptr;
    const int count = row.notes.size();
    const int tracked = juce::jmin (count, trackedNotes);
    Part part;
    part.buffer = making ? info->buffer : nullptr;
    part.samples = work.getWritePointer (0);
    // One channel is also enough when the target has no second one.
    part.firstOnly = monoOutput.load (std::memory_order_relaxed) || (making && part.buffer->getNumChannels() < 2);
    part.channels = part.firstOnly ? 1 : 2;
    part.at = making ? info->startSample + offset : 0;
    part.n = n;
    part.avx2 = avx2;
    part.rate = (float) sampleRate;

    // The notes in their order: of the first 64 only those awake, then every later one.
    juce::uint64 asleep = 0;

    // (A note's resampler reads that note: the note is reached through it, not the row's list.)
    const auto renderAt = [&] (int j)
    {
        auto* resampler = row.resamplers[j];
        return renderNote (part, resampler != nullptr ? resampler->getNote() : *row.notes.getUnchecked (j), resampler);
    };

    // Visits the set bits from the lowest up: awake & (awake - 1) removes the lowest one, so 10100
    // in binary becomes 10000 after note 2 has been rendered.
    for (auto awake = awakeNotes (row, tracked); awake != 0; awake &= awake - 1)
    {
        const int j = __builtin_ctzll (awake);

        if (! renderAt (j))
            asleep |= juce::uint64 (1) << j;
    }

    // Clears just the bits of the notes that ended, so a bit that startNote sets for another note
    // in the meantime is kept.
    if (asleep != 0)
        row.awake.fetch_and (~asleep, std::memory_order_relaxed);

    for (int j = tracked; j < count; ++j)
        renderAt (j);

    if (! making)
        return part.anySounding;

    // What no note wrote holds silence.
    auto& buffer = *part.buffer;

    // The target is not cleared beforehand, as the first note overwrites it. If no note was mixed
    // the whole part is cleared here, otherwise only the channels beyond those written.
    if (! part.written)
        buffer.clear (part.at, n);
    else
        for (int ch = part.channels; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, part.at, n);

    return part.anySounding;
}

inline void ZelvVoiceSource::mixNote (Part& part, int mixed, SampleNote& note) noexcept
{
    // The pointers are fetched once per part, by the first note that is mixed.
    if (! part.written)
    {
        part.first = part.buffer->getWritePointer (0, part.at);
        part.second = part.channels > 1 ? part.buffer->getWritePointer (1, part.at) : nullptr;
    }

    float* const first = part.first;
    float* const second = part.second;
    const float* const samples = part.samples;
    auto& firstGain = note.mixGains[0];

    if (second != nullptr)
        ZelvGainRamp::mixPair (firstGain, note.mixGains[1], first, second, samples, mixed, part.written, part.avx2);
    else if (part.written)
        firstGain.addTo (first, samples, mixed);
    else
        firstGain.copyTo (first, samples, mixed);

    // A first note that ends early leaves old data behind it: with 100 of 512 samples mixed, the
    // other 412 are cleared, because later notes add to the whole range.
    if (! part.written && mixed < part.n)
        for (auto* channel : { first, second })
            if (channel != nullptr)
                juce::FloatVectorOperations::clear (channel + mixed, part.n - mixed);

    part.written = true;
}

// The result says whether the note stays awake: on false, renderPart clears its bit and it is not
// looked at again until it is started.
inline bool ZelvVoiceSource::renderNote (Part& part, SampleNote& note, ZelvResampler* resampler)
{
    const bool making = part.buffer != nullptr;
    const int n = part.n;

    if (note.getState() == NoteEnvelopeState::Off)
        return false;

    if (resampler == nullptr)
        return true;  // (not prepared yet)

    // A note that has played to its end (a one-shot) is off once its resampler holds
    // nothing audible: the silence after it costs nothing.
    if (! note.isPlaying() && resampler->isDrained())
    {
        note.cut();
        return false;
    }

    // Skipping moves the resampler on as rendering would, so the note's position stays right while
    // the row is not heard.
    if (making)
        resampler->render (part.samples, n, part.avx2);
    else
        resampler->skip (n, part.avx2);

    // A held note keeps its level: mixed whole, as the envelope's step would leave it.
    if (note.getState() == NoteEnvelopeState::Held)
    {
        part.anySounding = true;
        mixAtGains (part, note, n);
        return true;
    }

    // The envelope is advanced with or without a buffer, as this is also what ends a released
    // note.
    const auto step = advanceEnvelope (note, n, part.rate);
    part.anySounding = part.anySounding || step.counts;

    if (making && step.rampLength > 0)
        applyEnvelope (part.samples, step);

    mixAtGains (part, note, step.mixed);
    return note.getState() != NoteEnvelopeState::Off;
}

inline void ZelvVoiceSource::mixAtGains (Part& part, SampleNote& note, int mixed) const noexcept
{
    // The note's channels at their gains, which ramp when they change: the first note mixed
    // writes the part, the others add to it.
    note.takeGainsReset();
    // Read after the reset that startNote asked for has been taken, so that a fresh note does not
    // ramp from the gains of its last use.
    const auto gains = note.getRenderGains (part.firstOnly);
    const bool making = part.buffer != nullptr;

    // (Most blocks the gains stand where they are: nothing to head for, nothing to pass over.)
    if (note.mixGains[0].isHeldAt (gains.first) && note.mixGains[1].isHeldAt (gains.second))
    {
        if (making && mixed > 0)
            mixNote (part, mixed, note);

        return;
    }

    note.mixGains[0].rampTo (gains.first, gainRampSamples);
    note.mixGains[1].rampTo (gains.second, gainRampSamples);

    // The ramps cover the whole part even if the note ends early: with 100 of 512 samples mixed, a
    // written channel is moved on by 100 and then by 412, and an unused second channel by 512 in
    // one go.
    if (mixed > 0)
    {
        if (making)
            mixNote (part, mixed, note);
        else
            for (int ch = 0; ch < part.channels; ++ch)
                note.mixGains[ch].skip (mixed);
    }

    // (Passed over in the same two steps as it is mixed, to the same value.)
    for (int ch = 0; ch < 2; ++ch)
        note.mixGains[ch].skip (ch < part.channels && mixed > 0 ? part.n - mixed : part.n);
}

//==============================================================================
bool ZelvVoiceSource::loadOneShot (const juce::String& entryName, ZelvLibraryPackage* package,
                                   const juce::String& instrumentName, const juce::String& sampleName)
{
    // The result is not looked at: false may just mean that the instrument is already loaded, and
    // if it is really absent the read below fails. Naming the class calls this version even where
    // a derived class overrides it.
    ZelvVoiceSource::loadInstrument (entryName, package);

    // The note is described in the same XML form as a stored voice, so one-shots go through the
    // same loading code. MONO is 0 so that sounds can overlap and a note-off cuts them.
    juce::XmlElement voice ("VOICE");
    voice.setAttribute ("ISCHANTER", 0);
    voice.setAttribute ("MONO", 0);
    auto* note = voice.createNewChildElement ("NOTE");
    note->setAttribute ("NAME", sampleName);
    note->setAttribute ("INSTRUMENT", instrumentName);
    note->setAttribute ("SAMPLE", sampleName);
    note->setAttribute ("LOOP", 0);

    if (! ZelvVoiceSource::readVoiceXml (voice))
        return false;

    // The one-shot sound voices never pitch their note: it plays the same from every fresh start.
    for (auto* row : rows)
    {
        for (auto* resampler : row->resamplers)
        {
            resampler->setFixedOneShot (true);

            // A prepared voice had its sequences made inside readVoiceXml, before the resamplers
            // were marked as fixed, so they are made again. An unprepared one gets them in
            // prepareToPlay.
            if (prepared)
                resampler->prepareSequence();
        }
    }

    return true;
}

void ZelvVoiceSource::markPresetModified()
{
    if (presetModified != nullptr)
        presetModified->setBoolValue (true, false, false);
}

// Runs the jobs at once on the message thread and otherwise adds them to the waiting ones. Each
// job is one bit, so jobs 1 and 4 wait as 5, and asking twice for the same job before it runs does
// it once.
void ZelvVoiceSource::deferToMessageThread (int jobs)
{
    if (ZelvAudioThread::isMessageThread())
    {
        runDeferredJobs (jobs);
        return;
    }

    deferredJobs.fetch_or (jobs);

    // The running timer takes the jobs up; posting a message would take the queue's lock.
    if (! ZelvAudioThread::isCurrent())
        triggerAsyncUpdate();
}

void ZelvVoiceSource::handleAsyncUpdate()
{
    // Taking and clearing the bits is one atomic step, so a job is not run twice when the timer
    // and the async update both come, and one added just after it waits for the next call.
    if (const int jobs = deferredJobs.exchange (0))
        runDeferredJobs (jobs);
}

// This is how jobs from the audio thread get run, at the latest about one timer interval after
// they were set if the message thread is free.
void ZelvVoiceSource::timerCallback()
{
    handleAsyncUpdate();
}
