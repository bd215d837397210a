/*
 * Lays out the player page and ties its buttons to the tune reader, the recorder and the file
 * panel. A table describes most of the widgets, and the code finds them again by the key that
 * starts each row. Clicks that need a file store the intended action, show the file panel and
 * finish in fileSelected, which loads or saves. Play and record act through their parameters
 * instead, and change messages bring the result back as pictures, button visibility and comment
 * text. Engine and tune reader may be null, and their actions then do nothing.
 */
#include "player/SimplePlayerPanel.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvRecorder.h"
#include "engine/ZelvSource.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "platform/ZelvAtomicFile.h"
#include "platform/ZelvFolders.h"
#include "platform/ZelvLauncher.h"
#include "player/BWWandMIDIReader.h"
#include "player/TuneFiles.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvImageButton.h"

namespace
{
using Row = ZelvWidgetRow;
using J = juce::Justification;
using namespace ZelvIds;

constexpr juce::uint32 recordOverlay = 0x33ff0000;  // translucent red over a pressed record button
constexpr juce::uint32 powerHoverOverlay = 0x45808080;
constexpr juce::uint32 recorderOnColour = 0xffffa100;

// Labels and headings: a font height, a style and how the text stands.
Row::Look text (float height, J justification, int style = 0, bool global = false)
{
    return { .fontHeight = height, .fontStyle = style, .justification = justification, .global = global };
}

Row::Look symbol (const char* plain, const char* framed, juce::uint32 downOverlay = 0)
{
    return { .listened = true, .normalPicture = plain, .overPicture = plain, .downPicture = framed,
             .downOverlay = downOverlay };
}

// For rows whose parameter is kept with the global settings, such as METRONOME_MEASURE, which the
// beat display takes from there too.
Row::Look globalSetting() { return { .global = true }; }

// The first string of a row is its key. buttonClicked, configureWidgets, setButtonVisible and
// showPlayState look widgets up by it, so a renamed key must change there as well; the second
// string may repeat. A button row without a parameter id, such as openButton, needs a branch in
// buttonClicked, while midiPlayButton works through PLAYER_ISPLAYING. Bounds are x, y, width and
// height: the player group ends at 8 + 656 = 664, 8 pixels before the metronome group at 672.
const ZelvWidgetRow playerPage[] {
    { "playerGroup", "new group", Row::zelvGroup, "", "", { 8, 8, 656, 344 } },
    { "position", "new Zelv slider", Row::linearSlider, "", PLAYER_POSITION, { 24, 224, 624, 34 } },
    { "recorderGroup", "new group", Row::zelvGroup, "", "", { 8, 360, 656, 128 } },
    { "articulationLabel", "zelvLabel2_Title", Row::label, "_player_articulation", PLAYER_ARTICULATION,
      { 428, 264, 94, 24 }, text (20, J::centred, 0, true) },
    { "articulation", "articulationSlider_B", Row::rotarySlider, "", PLAYER_ARTICULATION, { 452, 288, 50, 50 }, globalSetting() },
    { "detuneLabel", "zelvLabel3_Title", Row::label, "_player_detune", PLAYER_DETUNE, { 536, 264, 120, 24 },
      text (20, J::centred, 0, true) },
    { "detune", "detuneSlider", Row::stepperSlider, "", PLAYER_DETUNE, { 552, 293, 88, 40 }, globalSetting() },
    { "title", "zelvLabel4_blue", Row::valueLabel, "_player_title", PLAYER_TITLE, { 40, 80, 592, 32 },
      text (30, J::centredLeft, 1) },
    { "audioRecordStatus", "recordingStatusButton", Row::textButton, "RECORD", AUDIO_RECORDER_ISRECORDING,
      { 86, 416, 147, 64 }, { .colour = recorderOnColour } },
    { "audioAutoStop", "autoONOFFAudioRecordingButton", Row::textButton, "AUTO ON/OFF", AUDIO_RECORDER_AUTO_STOP,
      { 234, 416, 147, 64 }, { .colour = recorderOnColour, .listened = true } },
    { "duration", "zelvLabel7_blue", Row::valueLabel, "_player_duration_min", PLAYER_DURATION_MIN, { 552, 176, 80, 24 },
      text (20, J::centredLeft) },
    { "positionText", "zelvLabel8_blue", Row::valueLabel, "_player_position_min", PLAYER_POSITION_MIN,
      { 440, 176, 80, 24 }, text (20, J::centredLeft) },
    { "positionSeparator", "zelvLabel9_blue", Row::label, "/", "", { 520, 176, 24, 24 }, text (20, J::centred) },
    { "metronomeGroup", "new group", Row::zelvGroup, "", "", { 672, 8, 328, 344 } },
    { "metronomeTempo", "zelvSlider5_B", Row::rotarySlider, "", METRONOME_TEMPO, { 719, 204, 50, 50 }, globalSetting() },
    { "tempoLabel", "zelvLabel10_Title", Row::label, "_player_tempo", PLAYER_TEMPO, { 696, 176, 96, 32 },
      text (20, J::centred, 0, true) },
    { "tempoValue", "zelvLabel11_lcd_blue", Row::valueLabel, "_metronome_tempo", METRONOME_TEMPO, { 752, 112, 168, 56 },
      text (40, J::centred, 1, true) },
    { "metronomeOn", "new button", Row::imageButton, "", METRONOME_ON, { 784, 176, 104, 104 },
      { .listened = true, .global = true, .normalPicture = "power", .overPicture = "power", .downPicture = "power_on" } },
    { "volumeLabel", "zelvLabel15_Title", Row::label, "_metronome_volume", METRONOME_VOLUME, { 880, 176, 96, 32 },
      text (20, J::centred, 0, true) },
    { "metronomeVolume", "zelvSlider6_B", Row::rotarySlider, "", METRONOME_VOLUME, { 903, 204, 50, 50 }, globalSetting() },
    { "metronomeSync", "new zelv combo box", Row::comboBox, "", METRONOME_SYNC, { 880, 296, 96, 32 }, globalSetting() },
    { "syncLabel", "zelvLabel12_Title", Row::label, "_metronome_sync", METRONOME_SYNC, { 880, 261, 96, 32 },
      text (20, J::centred, 0, true) },
    { "measureLabel", "zelvLabel13_Title", Row::label, "_metronome_measure", METRONOME_MEASURE, { 696, 261, 96, 32 },
      text (20, J::centred, 0, true) },
    { "metronomeMeasure", "new zelv combo box", Row::comboBox, "", METRONOME_MEASURE, { 696, 296, 96, 32 }, globalSetting() },
    { "detuneName", "zelvLabel5_blue", Row::label, "_player_detune", PLAYER_DETUNE, { 440, 142, 96, 24 },
      text (20, J::centredLeft, 0, true) },
    { "detuneValue", "zelvLabel14_blue", Row::valueLabel, "_player_detune", PLAYER_DETUNE, { 544, 142, 89, 24 },
      text (20, J::centredRight, 0, true) },
    { "tuneType", "zelvLabel17_Framed_blue", Row::valueLabel, "_player_type", PLAYER_TYPE, { 584, 112, 46, 24 },
      text (20, J::centred) },
    { "openButton", "openButton", Row::imageButton, "", "", { 24, 280, 64, 48 }, symbol ("symbol_folder", "symbol_folder_framed") },
    { "midiRewindButton", "midiRewindButton", Row::imageButton, "", "", { 213, 280, 64, 48 },
      symbol ("symbol_reload", "symbol_reload_framed") },
    { "midiPlayButton", "midiPlayButton", Row::imageButton, "", PLAYER_ISPLAYING, { 150, 280, 64, 48 },
      symbol ("symbol_play", "symbol_play_framed") },
    { "midiRecordButton", "midiRecordButton", Row::imageButton, "", PLAYER_ISRECORDING, { 87, 280, 64, 48 },
      symbol ("symbol_record", "symbol_record_framed", recordOverlay) },
    { "midiSaveButton", "midiSaveButton", Row::imageButton, "", "", { 276, 280, 64, 48 },
      symbol ("symbol_disk", "symbol_disk_framed") },
    { "audioRecordButton", "audioRecordButton", Row::imageButton, "", AUDIO_RECORDER_ISRECORDING, { 24, 424, 56, 48 },
      symbol ("symbol_record", "symbol_record_framed", recordOverlay) },
    { "recorderTitle", "audioRecorderTitle", Row::label, "_recorder", "", { 17, 376, 640, 36 }, text (36, J::centred, 1) },
    { "playerTitle", "audioRecorderTitle", Row::label, "_player", "", { 24, 24, 624, 36 }, text (36, J::centred, 1) },
    { "metronomeTitle", "audioRecorderTitle", Row::label, "_metronome_title", "", { 688, 24, 296, 36 },
      text (36, J::centred, 1) },
    { "audioSaveButton", "audioSaveButton", Row::imageButton, "", "", { 381, 424, 64, 48 },
      symbol ("symbol_disk", "symbol_disk_framed") },
    { "openAudioButton", "openAudioButton", Row::imageButton, "", "", { 444, 424, 64, 48 },
      symbol ("symbol_folder", "symbol_folder_framed") },
};

// These two components are not in the table, but use the same coordinates. The lamps start at 64,
// just below the metronome title, which ends at 24 + 36 = 60.
const juce::Rectangle<int> beatDisplayBounds { 688, 64, 296, 40 };
const juce::Rectangle<int> commentBounds { 40, 120, 392, 80 };

// Puts one picture on all three button states, so hovering or pressing no longer changes it. The
// leading false keeps the bounds given by the table; the two true values scale the picture to them
// and keep its proportions.
void setPicture (ZelvImageButton& button, const juce::String& name)
{
    const auto picture = ZelvArt::get (name).getImage();
    button.setImages (false, true, true, picture, 1.0f, juce::Colours::transparentBlack, picture, 1.0f,
                      juce::Colours::transparentBlack, picture, 1.0f, juce::Colours::transparentBlack);
}
}

