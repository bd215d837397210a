/*
 * Records the rendered sound to a WAV file and incoming MIDI to a MIDI file. For audio, openWriter
 * creates a threaded writer and publishes it in activeWriter; writeAudio hands it blocks, and
 * recorderThread does the disk work. Stopping detaches the writer first and destroys it
 * afterwards, from the timer if the stop came through stopAudioRecording. MIDI events go into a
 * fixed array under midiLock and become a file in stopMidiRecording, which hands it to the player.
 * The flags audioRecording, audioRecordingArmed and midiRecording carry the state between the
 * threads.
 */
#include "engine/ZelvRecorder.h"

#include "params/Translation.h"
#include "platform/ZelvAtomicFile.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvNotices.h"

namespace
{
// The record switch's caption tells the recorder's state. Kept as strings made once, so the
// render can set them without allocating.
const juce::String& stoppedCaption()
{
    static const juce::String key ("_recorder_isrecording");
    return key;
}

const juce::String& armedCaption()
{
    static const juce::String key ("_recorder_ready");
    return key;
}

const juce::String& recordingCaption()
{
    static const juce::String key ("_recorder_recording");
    return key;
}

// At 6 bytes per frame (two channels of 24 bits), a file below this size holds at most 166 frames.
constexpr juce::int64 minimumAudioFileBytes = 1000;
constexpr int writerTimerMilliseconds = 20;
constexpr int maxTempoMicroseconds = 0xffffff; // three bytes in the tempo event
}

ZelvRecorder::ZelvRecorder (const Parameters& p, Translation* t, const juce::File& folder)
    : parameters (p), translation (t), tempFolder (folder)
{
    jassert (parameters.audioIsRecording != nullptr && parameters.audioAutoStop != nullptr
             && parameters.midiIsRecording != nullptr && parameters.metronomeOn != nullptr
             && parameters.metronomeTempo != nullptr && parameters.playerLastFile != nullptr
             && parameters.playerDetune != nullptr);

    // Makes the three static strings now; otherwise each would be built, with its allocation, at
    // its first use, which can be in the render.
    stoppedCaption(), armedCaption(), recordingCaption();
    // The memory is not cleared (false): only the first recordedCount entries hold events.
    recordedEvents.allocate ((size_t) midiEventCapacity, false);
    startTimer (writerTimerMilliseconds);
}

ZelvRecorder::~ZelvRecorder()
{
    stopTimer();

    // The writer is flushed and closed while its thread still exists, so the file is complete.
    audioRecording = false;
    audioRecordingArmed = false;
    releaseWriter();
    recorderThread.stopThread (1000);
    deleteMidiRecording();
}

void ZelvRecorder::startWriterThread()
{
    if (! recorderThread.isThreadRunning())
        recorderThread.startThread();
}

void ZelvRecorder::timerCallback()
{
    releaseRetiredWriter();

    // exchange clears the request before it is carried out, so one that arrives during the toggle
    // is kept for the next tick.
    if (audioTogglePending.exchange (false))
        toggleAudioRecording();

    if (midiTogglePending.exchange (false))
        toggleMidiRecording();
}

// Off the message thread the request waits for the next timer tick. It flips the flag instead of
// setting it, so two requests within one tick cancel out, as two presses of the switch would.
void ZelvRecorder::requestAudioToggle()
{
    if (juce::Thread::getCurrentThreadId() == messageThread)
        toggleAudioRecording();
    else
        audioTogglePending = ! audioTogglePending.load();
}

void ZelvRecorder::requestMidiToggle()
{
    if (juce::Thread::getCurrentThreadId() == messageThread)
        toggleMidiRecording();
    else
        midiTogglePending = ! midiTogglePending.load();
}

//==============================================================================
void ZelvRecorder::setCaption (const juce::String& key)
{
    parameters.audioIsRecording->setLabelKey (key);
}

void ZelvRecorder::switchOff (ZelvBoolParameter* parameter)
{
    if (parameter->getBoolValue())
        parameter->setBoolValue (false, true, false);
}

// writeAudio uses the pointer only while it holds the same lock, so after this no write is under
// way and later blocks find null. The writer itself lives on in threadedWriter, because destroying
// it flushes and closes the file.
void ZelvRecorder::detachWriter()
{
    const juce::SpinLock::ScopedLockType lock (writerLock);

    if (activeWriter.exchange (nullptr) != nullptr)
        retirePending = true;
}

void ZelvRecorder::releaseWriter()
{
    detachWriter();
    retirePending = false;
    threadedWriter.reset(); // writes what is buffered and closes the file
}

void ZelvRecorder::releaseRetiredWriter()
{
    // A writer put into use since the flag was set is left alone.
    if (retirePending.exchange (false) && activeWriter.load() == nullptr)
        threadedWriter.reset();
}

