#pragma once

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringParameter.h"
#include "player/BeatDisplay.h"
#include "ui/FileSelectionCallbackHandler.h"
#include "ui/FileSelectionPanel.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <span>

class BWWandMIDIReader;
class ZelvContext;
class ZelvSource;

// The player page of the standalone program, in three groups: the tune player (open a BWW or MIDI
// tune, play and pause, rewind, record a MIDI take and save it, follow and move the position,
// tempo, articulation and transposition, the tune's title, type, length and comment), the
// metronome (on and off, tempo, volume, following the player, measure, the beat lamps) and the
// audio recorder (record, stop with the drones, save the recording as a WAV file, open the folder
// of the last one saved).
//
// The widgets' bindings do almost everything. The page itself opens its file panel, hands the
// chosen tune to the tune reader and a MIDI take to the engine, moves the finished audio recording
// over the file the user names (in one step: a save that fails is told and keeps the user's file
// as it was), and shows or hides the buttons as tunes and recordings come and go:
// - rewind: hidden until a tune has loaded;
// - MIDI save: shown while the tune loaded is the MIDI take just recorded;
// - audio save: shown when a recording stops and left a recording, hidden once it is saved or a
//   new recording starts (which replaces the old one);
// - open folder: shown once a recording has been saved.
//
// Message thread only. The watched parameters change on the audio thread too (the engine ends a
// recording, a tune ends); the page hears of that through their change messages.
class SimplePlayerPanel : public juce::Component,
                          public juce::ChangeListener,
                          public FileSelectionCallbackHandler,
                          public juce::Button::Listener
{
public:
    explicit SimplePlayerPanel (ZelvContext& context);
    ~SimplePlayerPanel() override;

    static constexpr int width = 1024, height = 490;
    // Where the tune display's picture lies on the page.
    static constexpr int displayX = 24, displayY = 72, displayWidth = 624, displayHeight = 152;
    static constexpr juce::uint32 commentColour = 0xff87d0d0;

    // The page's widgets as rows (the beat display and the comment box are made beside them).
    static std::span<const ZelvWidgetRow> widgetRows();

    // What the next file the panel hands over is for.
    enum class FileAction { openTune, saveMidiRecording, saveAudioRecording };
    FileAction getFileAction() const { return fileAction; }

    juce::Component* find (const juce::String& field) const { return widgets.find (field); }
    template <typename Widget>
    Widget& get (const juce::String& field) const { return widgets.get<Widget> (field); }
    BeatDisplay& getBeatDisplay() { return beatDisplay; }
    juce::TextEditor& getCommentBox() { return fileComment; }
    FileSelectionPanel& getFilePanel() { return *filePanel; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void fileSelected (const juce::String& fullPath) override;
    void buttonClicked (juce::Button* button) override;

private:
    void configureWidgets();
    void watchParameters();

    // The file panel, opened for the action.
    void openTune();
    void askMidiRecordingFile();
    void askAudioRecordingFile();
    void showFilePanel (FileAction action, bool openMode, const juce::String& start, const juce::String& wildcard,
                        const juce::String& titleKey, const juce::String& textKey);
    void openRecordingsFolder();

    void saveAudioRecording (const juce::File& target);
    void showComments();
    void showPlayState (bool playing);
    void setButtonVisible (const char* field, bool shouldBeVisible);

    ZelvStringParameter* recorderLastFolder() const;
    static juce::String musicFolder();

    ZelvContext& context;
    ZelvSource* const engine;
    BWWandMIDIReader* const tuneReader;

    ZelvWidgetTable widgets;
    BeatDisplay beatDisplay;
    juce::TextEditor fileComment { "fileComment_blue" };
    juce::Image displayPicture;

    ZelvBroadcasterLink<ZelvDoubleParameter, ZelvParameter> commentVersion { *this };
    ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter> isPlaying { *this };
    ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter> audioIsRecording { *this };
    ZelvBroadcasterLink<ZelvStringParameter, ZelvParameter> lastFile { *this };

    std::unique_ptr<FileSelectionPanel> filePanel;
    FileAction fileAction = FileAction::openTune;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplePlayerPanel)
};
