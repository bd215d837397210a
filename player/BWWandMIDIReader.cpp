/*
 * Loads tune files on the message thread and plays them block by block in the render. A parsed
 * tune crosses over through the atomic pointer incoming; the render makes it the playing one and
 * gives the old one back through retired, so that deleting is left to the message thread. Stop,
 * rewind and seek requests cross as atomic values that a block takes and clears in one step. After
 * advancing, the render writes its position back into the parameters, whose texts are built on the
 * message thread. MIDI tunes are played as event buffers, BWW tunes as note changes or as one note
 * for a block.
 */
#include "player/BWWandMIDIReader.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvAudioThread.h"
#include "player/BWWTuneParser.h"
#include "player/MidiTuneParser.h"
#include "player/TuneFiles.h"

#include <cmath>

using namespace ZelvIds;

namespace
{
// The grids of PLAYER_POSITION for the two kinds of tune.
constexpr double bwwPositionStep = 0.001, midiPositionStep = 0.000001;

template <typename ParameterType>
ParameterType* found (ParameterType* parameter)
{
    // The assertion acts in debug builds only; in others a missing parameter comes back as null
    // and fails where it is first used.
    jassert (parameter != nullptr); // the catalogues hold every PLAYER_* parameter
    return parameter;
}
}

BWWandMIDIReader::BWWandMIDIReader (ZelvContext& c) : context (c)
{
    JUCE_ASSERT_MESSAGE_THREAD
    bindParameters();

    // These stay disabled until loadFile succeeds and setControlsEnabled turns them on.
    for (auto* p : std::initializer_list<ZelvParameter*> { detune, articulation, isPlaying, rewindSwitch, position })
        p->setEnabled (false);
    lastFile->setHidden (true);
    lastFileName->setHidden (true);

    transposition = (int) detune->getDoubleValue();
    // Articulation is a note value like the number in a note token: 32 gives 4 / 32 = 0.125 beat.
    // parameterChanged keeps this and the transposition up to date from here on.
    graceUnit = 4.0 / articulation->getDoubleValue();

    positionSeconds->addChangeListener (this);
    duration->addChangeListener (this);
}

BWWandMIDIReader::~BWWandMIDIReader()
{
    // The listeners are removed first so that no callback reaches a reader that is being
    // destroyed.
    JUCE_ASSERT_MESSAGE_THREAD
    positionSeconds->removeChangeListener (this);
    duration->removeChangeListener (this);
    releaseParameters();

    // The render no longer runs (the engine is being taken down).
    delete incoming.exchange (nullptr);
    // A tune sits in just one of the three slots at a time, so nothing is deleted twice; empty
    // slots are null, which delete ignores.
    delete retired.exchange (nullptr);
    delete playing;
}

void BWWandMIDIReader::bindParameters()
{
    auto& g = *context.globalSettings;
    auto& r = *context.getParameterRegistry();

    detune = found (g.getDoubleParameter (PLAYER_DETUNE));
    articulation = found (g.getDoubleParameter (PLAYER_ARTICULATION));
    tempo = found (g.getDoubleParameter (PLAYER_TEMPO));
    lastFile = found (g.getStringParameter (PLAYER_LAST_FILE));
    isPlaying = found (r.getBoolParameter (PLAYER_ISPLAYING));
    rewindSwitch = found (r.getBoolParameter (PLAYER_REWIND));
    duration = found (r.getDoubleParameter (PLAYER_DURATION));
    durationText = found (r.getStringParameter (PLAYER_DURATION_MIN));
    position = found (r.getDoubleParameter (PLAYER_POSITION));
    positionSeconds = found (r.getDoubleParameter (PLAYER_POSITION_SEC));
    positionText = found (r.getStringParameter (PLAYER_POSITION_MIN));
    fileList = found (r.getStringEnumParameter (PLAYER_FILE_LIST));
    lastFileName = found (r.getStringParameter (PLAYER_LAST_FILE_NAME));
    title = found (r.getStringParameter (PLAYER_TITLE));
    type = found (r.getStringParameter (PLAYER_TYPE));
    commentVersion = found (r.getDoubleParameter (PLAYER_COMMENT_VERSION));

    // The same parameters are listed in releaseParameters; one added here must be added there too,
    // or it would keep pointing to a destroyed reader.
    for (auto* p : std::initializer_list<ZelvParameter*> { tempo, articulation, detune, lastFile, lastFileName,
                                                           isPlaying, rewindSwitch, position, positionSeconds,
                                                           fileList, title, type, commentVersion })
        p->setOwner (this);
}