bool ZelvRecorder::openWriter()
{
    releaseWriter();

    const auto file = getAudioFile();
    // FileOutputStream appends to a file that exists, so the old recording has to go first.
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    // A failed createWriterFor leaves the stream with its caller, so stream keeps ownership until
    // the writer is known to exist.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate.load(), juce::AudioChannelSet::stereo(), 24, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    startWriterThread();
    threadedWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), recorderThread,
                                                                               writerFifoSamples);
    // Published last: from here on the render can write to it.
    activeWriter = threadedWriter.get();
    return true;
}

void ZelvRecorder::toggleAudioRecording()
{
    if (audioRecording.load() || audioRecordingArmed.load())
    {
        audioRecording = false;
        audioRecordingArmed = false;
        switchOff (parameters.audioIsRecording);
        setCaption (stoppedCaption());
        releaseWriter();

        const auto file = getAudioFile();

        if (file.existsAsFile() && file.getSize() < minimumAudioFileBytes)
            file.deleteFile();

        return;
    }

    if (! openWriter())
    {
        // Nothing would be written: the switch stays off and the user learns why.
        getAudioFile().deleteFile();
        switchOff (parameters.audioIsRecording);
        setCaption (stoppedCaption());
        report (getAudioFile());
        return;
    }

    // The writer is open in both cases; when armed, startArmedAudioRecording only has to flip the
    // flags and the caption, without opening a file in the render.
    if (parameters.audioAutoStop->getBoolValue())
    {
        audioRecordingArmed = true;
        audioRecording = false;
        setCaption (armedCaption());
    }
    else
    {
        audioRecordingArmed = false;
        audioRecording = true;
        setCaption (recordingCaption());
    }
}

void ZelvRecorder::startArmedAudioRecording()
{
    if (! audioRecording.load() && parameters.audioAutoStop->getBoolValue() && audioRecordingArmed.load())
    {
        audioRecording = true;
        audioRecordingArmed = false;
        setCaption (recordingCaption());
    }
}

void ZelvRecorder::stopAudioRecording (bool force, bool somethingSounds)
{
    if (! audioRecording.load())
        return;

    if (! force && (! parameters.audioAutoStop->getBoolValue() || somethingSounds))
        return;

    audioRecording = false;
    switchOff (parameters.audioIsRecording);
    setCaption (stoppedCaption());
    detachWriter(); // released on the message thread; the file stays for the user to save
}

bool ZelvRecorder::hasAudioRecording() const
{
    const auto file = getAudioFile();
    return file.existsAsFile() && file.getSize() > minimumAudioFileBytes;
}

void ZelvRecorder::writeAudio (const juce::AudioBuffer<float>& output, int numSamples)
{
    if (! audioRecording.load() || numSamples <= 0 || output.getNumChannels() == 0)
        return;

    // The render must not wait: a block that finds the lock taken is left out of the recording.
    const juce::SpinLock::ScopedTryLockType lock (writerLock);

    if (! lock.isLocked())
        return;

    if (auto* writer = activeWriter.load())
    {
        // A mono buffer goes to both sides: with one channel, jmin (1, 0) gives 0 again.
        const float* channels[2] = { output.getReadPointer (0),
                                     output.getReadPointer (juce::jmin (1, output.getNumChannels() - 1)) };
        writer->write (channels, numSamples);
    }
}

//==============================================================================
bool ZelvRecorder::isMidiRecordingLoaded() const
{
    if (! tunePlayer.isReady)
        return false;

    const auto lastFile = parameters.playerLastFile->getText();

    if (! juce::File::isAbsolutePath (lastFile))
        return false;

    return juce::File (lastFile) == getMidiFile() && tunePlayer.isReady();
}

void ZelvRecorder::toggleMidiRecording()
{
    if (midiRecording.load())
    {
        stopMidiRecording();
        return;
    }

    askOverwriteMidiRecording();
}

// Returns true when recording has started at once. With a take still loaded in the player, the
// question is passed on through askOverwrite and the switch goes off again.
bool ZelvRecorder::askOverwriteMidiRecording()
{
    if (! isMidiRecordingLoaded())
    {
        startMidiRecording();
        return true;
    }

    if (askOverwrite)
        askOverwrite();

    switchOff (parameters.midiIsRecording);
    return false;
}

void ZelvRecorder::startMidiRecording()
{
    const auto tempo = juce::jmax (1.0, parameters.metronomeTempo->getDoubleValue());

    {
        const juce::SpinLock::ScopedLockType lock (midiLock);
        recordedCount = 0;
        // At 120 beats per minute a quarter lasts 0.5 s, divided here into ticksPerQuarterNote
        // ticks. The value stays fixed for the whole recording, so later tempo changes do not
        // shift the ticks.
        secondsPerTick = 60.0 / tempo / ticksPerQuarterNote;
        ticksPerSecond = 1.0 / secondsPerTick;
        midiRecordingTime = 0.0;
        midiRecording = true;
    }

    parameters.metronomeOn->setBoolValue (true, false, false);

    if (! parameters.midiIsRecording->getBoolValue())
        parameters.midiIsRecording->setBoolValue (true, true, false);
}