std::span<const ZelvWidgetRow> SimplePlayerPanel::widgetRows()
{
    return playerPage;
}

// tuneReader is computed from engine, so the class must declare engine first: members are
// initialised in the order of their declaration, not in the order written here.
SimplePlayerPanel::SimplePlayerPanel (ZelvContext& instance)
    : context (instance),
      engine (instance.getSource()),
      tuneReader (engine != nullptr ? engine->getTuneReader() : nullptr),
      widgets (instance)
{
    // The widgets must exist before configureWidgets, which fetches them by key.
    widgets.build (playerPage, *this, this);
    addAndMakeVisible (beatDisplay);
    beatDisplay.setName ("beatDisplayComponent");
    beatDisplay.setBounds (beatDisplayBounds);
    addAndMakeVisible (fileComment);
    fileComment.setBounds (commentBounds);

    configureWidgets();
    beatDisplay.bindParameters (context);
    displayPicture = ZelvArt::get ("player_display").getImage();

    // Hidden until there is something to rewind, save or open; changeListenerCallback and
    // saveAudioRecording show them.
    for (auto* field : { "midiRewindButton", "audioSaveButton", "openAudioButton", "midiSaveButton" })
        setButtonVisible (field, false);

    watchParameters();

    // Added after the other children and hidden, so that it lies over them once it is shown.
    filePanel = std::make_unique<FileSelectionPanel> (context);
    addChildComponent (*filePanel);
    filePanel->setTopLeftPosition (0, 0);

    setSize (width, height);
}