void BWWandMIDIReader::releaseParameters()
{
    // A parameter that has since been given another owner is left to that owner.
    for (auto* p : std::initializer_list<ZelvParameter*> { tempo, articulation, detune, lastFile, lastFileName,
                                                           isPlaying, rewindSwitch, position, positionSeconds,
                                                           fileList, title, type, commentVersion })
        if (p->getOwner() == this)
            p->setOwner (nullptr);
}

//==============================================================================
void BWWandMIDIReader::parameterChanged (ZelvParameter* p)
{
    if (p == articulation)
    {
        graceUnit = 4.0 / articulation->getDoubleValue();
    }
    else if (p == detune)
    {
        transposition = (int) detune->getDoubleValue(); // towards zero: 2.7 is 2, -2.7 is -2
    }
    else if (p == isPlaying)
    {
        // Switching off does not silence anything by itself: the next block takes the flag and
        // ends the sounding note.
        if (! isPlaying->getBoolValue())
            stopPending = true;
        else if (! ready.load())
            isPlaying->setBoolValue (false, true, false); // nothing to play (a learned switch, say)
    }
    else if (p == rewindSwitch)
    {
        if (rewindSwitch->getBoolValue())
            rewindSwitch->setBoolValue (false, true, false);
    }
    else if (p == tempo)
    {
        // The length in beats stays and its seconds change: 120 beats last 120 s at tempo 60 and
        // 60 s at tempo 120, with a factor of 1.
        setDouble (duration, secondsOf (tuneLength.load()), false);
        showTimeText (durationText, duration->getDoubleValue());
    }
    else if (p == position)
    {
        // A seek: the next block jumps there.
        seekRequest = position->getDoubleValue();
        // The time is shown at once, so a seek is visible even while the tune is stopped and no
        // block advances it.
        setDouble (positionSeconds, secondsOf (position->getDoubleValue()), true);
        showTimeText (positionText, positionSeconds->getDoubleValue());
    }
}

void BWWandMIDIReader::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The texts of seconds the render wrote, built here on the message thread.
    if (source == positionSeconds)
        positionText->setValue (formatMinutesSeconds (positionSeconds->getDoubleValue()), true);
    else if (source == duration)
        durationText->setValue (formatMinutesSeconds (duration->getDoubleValue()), true);

    // Position changes during playback bring regular calls here, which empties the retired slot.
    // While that slot is full, the render cannot take over another tune.
    deleteRetiredTune();
}

//==============================================================================
void BWWandMIDIReader::loadFile (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (file == juce::File() || ! file.exists())
        return;

    isPlaying->setBoolValue (false, true, false);
    stopPending = true;
    loadSucceeded = false;
    // The old tune goes before the file is read, so a file that fails to load leaves nothing to
    // play.
    clearTune();

    // The path is stored before the outcome is known. After a failure setControlsEnabled hides
    // both path parameters.
    lastFile->setValue (file.getFullPathName(), true);
    lastFileName->setValue (file.getFullPathName(), true);

    const bool asMidi = TuneFiles::isMidi (file);
    juce::MemoryBlock bytes;
    juce::String reason;

    if (! TuneFiles::read (file, bytes, reason))
    {
        if (asMidi)
            showLoadError ("MIDI file corrupted", file.getFullPathName() + "\n" + reason);
        else
            showLoadError ("BWW file corrupted", file.getFullPathName());
    }
    else
    {
        loadSucceeded = asMidi ? loadMidiFile (file, bytes) : loadBWWFile (file, bytes);
    }

    setControlsEnabled (loadSucceeded);

    if (loadSucceeded)
        detune->setDoubleValue (transposition.load(), true, false); // the whole number in use

    // Counts load attempts, failed ones included, so that a change is visible even when the
    // comment lines are the same as before.
    setDouble (commentVersion, commentVersion->getDoubleValue() + 1.0, true);
}

