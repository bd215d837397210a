/*
 * Keeps the drone notes and their parameters in step in both directions. A parameter change goes
 * through react, which applies quick changes to the note at once and leaves texts, ranges and
 * sample swaps to runDeferredJobs as job bits. In the other direction refreshDrone publishes a
 * note's state to its parameters. The chanter serves as the pitch reference for the displayed
 * deviation, and as the anchor when another preset's drones are taken over.
 */
#include "engine/ZelvDroneSource.h"

#include "engine/ZelvChanterSource.h"
#include "engine/ZelvContext.h"
#include "params/NotationManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include <cmath>

namespace
{
// Sample values keep the sample in their last two digits, 01 to 99. A hundredth sample of the
// first instrument would get 200, which selectSample would read as instrument 1, sample -1.
constexpr int maxAddressableSamples = 99;
}

ZelvDroneSource::ZelvDroneSource (ZelvContext& voiceContext, ZelvChanterSource* chanterVoice)
    : ZelvVoiceSource (&voiceContext, false, 1), chanter (chanterVoice)
{
    auto* registry = voiceContext.getParameterRegistry();
    jassert (registry != nullptr);

    for (int i = 0; i < numDrones; ++i)
    {
        const auto id = [i] (const char* base) { return ZelvIds::droneId (base, i + 1); };
        pans[(size_t) i] = claim (registry->getDoubleParameter (id (ZelvIds::DRONE_PAN_)));
        switches[(size_t) i] = claim (registry->getBoolParameter (id (ZelvIds::DRONE_ON_DR_)));
        detunes[(size_t) i] = claim (registry->getDoubleParameter (id (ZelvIds::DRONE_DETUNE_)));
        tunings[(size_t) i] = claim (registry->getDoubleParameter (id (ZelvIds::DRONE_TUNING_)));
        centTexts[(size_t) i] = claim (registry->getStringParameter (id (ZelvIds::DRONE_TUNING_CENT_)));
        gains[(size_t) i] = claim (registry->getDoubleParameter (id (ZelvIds::DRONE_GAIN_)));
        notes[(size_t) i] = claim (registry->getNoteParameter (id (ZelvIds::DRONE_NOTE_)));
        samples[(size_t) i] = claim (registry->getStringEnumParameter (id (ZelvIds::DRONE_SAMPLE_)));
        // Starts the list empty, because loadInstrument appends to it without clearing.
        samples[(size_t) i]->clearItems();
    }

    presetModified = claim (registry->getBoolParameter (ZelvIds::PRESET_MODIFIED), false);
    FONDAMENTAL = claim (registry->getNoteParameter (ZelvIds::FONDAMENTAL), false);
    FOND_TUNING = claim (registry->getDoubleParameter (ZelvIds::FOND_TUNING), false);

    notation = voiceContext.notation;

    if (notation != nullptr)
        notation->addChangeListener (this);
}

ZelvDroneSource::~ZelvDroneSource()
{
    if (notation != nullptr)
        notation->removeChangeListener (this);
}

//==============================================================================
bool ZelvDroneSource::loadInstrument (const juce::String& entryName, ZelvLibraryPackage* package)
{
    if (! ZelvVoiceSource::loadInstrument (entryName, package))
        return false;

    // The base class has just appended the new instrument, so it is the last one.
    const int k = getNumInstruments() - 1;
    const auto* instrument = getInstrument (k);

    for (int j = 0; j < juce::jmin (maxAddressableSamples, instrument->getNumSamples()); ++j)
        for (auto* list : samples)
            list->addItem (sampleValue (k, j), instrument->getName() + " : " + instrument->getSample (j)->getName());

    // Announced once per list, after the last item is in.
    for (auto* list : samples)
        list->notifyItemsChanged();

    return true;
}

void ZelvDroneSource::setTuningFactor (double factor)
{
    // The base class takes the factor first, because the deferred refresh computes the range and
    // the sounding frequency from it.
    ZelvVoiceSource::setTuningFactor (factor);
    deferToMessageThread (everyTuningRefreshJob);
}