// The parameter links go first, so that no change is handled while the panel is being taken apart.
// The file panel is handed this object as the receiver of its answer, so it must not outlive it.
SimplePlayerPanel::~SimplePlayerPanel()
{
    commentVersion.reset();
    isPlaying.reset();
    audioIsRecording.reset();
    lastFile.reset();
    filePanel.reset();
}

void SimplePlayerPanel::configureWidgets()
{
    for (auto* field : { "metronomeSync", "metronomeMeasure" })
    {
        auto& box = get<ZelvComboBox> (field);
        box.setEditableText (false);
        box.setJustificationType (juce::Justification::centredLeft);
        box.setTextWhenNoChoicesAvailable ("(no choices)");
    }

    // The power symbol lights up under the mouse.
    const auto power = ZelvArt::get ("power").getImage();
    // Unlike setPicture, this gives each state its own look: plain, plain under a grey overlay for
    // the mouse, and the lit picture while pressed or switched on.
    get<ZelvImageButton> ("metronomeOn")
        .setImages (false, true, true, power, 1.0f, juce::Colours::transparentBlack, power, 1.0f,
                    juce::Colour (powerHoverOverlay), ZelvArt::get ("power_on").getImage(), 1.0f,
                    juce::Colours::transparentBlack);

    fileComment.setMultiLine (true, true);
    fileComment.setReadOnly (true);
    fileComment.setScrollbarsShown (true);
    fileComment.setCaretVisible (false);
    fileComment.setPopupMenuEnabled (true);
    fileComment.setReturnKeyStartsNewLine (false);
    // Text colour and font apply to text inserted afterwards, so they are set before showComments
    // fills the box. The transparent background lets what the panel paints behind it show through.
    fileComment.setColour (juce::TextEditor::textColourId, juce::Colour (commentColour));
    fileComment.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    fileComment.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    fileComment.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    fileComment.setFont (juce::Font (20.0f));
}