bool BWWandMIDIReader::loadBWWFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // The tempo for a text without a "TuneTempo," line; it is replaced further down when the tune
    // brings its own.
    setDouble (tempo, 60.0, true);
    graceUnit = 4.0 / articulation->getDoubleValue();
    timeFactor = 1.0;
    tuneLength = 0.0;
    type->setValue ("BWW", true);
    articulation->setHidden (false);

    auto tune = BWWTuneParser::parse (bytes.getData(), bytes.getSize());

    // A tune without a title is called by its file's name.
    title->setValue (tune->title.isNotEmpty() ? tune->title : file.getFileNameWithoutExtension(), true);
    commentLines = tune->comments;
    // Set before the tempo, because the tempo change runs secondsOf, which reads this factor.
    timeFactor = tune->timeFactor;

    if (tune->hasTempo)
        setDouble (tempo, tune->tempo, false); // not silently: the shown length follows

    // By now the title and the comments have been replaced, so they show the refused file's texts,
    // while ready stays false.
    if (! tune->isPlayable())
    {
        showLoadError ("BWW file corrupted", file.getFullPathName());
        return false;
    }

    tuneLength = tune->length;
    midi = false;
    publishLength (tune->length, bwwPositionStep);
    publish (std::move (tune));
    // Must precede returnToStart, which does nothing while no tune is ready.
    ready = true;
    returnToStart();
    return true;
}

bool BWWandMIDIReader::loadMidiFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    auto result = MidiTuneParser::parse (bytes.getData(), bytes.getSize(), file.getFileNameWithoutExtension());

    if (result.tune == nullptr)
    {
        showLoadError ("MIDI file corrupted", file.getFullPathName() + "\n" + result.error);
        return false;
    }

    // The reference is good until publish takes the tune below; everything needed from it is read
    // before that.
    auto& tune = *result.tune;
    setDouble (tempo, tune.tempo, true);
    title->setValue (tune.title, true);
    timeFactor = 1.0;
    tuneLength = tune.length;
    // Set before publishLength, since secondsOf leaves the time factor out for MIDI tunes.
    midi = true;
    publishLength (tune.length, midiPositionStep);
    setDouble (positionSeconds, 0.0, true);
    showTimeText (positionText, 0.0);
    type->setValue ("MID", true);
    commentLines.clear();
    publish (std::move (result.tune));
    ready = true;
    return true;
}

// The tempo, the time factor and the midi flag must already be those of the new tune, because the
// duration is worked out from them: 120 beats at tempo 90 and factor 1 give 80 s, shown as
// "1:20.0".
void BWWandMIDIReader::publishLength (double length, double positionStep)
{
    // The range is at least one step wide, so even a length of 0 does not make it empty.
    position->setRange (0.0, juce::jmax (length, positionStep), positionStep);
    setDouble (position, 0.0, true);
    position->sendChangeMessage(); // the range changed even when the value did not
    showTimeText (positionText, positionSeconds->getDoubleValue());

    setDouble (duration, secondsOf (length), false);
    showTimeText (durationText, duration->getDoubleValue());
}

void BWWandMIDIReader::clearTune()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isPlaying->getBoolValue())
    {
        isPlaying->setBoolValue (false, true, false);
        stopPending = true;
    }

    // An empty tune is published rather than null, because takeOverNewTune reads null as "nothing
    // new" and would keep the old tune playing.
    publish (std::make_unique<Tune>());
    ready = false;
    midi = false;
    tuneLength = 0.0;
    // A negative value means no seek is waiting. A leftover one would make the next tune start in
    // its middle.
    seekRequest = -1.0;

    for (auto* p : std::initializer_list<ZelvParameter*> { detune, articulation, isPlaying, rewindSwitch, position })
        p->setEnabled (false);

    setDouble (position, 0.0, true);
    showTimeText (positionText, positionSeconds->getDoubleValue());
}