void ZelvDroneSource::setTransposition (int semitones)
{
    ZelvVoiceSource::setTransposition (semitones);

    // The base class has already moved the notes, so the new numbers can be read here. The limit
    // covers presets with fewer than three drones.
    for (int i = 0; i < juce::jmin (numDrones, getNumNotes (0)); ++i)
        notes[(size_t) i]->setNote (getNoteNumber (i), true);

    deferToMessageThread (everyTuningRefreshJob);
}

void ZelvDroneSource::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == notation)
        for (int i = 0; i < numDrones; ++i)
            refreshDroneTuning (i);
}

void ZelvDroneSource::runDeferredJobs (int jobs)
{
    // Each job owns three neighbouring bits, shifted by the drone's index: a tuning refresh is 8,
    // 16 or 32. The sample goes first, so that a tuning refresh asked for at the same time sees
    // the new one.
    for (int i = 0; i < numDrones; ++i)
    {
        if ((jobs & (sampleJob << i)) != 0)
            selectSample (i);

        // A refresh rewrites the text as well, so the text job is needed only without it.
        if ((jobs & (tuningRefreshJob << i)) != 0)
            refreshDroneTuning (i);
        else if ((jobs & (tuningTextJob << i)) != 0)
            centTexts[(size_t) i]->setValue (formatDeviation (i), true);
    }
}

//==============================================================================
void ZelvDroneSource::refreshDroneTuning (int drone)
{
    const auto* note = getNote (drone);

    if (note == nullptr || ! juce::isPositiveAndBelow (drone, numDrones))
        return;

    auto* tuning = tunings[(size_t) drone];
    // The parameter shows sounding Hz, so the factor is included. A base of 440 Hz gives a range
    // of 418 to 462 Hz, which is set before the value so that the value meets the new limits.
    const double base = note->getBaseFrequency() * tuningFactor;
    tuning->setRange (base * 0.95, base * 1.05, 0.01);
    tuning->setSnappedValue (getNoteFrequency (drone), true, false);
    centTexts[(size_t) drone]->setValue (formatDeviation (drone), true);
}

juce::String ZelvDroneSource::formatDeviation (int drone) const
{
    const auto* note = getNote (drone);

    if (note == nullptr || ! juce::isPositiveAndBelow (drone, numDrones))
        return {};

    double cents = 0.0;

    if (chanter != nullptr && chanter->getNumNotes (0) > 0)
    {
        const double frequency = getNoteFrequency (drone);
        const double reference = chanter->getSoundingReferenceFrequency();

        // The logarithm needs a positive ratio; otherwise the deviation stays at 0.
        if (frequency > 0.0 && reference > 0.0)
            cents = 1200.0 * std::log2 (frequency / reference)
                  - 100.0 * (getNoteNumber (drone) - chanter->getReferenceNote());
    }

    // Rounding residue counts as in tune: -0.03 would otherwise print as -0.0.
    if (std::abs (cents) < 0.04)
        cents = 0.0;

    return notes[(size_t) drone]->getValueText() + " " + (cents >= 0.0 ? "+" : "")
         + juce::String::formatted ("%.1f", cents) + " ct";
}

void ZelvDroneSource::refreshDrone (int drone)
{
    const auto* note = getNote (drone);

    if (note == nullptr || ! juce::isPositiveAndBelow (drone, numDrones))
        return;

    const auto i = (size_t) drone;
    pans[i]->setSnappedValue (note->getPan(), true, false);
    gains[i]->setSnappedValue (note->getGain(), true, false);
    detunes[i]->setSnappedValue (note->getTransposition(), true, false);
    // The note is set before the tuning refresh below, whose text begins with this parameter's
    // value text.
    notes[i]->setNote (getNoteNumber (drone), true);
    switches[i]->setBoolValue (note->isActiveAtStart(), true, false);
    samples[i]->setSelectedValue (sampleValue (note->getPackageIndex(), note->getSampleIndex()), true);
    refreshDroneTuning (drone);
}

void ZelvDroneSource::syncParameters()
{
    for (int i = 0; i < numDrones; ++i)
        refreshDrone (i);
}

//==============================================================================
void ZelvDroneSource::parameterChanged (ZelvParameter* parameter)
{
    // Each drone compares the parameter with its own, and those it does not belong to ignore it.
    // The preset is marked as modified in any case.
    for (int i = 0; i < numDrones; ++i)
        react (parameter, i);

    markPresetModified();
}