// The parameters come from two places: play, recording and comment version from the context's
// registry, the last file from the global settings. Either place may be missing, and its links are
// then not attached.
void SimplePlayerPanel::watchParameters()
{
    if (auto* presets = context.getParameterRegistry())
    {
        commentVersion.attach (presets->getDoubleParameter (PLAYER_COMMENT_VERSION));
        isPlaying.attach (presets->getBoolParameter (PLAYER_ISPLAYING));
        audioIsRecording.attach (presets->getBoolParameter (AUDIO_RECORDER_ISRECORDING));
    }

    if (context.globalSettings != nullptr)
        lastFile.attach (context.globalSettings->getStringParameter (PLAYER_LAST_FILE));
}

// Null without global settings. The callers then start in the music folder, open nothing, or skip
// storing the folder.
ZelvStringParameter* SimplePlayerPanel::recorderLastFolder() const
{
    return context.globalSettings != nullptr ? context.globalSettings->getStringParameter (AUDIO_RECORDER_LAST_FOLDER)
                                             : nullptr;
}

juce::String SimplePlayerPanel::musicFolder()
{
    return ZelvFolders::music().getFullPathName();
}

//==============================================================================
void SimplePlayerPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    // The whole picture is scaled into the display area; without a valid picture the black fill is
    // all that shows.
    if (displayPicture.isValid())
        g.drawImage (displayPicture, displayX, displayY, displayWidth, displayHeight, 0, 0, displayPicture.getWidth(),
                     displayPicture.getHeight());
}

// A key that finds no widget is ignored.
void SimplePlayerPanel::setButtonVisible (const char* field, bool shouldBeVisible)
{
    if (auto* button = widgets.find (field))
        button->setVisible (shouldBeVisible);
}

void SimplePlayerPanel::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);

    if (field == "openButton")
        openTune();
    else if (field == "midiRewindButton" && tuneReader != nullptr)
        tuneReader->rewind();
    else if (field == "midiSaveButton")
        askMidiRecordingFile();
    else if (field == "audioSaveButton")
        askAudioRecordingFile();
    else if (field == "openAudioButton")
        openRecordingsFolder();
    // The switches (play, the two record buttons, the metronome, stop with the drones) work
    // through their parameters.
}

// fileSelected receives only a path, so the action is stored before the panel is shown and holds
// until the next call. openMode is true for opening a tune and false for both save dialogs.
void SimplePlayerPanel::showFilePanel (FileAction action, bool openMode, const juce::String& start,
                                       const juce::String& wildcard, const juce::String& titleKey,
                                       const juce::String& textKey)
{
    fileAction = action;
    filePanel->show (openMode, start, wildcard, titleKey, textKey, this);
}

void SimplePlayerPanel::openTune()
{
    const auto last = lastFile ? lastFile->getText() : juce::String();
    // Starts at the last file when one is stored. The reader's loadFile tells the two formats
    // apart by the file's name, so one dialog serves both.
    showFilePanel (FileAction::openTune, true, last.isNotEmpty() ? last : musicFolder(), "*.mid;*.bww",
                   "_mid_and_bww_file_selection", "_please_select_the_file_to_play");
}

void SimplePlayerPanel::askMidiRecordingFile()
{
    showFilePanel (FileAction::saveMidiRecording, false, musicFolder(), "*.MID", "_mid_file_selection",
                   "_please_enter_the_mid_file_you_want_to_record");
}

// Starts in the folder that saveAudioRecording stored after the last successful save, or in the
// music folder when there is none.
void SimplePlayerPanel::askAudioRecordingFile()
{
    auto* folder = recorderLastFolder();
    const auto last = folder != nullptr ? folder->getText() : juce::String();
    showFilePanel (FileAction::saveAudioRecording, false, last.isNotEmpty() ? last : musicFolder(), "*.WAV",
                   "_wav_file_selection", "_please_enter_the_wav_file_you_want_to_record");
}

void SimplePlayerPanel::openRecordingsFolder()
{
    // A missing setting leaves the path empty; an empty path is not absolute, so nothing is
    // opened.
    auto* folder = recorderLastFolder();
    const auto path = folder != nullptr ? folder->getText() : juce::String();

    // The launcher opens only folders and files that exist.
    if (juce::File::isAbsolutePath (path))
        ZelvLauncher::openFile (juce::File (path));
}