void BWWandMIDIReader::rewind()
{
    JUCE_ASSERT_MESSAGE_THREAD
    returnToStart();
}

void BWWandMIDIReader::returnToStart()
{
    if (! ready.load())
        return;

    // The sequencer belongs to the render, so the rewind is only requested here, while the shown
    // position goes to zero at once.
    rewindRequest = true;
    isPlaying->setBoolValue (false, true, false);
    stopPending = true;
    setDouble (position, 0.0, true);
    setDouble (positionSeconds, 0.0, true);
    showTimeText (positionText, 0.0);
    // A block handles a seek after a rewind, so a waiting seek would undo the return to the start.
    seekRequest = -1.0;
}

void BWWandMIDIReader::setControlsEnabled (bool loaded)
{
    for (auto* p : std::initializer_list<ZelvParameter*> { isPlaying, rewindSwitch, detune, position })
        p->setEnabled (loaded);

    lastFile->setHidden (! loaded);
    lastFileName->setHidden (! loaded);
    // Articulation sets the length of gracenotes in a BWW tune and is therefore not offered for
    // MIDI. The midi flag must be up to date before this call.
    articulation->setEnabled (loaded && ! midi.load());
}

void BWWandMIDIReader::showLoadError (const juce::String& titleText, const juce::String& text)
{
    context.showMessage (titleText, text);
}

//==============================================================================
void BWWandMIDIReader::publish (std::unique_ptr<Tune> tune)
{
    // A tune published before and not taken yet was never seen by the render.
    delete incoming.exchange (tune.release(), std::memory_order_acq_rel);
    // Empties the slot the render needs for the tune it is about to replace.
    deleteRetiredTune();
}

void BWWandMIDIReader::deleteRetiredTune()
{
    // Message thread only, as it frees memory. The exchange pairs with the release store in
    // takeOverNewTune, so the render has finished with the tune before it is deleted.
    delete retired.exchange (nullptr, std::memory_order_acq_rel);
}

void BWWandMIDIReader::takeOverNewTune() noexcept
{
    // A cheap look for the usual case of no new tune. Relaxed order is enough because the exchange
    // below does the real synchronising.
    if (incoming.load (std::memory_order_relaxed) == nullptr)
        return;

    // The tune replaced last time is still to be deleted: take the new one at a later block.
    if (retired.load (std::memory_order_acquire) != nullptr)
        return;

    auto* next = incoming.exchange (nullptr, std::memory_order_acq_rel);

    if (next == nullptr)
        return;

    // The slot was found empty above and the render alone fills it, so no tune waiting for
    // deletion is overwritten.
    retired.store (playing, std::memory_order_release);
    playing = next;
    sequencer.start (playing, graceUnit.load());
    // The new tune starts from its beginning anyway, so a rewind requested before the takeover has
    // nothing left to do.
    rewindRequest = false;

    // What the previous tune's last block may have written after the load showed the start.
    if (seekRequest.load() < 0.0)
        publishPosition();
}

void BWWandMIDIReader::takeRequests() noexcept
{
    // Reading and clearing are one step: a request acts once, and one raised just afterwards waits
    // for the next block.
    if (rewindRequest.exchange (false))
        sequencer.rewind (graceUnit.load());
}

// The render's counterpart of returnToStart: it may move the sequencer directly. The stop flag
// makes the following block end whatever still sounds.
void BWWandMIDIReader::rewindAtEnd() noexcept
{
    sequencer.rewind (graceUnit.load());
    isPlaying->setBoolValue (false, true, false);
    stopPending = true;
    seekRequest = -1.0;
    publishPosition();
}

void BWWandMIDIReader::publishPosition() noexcept
{
    // Set silently, because parameterChanged would take a new position for a seek. The rounding
    // touches the parameter only; the sequencer keeps its exact value, so no error builds up from
    // block to block.
    setDouble (position, sequencer.position, true);
    setDouble (positionSeconds, sequencer.seconds, true);
    showTimeText (positionText, positionSeconds->getDoubleValue());
}