void ZelvRecorder::stopMidiRecording()
{
    if (! midiRecording.load())
        return;

    int count = 0;

    {
        // Waits for a recordMidi in progress; later calls see midiRecording off, so the events can
        // be read below without the lock.
        const juce::SpinLock::ScopedLockType lock (midiLock);
        midiRecording = false;
        count = recordedCount.load();
    }

    parameters.metronomeOn->setBoolValue (false, false, false);

    // The tempo of the start, as a tempo event must hold it (three bytes).
    const auto quarterMicroseconds = juce::jlimit (1, maxTempoMicroseconds,
                                                   (int) std::floor (secondsPerTick * ticksPerQuarterNote * 1.0e6));

    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (quarterMicroseconds), 0.0);

    for (int i = 0; i < count; ++i)
    {
        const auto& event = recordedEvents[(size_t) i];
        sequence.addEvent (juce::MidiMessage (event.bytes, event.size, event.tick), 0.0);
    }

    // The two events for metre and tempo count too, so at least three recorded messages are needed
    // for a file.
    if (sequence.getNumEvents() > 4)
    {
        if (writeMidiFile (sequence))
        {
            if (tunePlayer.loadFile)
                tunePlayer.loadFile (getMidiFile());

            parameters.playerDetune->setSnappedValue (0.0, false, false);
        }
        else
        {
            report (getMidiFile());
        }
    }

    switchOff (parameters.midiIsRecording);
}

bool ZelvRecorder::writeMidiFile (const juce::MidiMessageSequence& sequence)
{
    juce::MidiFile midiFile;
    // Must be the resolution that startMidiRecording counted with, or the ticks would play at
    // another speed.
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (sequence);

    // The new file replaces the old one only once it is complete.
    return ZelvAtomicFile::write (getMidiFile(), [&midiFile] (juce::OutputStream& out)
    {
        return midiFile.writeTo (out, 1);
    });
}

bool ZelvRecorder::exportMidiRecording (const juce::File& destination)
{
    if (! isMidiRecordingLoaded())
        return false;

    const juce::File source (parameters.playerLastFile->getText());

    if (source != destination)
    {
        juce::MemoryBlock data;

        // A copy that fails keeps the recording in the player, so that it can be saved elsewhere.
        if (! source.loadFileAsData (data) || ! ZelvAtomicFile::writeBytes (destination, data.getData(), data.getSize()))
        {
            report (destination);
            return false;
        }
    }

    if (tunePlayer.loadFile)
        tunePlayer.loadFile (destination);

    return true;
}

void ZelvRecorder::deleteMidiRecording()
{
    const auto file = getMidiFile();

    if (file.existsAsFile())
        file.deleteFile();
}

void ZelvRecorder::metronomeBeatRestarted()
{
    // During a recording the clock runs on, so that ticks do not jump back.
    if (! midiRecording.load())
        midiRecordingTime = 0.0;
}

void ZelvRecorder::recordMidi (const juce::MidiBuffer& midi)
{
    if (! midiRecording.load() || midi.isEmpty())
        return;

    const juce::SpinLock::ScopedTryLockType lock (midiLock);

    // midiRecording is asked again, because a stop may have come between the first test and the
    // lock.
    if (! lock.isLocked() || ! midiRecording.load())
        return;

    const auto rate = sampleRate.load();
    const auto start = midiRecordingTime.load();
    const auto perSecond = ticksPerSecond.load();
    auto count = recordedCount.load();

    for (const auto metadata : midi)
    {
        // When the array is full, the rest is dropped and the earlier events stay.
        if (count >= midiEventCapacity)
            break;

        // Each slot has a fixed size, so a longer message, such as a long SysEx, is skipped whole.
        if (metadata.numBytes <= 0 || metadata.numBytes > maxRecordedMessageBytes)
            continue;

        auto& event = recordedEvents[(size_t) count++];
        // Seconds since the start, then ticks: sample 480 at 48000 Hz with start 2.0 gives 2.01 s,
        // which at 120 beats per minute is 4.02 quarters. advanceTime must therefore run after
        // this call for the same block.
        event.tick = (metadata.samplePosition / rate + start) * perSecond;
        event.size = metadata.numBytes;
        std::memcpy (event.bytes, metadata.data, (size_t) metadata.numBytes);
    }

    recordedCount = count;
}

void ZelvRecorder::advanceTime (int numSamples)
{
    // (A value only, written by the render alone between the message thread's restarts.)
    midiRecordingTime.store (midiRecordingTime.load (std::memory_order_relaxed) + numSamples / sampleRate.load(),
                             std::memory_order_relaxed);
}

void ZelvRecorder::report (const juce::File& unwritable) const
{
    const juce::String titleKey ("_error");
    const auto title = translation != nullptr ? translation->translate (titleKey) : titleKey;
    ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, title, unwritable.getFullPathName());
}