//==============================================================================
void SimplePlayerPanel::fileSelected (const juce::String& fullPath)
{
    // juce::File expects an absolute path, so an empty or relative answer is dropped before a File
    // is made from it.
    if (! juce::File::isAbsolutePath (fullPath))
        return;

    // OK with no file named gives the folder shown: no tune to open, no file to save to.
    if (juce::File (fullPath).isDirectory())
    {
        // Just the save actions report this, since the user may expect the take to be stored; when
        // opening a tune the answer is ignored.
        if (fileAction != FileAction::openTune)
            context.showMessage ("_error", "_recording_not_saved");
        return;
    }

    switch (fileAction)
    {
        case FileAction::openTune:
            if (tuneReader != nullptr)
                tuneReader->loadFile (juce::File (fullPath));
            break;

        case FileAction::saveMidiRecording:
            // A copy that fails is told by the engine, and the take stays loaded with its save button.
            if (engine != nullptr)
                engine->exportMidiRecording (TuneFiles::midiFileFor (fullPath));
            break;

        case FileAction::saveAudioRecording:
            saveAudioRecording (TuneFiles::audioFileFor (fullPath));
            break;
    }
}

// Stores the finished take under the chosen name and switches the buttons from saving to opening
// the folder. When the recorder is busy, holds no take or the move fails, a message appears and
// the buttons stay as they are, which leaves the save button for another try.
void SimplePlayerPanel::saveAudioRecording (const juce::File& target)
{
    if (engine == nullptr)
        return;

    auto& recorder = engine->getRecorder();
    // A recording the render stopped is closed by the recorder's timer: closed now, it is whole.
    recorder.releaseRetiredWriter();

    // The order matters: && stops at the first false, so moveOver runs only when nothing is
    // recording or armed and a take exists.
    const bool saved = ! recorder.isAudioRecording() && ! recorder.isAudioRecordingArmed()
                       && engine->hasAudioRecording() && ZelvAtomicFile::moveOver (recorder.getAudioFile(), target);

    if (! saved)
    {
        context.showMessage ("_error", "_recording_not_saved");
        return;
    }

    setButtonVisible ("audioSaveButton", false);
    // Once shown, this button stays through later recordings; the code here hides it just at
    // construction.
    setButtonVisible ("openAudioButton", true);

    // The folder is stored, not the file: after saving /a/b/take.wav, openRecordingsFolder opens
    // /a/b and the next save dialog starts there.
    if (auto* folder = recorderLastFolder())
        folder->setValue (target.getParentDirectory().getFullPathName(), false);
}

//==============================================================================
void SimplePlayerPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A message names only its source, so each branch reads the present state from the parameter,
    // the reader or the engine.
    if (commentVersion.isSource (source))
    {
        // Unless the load succeeded, the earlier comments and the rewind button stay as they were.
        if (tuneReader != nullptr && tuneReader->hasLoadSucceeded())
        {
            showComments();
            setButtonVisible ("midiRewindButton", true);
        }
    }
    else if (isPlaying.isSource (source))
    {
        // The picture follows the parameter, not the click, so a stop that comes from elsewhere
        // changes it too.
        showPlayState (isPlaying->getBoolValue());
    }
    else if (lastFile.isSource (source))
    {
        // A change of the last file is the cue to ask the engine again: the save button shows if a
        // MIDI recording is loaded and goes otherwise.
        setButtonVisible ("midiSaveButton", engine != nullptr && engine->isMidiRecordingLoaded());
    }
    else if (audioIsRecording.isSource (source))
    {
        if (audioIsRecording->getBoolValue())
        {
            // A new recording replaces the old one from its start: nothing is left to save.
            setButtonVisible ("audioSaveButton", false);
        }
        else if (engine != nullptr)
        {
            // As before a save, a writer the render has finished with is released first; then
            // hasAudioRecording decides whether the save button appears.
            engine->getRecorder().releaseRetiredWriter();
            setButtonVisible ("audioSaveButton", engine->hasAudioRecording());
        }
    }
}

// The caller has checked that there is a tune reader. Blank lines are dropped, the others keep
// their own spaces: "Reel", "  " and " Trad" become two lines, the second still indented.
void SimplePlayerPanel::showComments()
{
    juce::StringArray shown;

    for (const auto& line : tuneReader->getCommentLines())
        if (line.trim().isNotEmpty())
            shown.add (line);

    fileComment.setText (shown.joinIntoString ("\n"), false);
}

void SimplePlayerPanel::showPlayState (bool playing)
{
    // setPicture replaces every state, so from the first change on the framed play picture given
    // in the table is no longer shown.
    setPicture (get<ZelvImageButton> ("midiPlayButton"), playing ? "symbol_pause_framed" : "symbol_play");
}