//==============================================================================
bool BWWandMIDIReader::fillMidiBuffer (const juce::MidiBuffer*& events, int numSamples, double sampleRate)
{
    // When no MIDI tune is in charge or it is stopped, events is left as the caller set it and the
    // result is true.
    takeOverNewTune();
    takeRequests();

    if (playing == nullptr || ! playing->isMidi())
        return true;

    // Tested before isPlaying, which is already false after a stop. One block gets the empty
    // buffer and false; later blocks pass the played MIDI again.
    if (stopPending.exchange (false))
    {
        events = &noEvents;
        return false;
    }

    // Stopped: played MIDI passes.
    if (! isPlaying->getBoolValue() || numSamples <= 0 || sampleRate <= 0.0)
        return true;

    if (sequencer.allEventsSent())
    {
        rewindAtEnd(); // the next block silences the chanter
        return true;
    }

    // Read once, so the seek and the fill of this block use the same tempo even if it changes
    // meanwhile.
    const auto tempoNow = tempo->getDoubleValue();

    if (const auto seek = seekRequest.exchange (-1.0); seek >= 0.0)
    {
        // From the first event again: the chanter, controllers and programs reach the state of
        // the seek point.
        sequencer.seekMidi (seek);
        sequencer.seconds = sequencer.secondsOf (seek, tempoNow);
    }

    sequencer.fillBlock (numSamples, sampleRate, tempoNow, transposition.load());
    // Points into the playing tune, so the caller must be done with it before a later block can
    // replace that tune.
    events = &playing->blockEvents;
    publishPosition();
    return true;
}

bool BWWandMIDIReader::bwwInCharge (TuneNoteChanges& changes)
{
    takeOverNewTune();
    takeRequests();

    // No tune was ever given, or a MIDI tune speaks through its events.
    if (playing == nullptr || playing->isMidi())
        return false;

    // A stop still claims this block: its one change, note -1 at sample 0, ends the sounding note.
    // From the next block on the result is false and the tune is no longer in charge.
    if (stopPending.exchange (false))
    {
        changes.add (0, -1);
        return true;
    }

    return playing->isPlayable() && isPlaying->getBoolValue();
}

bool BWWandMIDIReader::bwwNotesOfBlock (int numSamples, double sampleRate, TuneNoteChanges& changes)
{
    // Comes before the early return, so the caller gets a list started for this block even when
    // the tune is not in charge.
    changes.startBlock (numSamples, 0.0);

    if (numSamples <= 0 || sampleRate <= 0.0 || ! bwwInCharge (changes))
        return false;

    // A list that already holds the stop's -1 means the tune must not advance in this block.
    // Otherwise it moves by the block's length: 480 samples at 48000 Hz are 0.01 s.
    if (changes.size() == 0)
        advanceBWWNote (numSamples / sampleRate, &changes, sampleRate);

    return true;
}

// The same for a caller that wants one note for the block: noChange when the tune is not in
// charge, -1 for silence, otherwise the note reached at the end. The local list serves only to
// detect a stop.
int BWWandMIDIReader::bwwNoteOfBlock (double seconds)
{
    TuneNoteChanges changes;
    changes.startBlock (1, 0.0);

    if (! bwwInCharge (changes))
        return noChange;

    return changes.size() > 0 ? -1 : advanceBWWNote (seconds);
}