void ZelvDroneSource::react (ZelvParameter* parameter, int drone)
{
    const auto i = (size_t) drone;
    auto* note = getNote (drone);

    if (note == nullptr)
        return;

    if (parameter == switches[i])
    {
        const bool on = switches[i]->getBoolValue();
        // Stored in the note too, since refreshDrone sets the switch from there.
        note->setActiveAtStart (on);

        if (on)
            noteOnAt (drone, 0);
        else
            noteOffAt (drone, 0);
    }
    else if (parameter == pans[i])
    {
        note->setPan ((float) pans[i]->getDoubleValue());
    }
    else if (parameter == gains[i])
    {
        note->setGain ((float) gains[i]->getDoubleValue());
    }
    else if (parameter == tunings[i])
    {
        // Takes the tuning factor out again: 444.4 Hz at a factor of 1.01 is stored as 440 Hz.
        // Just the text follows, because a full refresh would write back into the parameter being
        // moved.
        setNaturalFrequency (drone, tunings[i]->getDoubleValue() / tuningFactor);
        deferToMessageThread (tuningTextJob << drone);
    }
    else if (parameter == detunes[i])
    {
        setNoteTransposition (drone, (int) detunes[i]->getDoubleValue());
        // The detune changes the note number, so the shown note follows at once, and range, value
        // and text follow on the message thread.
        notes[i]->setNote (getNoteNumber (drone), false);
        deferToMessageThread (tuningRefreshJob << drone);
    }
    else if (parameter == samples[i])
    {
        deferToMessageThread (sampleJob << drone);
    }
}

void ZelvDroneSource::selectSample (int drone)
{
    const int value = samples[(size_t) drone]->getSelectedValue();
    // Undoes sampleValue: 203 gives k = 203 / 100 - 1 = 1 and j = 203 - 100 - 101 = 2, the third
    // sample of the second instrument.
    const int k = value / 100 - 1;
    const int j = value - 100 * k - 101;
    const auto* note = getNote (drone);
    const auto* instrument = getInstrument (k);

    if (note == nullptr || instrument == nullptr || ! juce::isPositiveAndBelow (j, instrument->getNumSamples()))
        return; // addresses no loaded sample

    // Choosing the current sample again leaves the note alone; the parameters are published either
    // way.
    if (note->getPackageIndex() != k || note->getSampleIndex() != j)
        setNoteSample (drone, k, j);

    refreshDrone (drone);
}

void ZelvDroneSource::alignToChanter (ZelvChanterSource& chanterVoice)
{
    // The inner maximum keeps the upper limit at 0 when the chanter holds no other notes.
    const auto* otherReference = chanterVoice.getOtherNote (juce::jlimit (0, juce::jmax (0, chanterVoice.getNumOtherNotes (0) - 1),
                                                                          chanterVoice.getOtherReferenceIndex()));

    if (otherReference == nullptr)
        return;

    // Drones missing in either preset keep their settings.
    const int count = juce::jmin (numDrones, getNumNotes (0), getNumOtherNotes (0));

    for (int i = 0; i < count; ++i)
    {
        const auto* other = getOtherNote (i);
        const auto index = (size_t) i;

        // The shown note minus its detune is the undetuned note; the new detune is the target
        // minus that. With fundamental 70, other drone 45 and other reference 69 the target is 46,
        // so a drone at 47 without detune gets -1.
        detunes[index]->setSnappedValue (FONDAMENTAL->getNote() + other->getNoteNumber() - otherReference->getNoteNumber()
                                             + detunes[index]->getDoubleValue() - notes[index]->getNote(),
                                         false, false);

        // Keeps the frequency ratio: 110 Hz against a reference of 440 Hz becomes 116.5 Hz for a
        // fundamental at 466 Hz. A reference of 0 would divide by zero, so the tuning then stays.
        if (otherReference->getNaturalFrequency() > 0.0)
            tunings[index]->setSnappedValue (FOND_TUNING->getDoubleValue() * other->getNaturalFrequency()
                                                 / otherReference->getNaturalFrequency(),
                                             false, false);
    }
}
