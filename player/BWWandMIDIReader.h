#pragma once

#include "params/ZelvParameterOwner.h"
#include "player/Tune.h"
#include "player/TuneSequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class ZelvBoolParameter;
class ZelvContext;
class ZelvDoubleParameter;
class ZelvParameter;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The tune player of the standalone program: reads a BWW or MIDI tune file and hands the engine,
// once per audio block, what the tune plays: for a BWW tune the chanter note of the moment, for
// a MIDI tune the events of the block, which then pass the MIDI mapper like played MIDI. Its
// state is published through the PLAYER_* parameters, which the player page shows and edits:
// tempo, articulation (the gracenote unit is 4 / PLAYER_ARTICULATION beats), transposition,
// play switch, position (a change from outside is a seek) and the texts of the tune.
//
// Threads.
// - Message thread: construction, destruction, loadFile, clearTune, rewind, and the texts
//   (PLAYER_POSITION_MIN and PLAYER_DURATION_MIN, built when their seconds change).
// - Audio thread: fillMidiBuffer and bwwNotesOfBlock (or bwwNoteOfBlock, advanceBWWNote), inside
//   the render.
// - parameterChanged on the message thread and at once on the audio thread (ZelvParameterOwner):
//   it only stores atomics and doubles, and texts off the audio thread.
// A load reads the file into a new Tune on the message thread and publishes it; the render takes
// it over at the start of its next block and hands the tune it replaces back, and the message
// thread deletes that one later. The render never waits, locks or allocates, and never reads a
// tune that has been deleted. The play cursor belongs to the render; the message thread asks for
// a rewind or a seek through atomics that the next block carries out.
class BWWandMIDIReader : public ZelvParameterOwner,
                         private juce::ChangeListener
{
public:
    // The pipe note the format calls LA: the engine sounds it as the chanter's low A.
    static constexpr int lowA = 69;
    // What bwwNoteOfBlock gives when the tune leaves the block's note alone.
    static constexpr int noChange = -2;

    explicit BWWandMIDIReader (ZelvContext& context);
    ~BWWandMIDIReader() override;

    //==============================================================================
    // Message thread.

    // Loads a BWW tune, or a MIDI tune for a file named ".mid" in any letter case. A path that is
    // empty or names nothing is ignored. A file that cannot be read as a tune clears the player
    // and says why (through the open editor).
    void loadFile (const juce::File& file);
    // Drops the loaded tune.
    void clearTune();
    // Stops and returns to the start (nothing before a tune has loaded).
    void rewind();

    bool isReady() const noexcept { return ready.load(); }        // a tune is loaded and can play
    bool isMidi() const noexcept { return midi.load(); }          // the loaded tune is a MIDI tune
    bool hasLoadSucceeded() const noexcept { return loadSucceeded; }
    const juce::StringArray& getCommentLines() const noexcept { return commentLines; }

    // m:ss.t, truncated: 65.37 s is "1:05.3", 600 s "10:00.0".
    static juce::String formatMinutesSeconds (double seconds);

    //==============================================================================
    // Audio thread, once per block, in this order.

    // Before the block's MIDI is mapped. While a MIDI tune plays, events is pointed at the tune's
    // events of this block (they stand for the played ones); a pending stop points it at an
    // empty buffer and gives false: the chanter is silenced. Otherwise events is left alone.
    bool fillMidiBuffer (const juce::MidiBuffer*& events, int numSamples, double sampleRate);

    // After the block's MIDI: for a BWW tune, its notes of the block, each on the sample it starts
    // on (the note at the block's start first; -1 for none, and -1 at sample 0 once after a
    // stop); false when the tune has nothing to say (stopped, MIDI, none) and changes is empty.
    bool bwwNotesOfBlock (int numSamples, double sampleRate, TuneNoteChanges& changes);

    // The same for a block of the given seconds: the note sounding at its end (-1 none), or
    // noChange.
    int bwwNoteOfBlock (double seconds);

    // Steps a playing BWW tune by the block's seconds and gives the note sounding at the block's
    // end (-1 for a rest or past the end); a pending seek jumps first. The block after the last
    // entry rewinds. With changes given, the notes of the block go there at their samples.
    int advanceBWWNote (double seconds, TuneNoteChanges* changes = nullptr, double sampleRate = 0.0);

    // ZelvParameterOwner
    void parameterChanged (ZelvParameter* parameter) override;
    bool reactsOnAudioThread() const override { return true; }  // a learned switch or seek acts in its block

private:
    void bindParameters();
    void releaseParameters();

    // Loading (message thread).
    bool loadBWWFile (const juce::File& file, const juce::MemoryBlock& bytes);
    bool loadMidiFile (const juce::File& file, const juce::MemoryBlock& bytes);
    void publishLength (double length, double positionStep);
    void publish (std::unique_ptr<Tune> tune);
    void deleteRetiredTune();
    void setControlsEnabled (bool loaded);
    void showLoadError (const juce::String& title, const juce::String& text);

    // The tune and the requests of the message thread, taken over by the render.
    void takeOverNewTune() noexcept;
    void takeRequests() noexcept;
    void rewindAtEnd() noexcept;
    void publishPosition() noexcept;

    // True when a BWW tune decides the block's notes; a pending stop gives -1 at once.
    bool bwwInCharge (TuneNoteChanges& changes);

    void returnToStart();
    double secondsOf (double position) const noexcept;
    void setDouble (ZelvDoubleParameter* parameter, double value, bool silent);
    void showTimeText (ZelvStringParameter* text, double seconds);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    ZelvContext& context;

    ZelvDoubleParameter *detune = nullptr, *articulation = nullptr, *tempo = nullptr, *duration = nullptr,
                        *position = nullptr, *positionSeconds = nullptr, *commentVersion = nullptr;
    ZelvStringParameter *lastFile = nullptr, *durationText = nullptr, *positionText = nullptr,
                        *lastFileName = nullptr, *title = nullptr, *type = nullptr;
    ZelvBoolParameter *isPlaying = nullptr, *rewindSwitch = nullptr;
    ZelvStringEnumParameter* fileList = nullptr;

    // What the loaded tune is (message thread writes, any thread reads).
    std::atomic<bool> ready { false }, midi { false };
    std::atomic<double> tuneLength { 0.0 }, timeFactor { 1.0 };
    bool loadSucceeded = false;
    juce::StringArray commentLines;

    // What the render plays with.
    std::atomic<int> transposition { 0 };
    std::atomic<double> graceUnit { 4.0 / 90.0 };
    std::atomic<double> seekRequest { -1.0 };
    std::atomic<bool> stopPending { false }, rewindRequest { false };

    // The hand-over of tunes: incoming is published by the message thread and taken by the
    // render, which puts the tune it replaces into retired for the message thread to delete.
    std::atomic<Tune*> incoming { nullptr }, retired { nullptr };
    Tune* playing = nullptr;   // the render's own
    TuneSequencer sequencer;   // the render's own
    juce::MidiBuffer noEvents; // what a stop leaves of a block (never added to)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BWWandMIDIReader)
};