int BWWandMIDIReader::advanceBWWNote (double seconds, TuneNoteChanges* changes, double sampleRate)
{
    takeOverNewTune();
    takeRequests();

    const auto noNote = [changes]
    {
        if (changes != nullptr)
            changes->add (0, -1);
        return -1;
    };

    // The takeover just above may have brought in a tune published after bwwInCharge looked, so
    // its kind is checked again.
    if (playing == nullptr || ! playing->isBww())
        return noNote();

    // The end comes before a seek: rewinding clears the request, and the tune stops at its start.
    if (sequencer.isPastEnd())
    {
        rewindAtEnd();
        return noNote();
    }

    // The three settings are read once, so a change made on the message thread cannot split this
    // block between old and new values.
    const auto unit = graceUnit.load();
    const auto tempoNow = tempo->getDoubleValue();
    const auto moved = transposition.load();
    bool sounding;

    if (const auto seek = seekRequest.exchange (-1.0); seek >= 0.0)
    {
        // The jump takes the block: the note of the seek point sounds from its start.
        sounding = sequencer.seek (seek, unit);
        sequencer.seconds = sequencer.secondsOf (seek, tempoNow);

        if (changes != nullptr)
            changes->add (0, sounding ? sequencer.currentNote (moved) : -1);
    }
    else
    {
        const auto speed = sequencer.beatsPerSecond (tempoNow);
        const auto beats = speed * juce::jmax (0.0, seconds);

        if (changes != nullptr)
        {
            // The second value is the number of samples in one beat, 24000 for 48000 Hz at 2 beats
            // a second, and 0 when the tempo stands still.
            changes->startBlock (juce::roundToInt (seconds * sampleRate), speed > 0.0 ? sampleRate / speed : 0.0);
            // The block opens with the note still sounding from the last one; advance adds the
            // changes that follow it.
            changes->add (0, sequencer.currentNote (moved));
        }

        sounding = sequencer.advance (beats, unit, changes, moved);
        sequencer.position += beats;
    }

    // The last entry ended in this block: the positions stay, the next block rewinds.
    if (! sounding)
        return -1;

    // Elapsed time is added up rather than derived from the position, so a tempo change during
    // playback does not make the shown time jump.
    sequencer.seconds += juce::jmax (0.0, seconds);
    publishPosition();
    return sequencer.currentNote (moved);
}

//==============================================================================
double BWWandMIDIReader::secondsOf (double p) const noexcept
{
    // For a BWW tune at tempo 90 with factor 2, the speed is 3 beats a second, so position 12 is 4
    // s. A speed of zero gives 0 instead of a division by zero.
    const auto speed = tempo->getDoubleValue() / 60.0 * (midi.load() ? 1.0 : timeFactor.load());
    return speed > 0.0 ? p / speed : 0.0;
}

void BWWandMIDIReader::setDouble (ZelvDoubleParameter* parameter, double value, bool silent)
{
    // On the parameter's grid: minimum + step × the whole part of ((value − minimum) / step + 0.5).
    const auto minimum = parameter->getMinimum(), step = parameter->getStep();

    // Rounds to the nearest step: 1.2346 on a grid of 0.001 from 0 gives 1234.6 + 0.5, cut to
    // 1235, so 1.235. Values that are not finite are passed on unrounded.
    if (std::isfinite (value) && step > 0.0)
        value = minimum + step * std::trunc ((value - minimum) / step + 0.5);

    parameter->setDoubleValue (value, silent, false);
}

void BWWandMIDIReader::showTimeText (ZelvStringParameter* text, double seconds)
{
    // The render builds no text: the seconds it writes reach changeListenerCallback.
    if (! ZelvAudioThread::isCurrent())
        text->setValue (formatMinutesSeconds (seconds), true);
}

juce::String BWWandMIDIReader::formatMinutesSeconds (double seconds)
{
    // NaN and infinities show as 0 and negative times are raised to 0; the upper limit keeps the
    // conversion to whole minutes in range.
    const auto s = std::isfinite (seconds) ? juce::jlimit (0.0, 1.0e9, seconds) : 0.0;
    const auto minutes = (juce::int64) (s / 60.0);
    const auto wholeSeconds = (int) std::fmod (s, 60.0);
    // Tenths are cut, not rounded, so they stay one digit and never have to carry into the
    // seconds: 75.96 s reads "1:15.9".
    const auto tenths = (int) std::fmod (10.0 * s, 10.0);

    return juce::String (minutes) + ":" + juce::String (wholeSeconds).paddedLeft ('0', 2) + "." + juce::String (tenths);
}
