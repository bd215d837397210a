#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Translation;
class ZelvBoolParameter;
class ZelvDoubleParameter;
class ZelvStringParameter;

// The engine's audio and MIDI recorder. Each recording goes to one fixed temporary file in the
// temporary folder:
// - audio: the mixed output of every rendered block, a 24-bit stereo WAV written by a background
//   writer thread ("Audio Recorder Thread");
// - MIDI: the incoming events with a time line tied to the metronome, written as a standard MIDI
//   file when the recording stops and then handed to the tune player.
//
// Threads: the toggles, export and service work run on the message thread. The render calls
// writeAudio, recordMidi and advanceTime, and may call startArmedAudioRecording and
// stopAudioRecording; those only switch flags and never allocate, write files or delete the
// writer: the writer is released on the message thread by the recorder's own running timer.
class ZelvRecorder : private juce::Timer
{
public:
    static constexpr const char* audioFileName = "ZV_TMP_AUDIO_RECORD.wav";
    static constexpr const char* midiFileName = "zv_tmp_midi_record.MID";
    static constexpr int ticksPerQuarterNote = 96;
    static constexpr int writerFifoSamples = 32768;
    static constexpr int midiEventCapacity = 1 << 16;  // events of one MIDI recording
    static constexpr int maxRecordedMessageBytes = 16; // longer messages (system exclusive) are not recorded

    struct Parameters
    {
        ZelvBoolParameter* audioIsRecording = nullptr;  // AUDIO_RECORDER_ISRECORDING
        ZelvBoolParameter* audioAutoStop = nullptr;     // AUDIO_RECORDER_AUTO_STOP
        ZelvBoolParameter* midiIsRecording = nullptr;   // PLAYER_ISRECORDING
        ZelvBoolParameter* metronomeOn = nullptr;       // METRONOME_ON
        ZelvDoubleParameter* metronomeTempo = nullptr;  // METRONOME_TEMPO
        ZelvStringParameter* playerLastFile = nullptr;  // PLAYER_LAST_FILE
        ZelvDoubleParameter* playerDetune = nullptr;    // PLAYER_DETUNE
    };

    // What the recorder needs of the tune player; both empty where there is none (plug-in).
    struct TunePlayer
    {
        std::function<bool()> isReady;                        // holds a playable tune
        std::function<void (const juce::File&)> loadFile;     // loads a tune file
    };

    ZelvRecorder (const Parameters& parameters, Translation* translation, const juce::File& tempFolder);
    ~ZelvRecorder() override;

    void setTunePlayer (TunePlayer player) { tunePlayer = std::move (player); }
    // The question asked before a new MIDI recording replaces the one loaded in the player;
    // the answer yes comes back as startMidiRecording.
    void setOverwriteQuestion (std::function<void()> ask) { askOverwrite = std::move (ask); }

    void setSampleRate (double rate) noexcept { sampleRate.store (rate > 0.0 ? rate : 44100.0); }
    void startWriterThread();
    bool isWriterThreadRunning() const { return recorderThread.isThreadRunning(); }

    juce::File getAudioFile() const { return tempFolder.getChildFile (audioFileName); }
    juce::File getMidiFile() const { return tempFolder.getChildFile (midiFileName); }

    // Audio recorder.
    void toggleAudioRecording();                     // message thread
    // From any thread: the toggles run on the message thread (at once when called there).
    void requestAudioToggle();
    void requestMidiToggle();
    void startArmedAudioRecording();                 // any thread
    // Stops a running recording when forced, or when automatic stop is on and nothing sounds.
    void stopAudioRecording (bool force, bool somethingSounds);  // any thread
    bool hasAudioRecording() const;
    bool isAudioRecording() const noexcept { return audioRecording.load(); }
    bool isAudioRecordingArmed() const noexcept { return audioRecordingArmed.load(); }

    // MIDI recorder (message thread).
    void toggleMidiRecording();
    bool askOverwriteMidiRecording();
    void startMidiRecording();
    void stopMidiRecording();
    bool isMidiRecording() const noexcept { return midiRecording.load(); }
    bool isMidiRecordingLoaded() const;
    // Copies the loaded recording to the destination and plays the copy from then on. False (told
    // to the user) when the copy could not be made: the recording stays loaded.
    bool exportMidiRecording (const juce::File& destination);
    void deleteMidiRecording();
    int getNumRecordedEvents() const noexcept { return recordedCount.load(); }
    double getSecondsPerTick() const noexcept { return secondsPerTick; }

    // The metronome's beat counter returned to 0: outside a recording the time line restarts.
    void metronomeBeatRestarted();

    // Render side (audio thread).
    void writeAudio (const juce::AudioBuffer<float>& output, int numSamples);
    void recordMidi (const juce::MidiBuffer& midi);
    void advanceTime (int numSamples);
    double getMidiRecordingTime() const noexcept { return midiRecordingTime.load(); }

    // Releases a writer that the render let go (normally done by the recorder's timer).
    void releaseRetiredWriter();

private:
    struct RecordedEvent
    {
        double tick;
        int size;
        juce::uint8 bytes[maxRecordedMessageBytes];
    };

    void timerCallback() override;
    void setCaption (const juce::String& key);
    void switchOff (ZelvBoolParameter* parameter);
    void detachWriter();   // the render stops feeding the writer
    void releaseWriter();  // message thread: flushes, closes and deletes it
    bool openWriter();
    bool writeMidiFile (const juce::MidiMessageSequence& sequence);
    void report (const juce::File& unwritable) const;  // a file that could not be written

    const Parameters parameters;
    Translation* const translation;
    const juce::File tempFolder;
    TunePlayer tunePlayer;
    std::function<void()> askOverwrite;

    juce::TimeSliceThread recorderThread { "Audio Recorder Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;  // message thread only
    std::atomic<juce::AudioFormatWriter::ThreadedWriter*> activeWriter { nullptr };
    std::atomic<bool> retirePending { false };
    std::atomic<bool> audioTogglePending { false }, midiTogglePending { false };
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();  // the recorder is made there
    juce::SpinLock writerLock;  // the render's hand-over of a block against the writer's release

    std::atomic<bool> audioRecording { false }, audioRecordingArmed { false }, midiRecording { false };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> midiRecordingTime { 0.0 };
    double secondsPerTick = 1.0;
    std::atomic<double> ticksPerSecond { 1.0 };

    // Allocated once and never cleared: the memory of a MIDI recording becomes resident as its
    // events come, not for every instance that records nothing. Filled by the render.
    juce::HeapBlock<RecordedEvent> recordedEvents;
    std::atomic<int> recordedCount { 0 };
    juce::SpinLock midiLock;  // the render's append against start and stop

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvRecorder)
};
