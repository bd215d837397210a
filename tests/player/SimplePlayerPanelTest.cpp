// The player page on the standalone program's engine and factory chanter, driven through its own
// widgets and file panel: a tune opened plays, seeks and stops; tempo and transposition moved
// while it plays change what sounds; a MIDI take is saved and played back as a tune; an audio
// recording is saved as the WAV of what was rendered; and a save that fails is told and keeps
// the user's file and the save button.
#include "player/SimplePlayerPanel.h"

#include "engine/ZelvChanterSource.h"
#include "engine/ZelvContext.h"
#include "engine/ZelvRecorder.h"
#include "engine/ZelvSource.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"
#include "player/BWWandMIDIReader.h"
#include "player/TuneFiles.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"
#include "ui/panels/ConfirmationDialog.h"

#include "EditorFixtures.h"
#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "TempFolders.h"
#include "TestDoubles.h"
#include "TuneFixtures.h"
#include "VoiceFixtures.h"
#include "WidgetFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZelvIds;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / rate;

// A tune of two-beat notes climbing the scale, with a comment of two lines around a blank one.
const char* const climbingTune = "\"Climbing\"\n\"  played slowly  \"\n\"   \"\n\"ends high\"\n"
                                 "& sharpf sharpc LA_2 B_2 C_2 D_2 E_2 F_2 HG_2 HA_2 !I";

class SimplePlayerPanelTest : public ::testing::Test
{
protected:
    SimplePlayerPanelTest()
    {
        context = ZelvContext::createForTest ({});
        context->uiHub = &hub;
        source = context->getSource();
        source->prepareToPlay (blockSize, rate);
        page = std::make_unique<SimplePlayerPanel> (*context);
        lowA = zelvtest::playedLive (*source, context->getParameterRegistry()->getNoteParameter (MIDI_CURRENT_BB3_EQUIV)->getNote(),
                                     blockSize);
    }

    ~SimplePlayerPanelTest() override
    {
        page.reset();
        context->uiHub = nullptr;
        context.reset();
    }

    // Parameters of either registry.
    template <typename P>
    P& parameter (const char* id)
    {
        if (auto* p = dynamic_cast<P*> (context->getParameterRegistry()->findParameter (id)))
            return *p;
        return *dynamic_cast<P*> (context->globalSettings->findParameter (id));
    }
    bool isOn (const char* id) { return parameter<ZelvBoolParameter> (id).getBoolValue(); }
    double value (const char* id) { return parameter<ZelvDoubleParameter> (id).getDoubleValue(); }
    juce::String text (const char* id) { return parameter<ZelvStringParameter> (id).getText(); }

    juce::Button& button (const char* field) { return page->get<juce::Button> (field); }
    bool shows (const char* field) { return page->find (field)->isVisible(); }

    void click (const char* field)
    {
        button (field).triggerClick();
        zelvtest::pumpMessages (30);
    }

    // Opens the file panel with the button, names the file in it and confirms.
    void choose (const char* field, const juce::File& file) { choose (field, file.getParentDirectory(), file.getFileName()); }

    void choose (const char* field, const juce::File& folder, const juce::String& name)
    {
        click (field);
        auto& panel = page->getFilePanel();
        ASSERT_TRUE (panel.isVisible()) << field;
        ASSERT_NE (panel.getBrowser(), nullptr);
        panel.getBrowser()->setRoot (folder);
        panel.getBrowser()->setFileName (name);
        panel.getOkButton().triggerClick();
        zelvtest::pumpMessages (50);
        EXPECT_FALSE (panel.isVisible());
    }

    juce::AudioBuffer<float> render (int blocks, std::initializer_list<juce::MidiMessage> events = {})
    {
        return zelvtest::renderBlocks (*source, blocks, blockSize, events);
    }

    // The blocks until the chanter's note changes (or the limit), playing on.
    int blocksUntilTheNoteChanges (int limit = 2000)
    {
        const auto note = source->getCurrentNote();
        for (int b = 1; b <= limit; ++b)
        {
            render (1);
            if (source->getCurrentNote() != note)
                return b;
        }
        return limit;
    }

    juce::File music() const { return ZelvFolders::music(); }
    juce::File tune() { return zelvtest::writeText (music().getChildFile ("climbing.bww"), climbingTune); }

    void openAndPlay (const juce::File& file)
    {
        choose ("openButton", file);
        ASSERT_TRUE (source->getTuneReader()->isReady());
        click ("midiPlayButton");
        ASSERT_TRUE (isOn (PLAYER_ISPLAYING));
    }

    // An audio recording of the blocks, stopped: what was rendered while it ran.
    juce::AudioBuffer<float> recordAudio (int blocks)
    {
        click ("audioRecordButton");
        EXPECT_TRUE (source->getRecorder().isAudioRecording());
        auto rendered = render (blocks);
        click ("audioRecordButton");
        EXPECT_TRUE (zelvtest::pumpUntil ([this] { return shows ("audioSaveButton"); }));
        return rendered;
    }

    zelvtest::FactoryLibraryFolders folders { "zelvplayerpage" };
    ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
    zelvtest::RecordingHub hub;
    zelvtest::RecordingNotices notices;
    zelvtest::RecordingLauncher launcher;
    std::unique_ptr<ZelvContext> context;
    ZelvSource* source = nullptr;
    std::unique_ptr<SimplePlayerPanel> page;
    int lowA = -1;
};

TEST_F (SimplePlayerPanelTest, TheWidgetsAreTheTablesBoundWhereItSaysAndTheStateButtonsStartHidden)
{
    const auto problems = zelvtest::problemsOfWidgetTable (SimplePlayerPanel::widgetRows(), *context, page->getLocalBounds());
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 1024, 490));

    // Bound widgets follow their parameters.
    parameter<ZelvBoolParameter> (METRONOME_ON).setBoolValue (true, false, false);
    parameter<ZelvDoubleParameter> (METRONOME_TEMPO).setDoubleValue (97.0, false, false);
    parameter<ZelvBoolParameter> (AUDIO_RECORDER_AUTO_STOP).setBoolValue (true, false, false);
    zelvtest::pumpMessages (50);
    EXPECT_TRUE (button ("metronomeOn").getToggleState());
    EXPECT_EQ (page->get<ZelvSlider> ("metronomeTempo").getValue(), 97.0);
    EXPECT_TRUE (page->get<ZelvLabel> ("tempoValue").getText().startsWith ("97"));
    EXPECT_TRUE (button ("audioAutoStop").getToggleState());
    EXPECT_EQ (page->get<ZelvComboBox> ("metronomeMeasure").getSelectedId(), 4);

    for (auto* field : { "midiRewindButton", "midiSaveButton", "audioSaveButton", "openAudioButton" })
        EXPECT_FALSE (shows (field)) << field;
    // Before a tune has loaded, the player's controls wait.
    EXPECT_FALSE (button ("midiPlayButton").isEnabled());
    EXPECT_FALSE (button ("midiRecordButton").getToggleState());

    auto& lamps = page->getBeatDisplay();
    EXPECT_EQ (lamps.getBounds(), juce::Rectangle<int> (688, 64, 296, 40));
    EXPECT_EQ (lamps.getLampCount(), 4);
    auto& comment = page->getCommentBox();
    EXPECT_TRUE (comment.isReadOnly() && comment.isMultiLine());
    EXPECT_EQ (comment.getBounds(), juce::Rectangle<int> (40, 120, 392, 80));
    EXPECT_FALSE (page->getFilePanel().isVisible());
}

TEST_F (SimplePlayerPanelTest, ATuneOpenedFromThePagePlaysSeeksAndStops)
{
    ASSERT_GE (lowA, 0);

    // The first browser starts in the music folder with tunes of both kinds in any case.
    click ("openButton");
    auto& panel = page->getFilePanel();
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getBrowser()->getRoot(), music());
    EXPECT_TRUE (panel.getFilter()->isFileSuitable (juce::File ("/m/reel.MID")));
    EXPECT_TRUE (panel.getFilter()->isFileSuitable (juce::File ("/m/reel.bww")));
    EXPECT_FALSE (panel.getFilter()->isFileSuitable (juce::File ("/m/reel.wav")));
    panel.getCancelButton().triggerClick();
    zelvtest::pumpMessages (30);

    openAndPlay (tune());
    EXPECT_EQ (page->get<ZelvLabel> ("title").getText(), "Climbing");
    EXPECT_EQ (page->getCommentBox().getText(), "  played slowly  \nends high");
    EXPECT_TRUE (shows ("midiRewindButton"));
    EXPECT_EQ (page->get<ZelvLabel> ("tuneType").getText(), "BWW");

    // Playing: the pause symbol, and the tune sounds on the chanter.
    const auto heard = render (10);
    EXPECT_EQ (source->getCurrentNote(), lowA);
    EXPECT_GT (heard.getRMSLevel (0, 0, heard.getNumSamples()), 0.01f);
    EXPECT_TRUE (page->get<ZelvImageButton> ("midiPlayButton").getNormalImage().getBounds() == ZelvArt::get ("symbol_pause_framed").getBounds());

    // The position slider seeks: beat 8 is the fifth note, E.
    page->get<ZelvSlider> ("position").setValue (8.0);
    render (1);
    EXPECT_EQ (source->getCurrentNote(), lowA + 7);
    EXPECT_NEAR (value (PLAYER_POSITION), 8.0, 0.001);  // the seek's block jumps, and only jumps

    // Play again stops: the chanter falls silent and the play symbol is back.
    click ("midiPlayButton");
    EXPECT_FALSE (isOn (PLAYER_ISPLAYING));
    render (1);
    EXPECT_EQ (source->getCurrentNote(), -1);
    EXPECT_TRUE (page->get<ZelvImageButton> ("midiPlayButton").getNormalImage().getBounds() == ZelvArt::get ("symbol_play").getBounds());

    // Rewind returns to the start; the next play begins with the first note.
    click ("midiRewindButton");
    EXPECT_EQ (value (PLAYER_POSITION), 0.0);
    click ("midiPlayButton");
    render (2);
    EXPECT_EQ (source->getCurrentNote(), lowA);

    // The next browser starts at the tune; OK with no file named opens nothing.
    click ("openButton");
    EXPECT_EQ (panel.getBrowser()->getRoot(), music());
    EXPECT_EQ (panel.getBrowser()->getSelectedFile (0), tune());
    panel.getCancelButton().triggerClick();
    zelvtest::pumpMessages (30);
    choose ("openButton", music(), {});
    EXPECT_TRUE (source->getTuneReader()->isReady());
    EXPECT_EQ (page->get<ZelvLabel> ("title").getText(), "Climbing");
    EXPECT_TRUE (hub.messages.empty());
}

TEST_F (SimplePlayerPanelTest, TempoAndTranspositionMovedWhilePlayingChangeWhatSounds)
{
    openAndPlay (tune());
    render (2);

    // At the player's 60 beats a minute a two-beat note lasts two seconds.
    const auto slow = blocksUntilTheNoteChanges();
    EXPECT_NEAR (slow * blockSeconds, 2.0, 2 * blockSeconds);

    // The metronome's tempo knob carries the player with it ("X 1"): 120 halves every note.
    page->get<ZelvSlider> ("metronomeTempo").setValue (120.0);
    zelvtest::pumpMessages (30);
    EXPECT_EQ (value (PLAYER_TEMPO), 120.0);
    const auto fast = blocksUntilTheNoteChanges();
    EXPECT_NEAR (fast * blockSeconds, 1.0, 2 * blockSeconds);

    // Two semitones up on the transposition buttons: the note sounding now moves with them.
    const auto before = source->getCurrentNote();
    auto& detune = page->get<ZelvSlider> ("detune");
    detune.setValue (detune.getValue() + 2.0);
    EXPECT_EQ (value (PLAYER_DETUNE), 2.0);
    render (1);
    EXPECT_EQ (source->getCurrentNote(), before + 2);
    zelvtest::pumpMessages (30);
    EXPECT_TRUE (page->get<ZelvLabel> ("detuneValue").getText().startsWith ("2"));
}

TEST_F (SimplePlayerPanelTest, AMidiTakeRecordedWhilePlayingIsSavedAndPlaysBackAsATune)
{
    openAndPlay (tune());
    click ("midiRecordButton");
    ASSERT_TRUE (source->getRecorder().isMidiRecording());

    const int keys[] = { lowA + 2, lowA + 5, lowA + 3 };
    for (auto key : keys)
    {
        render (8, { juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) });
        render (8, { juce::MidiMessage::noteOff (1, key) });
    }

    click ("midiRecordButton");
    ASSERT_TRUE (zelvtest::pumpUntil ([this] { return shows ("midiSaveButton"); }));
    EXPECT_EQ (juce::File (text (PLAYER_LAST_FILE)), source->getRecorder().getMidiFile());

    // A name that cannot be saved (a folder is in the way) is told; the take stays, to be saved.
    const auto folderInTheWay = music().getChildFile ("old.mid");
    ASSERT_TRUE (folderInTheWay.createDirectory());
    choose ("midiSaveButton", folderInTheWay);
    EXPECT_EQ (hub.messages, (std::vector<juce::String> { "_error: _recording_not_saved" }));
    EXPECT_TRUE (source->isMidiRecordingLoaded());
    EXPECT_TRUE (shows ("midiSaveButton"));

    // So is a folder that refuses the copy, and the user's file there stays as it was.
    const auto locked = music().getChildFile ("locked");
    const auto existing = zelvtest::writeText (locked.getChildFile ("take.MID"), "the piper's own take");
    {
        zelvtest::UnwritableFolder unwritable (locked);
        if (unwritable.isUnwritable())
        {
            choose ("midiSaveButton", locked.getChildFile ("take"));
            EXPECT_TRUE (zelvtest::pumpUntil ([this] { return notices.notices().size() == 1; }));
            EXPECT_TRUE (source->isMidiRecordingLoaded());
            EXPECT_TRUE (shows ("midiSaveButton"));
        }
    }
    EXPECT_EQ (existing.loadFileAsString(), "the piper's own take");

    // Saved as "take": take.MID, which the player now holds instead of the take.
    choose ("midiSaveButton", music().getChildFile ("take"));
    const auto saved = music().getChildFile ("take.MID");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (juce::File (text (PLAYER_LAST_FILE)), saved);
    EXPECT_EQ (text (PLAYER_TYPE), "MID");
    EXPECT_FALSE (shows ("midiSaveButton"));

    // Played back, the take sounds the three keys in order.
    click ("midiPlayButton");
    std::vector<int> played;
    for (int b = 0; b < 400 && played.size() < 3; ++b)
    {
        render (1);
        if (const auto n = source->getCurrentNote(); n >= 0 && (played.empty() || played.back() != n))
            played.push_back (n);
    }
    EXPECT_EQ (played, (std::vector<int> { keys[0], keys[1], keys[2] }));
}

TEST_F (SimplePlayerPanelTest, AnAudioRecordingSavedIsAWavOfWhatWasRenderedAndItsFolderOpens)
{
    openAndPlay (tune());
    // Fewer samples than the writer holds, so that none waits on the writer thread.
    const auto rendered = recordAudio (30);

    click ("audioSaveButton");
    EXPECT_EQ (page->getFilePanel().getBrowser()->getRoot(), music());
    page->getFilePanel().getCancelButton().triggerClick();
    zelvtest::pumpMessages (30);

    choose ("audioSaveButton", music().getChildFile ("take"));
    const auto saved = music().getChildFile ("take.WAV");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (source->hasAudioRecording());  // moved, not copied
    EXPECT_FALSE (shows ("audioSaveButton"));
    EXPECT_TRUE (shows ("openAudioButton"));
    EXPECT_EQ (text (AUDIO_RECORDER_LAST_FOLDER), music().getFullPathName());
    EXPECT_TRUE (hub.messages.empty());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (saved), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, rate);
    ASSERT_EQ (reader->lengthInSamples, rendered.getNumSamples());

    juce::AudioBuffer<float> back (2, rendered.getNumSamples());
    reader->read (&back, 0, back.getNumSamples(), 0, true, true);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (back.getRMSLevel (c, 0, back.getNumSamples()), rendered.getRMSLevel (c, 0, rendered.getNumSamples()), 1.0e-5f);
        EXPECT_GT (back.getRMSLevel (c, 0, back.getNumSamples()), 0.01f);
        float worst = 0.0f;
        for (int i = 0; i < back.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (back.getSample (c, i) - rendered.getSample (c, i)));
        EXPECT_LT (worst, 1.0e-5f) << "channel " << c;
    }

    // The folder opens through the desktop; once it is gone, nothing is opened.
    click ("openAudioButton");
    EXPECT_EQ (launcher.requests(), juce::StringArray (music().getFullPathName()));
    music().deleteRecursively();
    click ("openAudioButton");
    EXPECT_EQ (launcher.requests().size(), 1);
}

TEST_F (SimplePlayerPanelTest, AFailedAudioSaveIsToldAndKeepsTheUsersFileAndTheSaveButton)
{
    const auto folder = music().getChildFile ("takes");
    const auto target = zelvtest::writeText (folder.getChildFile ("take.WAV"), "the piper's own take, byte for byte");
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));

    openAndPlay (tune());
    recordAudio (20);

    struct Case { const char* what; std::function<juce::File()> prepare; };
    const Case cases[] {
        { "a folder in the way", [&] { folder.getChildFile ("other.wav").createDirectory(); return folder.getChildFile ("other.wav"); } },
        { "no file named: the folder shown", [&] { return folder; } },
        { "the temporary recording gone", [&] { source->getRecorder().getAudioFile().deleteFile(); return target; } },
    };

    {
        zelvtest::UnwritableFolder locked (folder);
        if (locked.isUnwritable())
        {
            choose ("audioSaveButton", target);
            ASSERT_EQ (hub.messages.size(), 1u) << "a folder that refuses the file";
            EXPECT_EQ (hub.messages.back(), "_error: _recording_not_saved");
            EXPECT_TRUE (source->hasAudioRecording());
        }
    }

    for (const auto& c : cases)
    {
        const auto messages = hub.messages.size();
        const auto chosen = c.prepare();
        if (chosen == folder)
            choose ("audioSaveButton", folder, {});
        else
            choose ("audioSaveButton", chosen);
        EXPECT_EQ (hub.messages.size(), messages + 1) << c.what;
        EXPECT_TRUE (shows ("audioSaveButton")) << c.what;
        EXPECT_FALSE (shows ("openAudioButton")) << c.what;
        EXPECT_EQ (text (AUDIO_RECORDER_LAST_FOLDER), "") << c.what;

        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        EXPECT_EQ (after, before) << c.what;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << c.what;
    }

    // A new recording replaces the old one from its start: its save button goes until it stops.
    click ("audioRecordButton");
    EXPECT_FALSE (shows ("audioSaveButton"));
    click ("audioRecordButton");
}

TEST (SimplePlayerPanelFiles, ARecordingTakesItsExtensionOnlyWhenItsNameDoesNotEndWithIt)
{
    const std::pair<const char*, const char*> saved[] = {
        { "/m/take", "/m/take.WAV" }, { "/m/take.wav", "/m/take.wav" }, { "/m/take.WaV", "/m/take.WaV" },
        { "/m/take.wave", "/m/take.wave.WAV" }, { "/m/my.wavfiles/take", "/m/my.wavfiles/take.WAV" },
        { "/m/take.wav.bak", "/m/take.wav.bak.WAV" } };
    for (auto [typed, file] : saved)
        EXPECT_EQ (TuneFiles::audioFileFor (typed).getFullPathName(), file) << typed;
}

TEST (SimplePlayerPanelInTheEditor, TheStandalonePlayerTabIsThisPageAndItsMessagesShowInTheFramesDialog)
{
    zelvtest::EditorWorld world ({ ZelvDeliverable::Kind::standalone });
    auto& frame = world.openEditor().getMainFrame();
    auto* page = dynamic_cast<SimplePlayerPanel*> (frame.getPage (ZVMainFrame::player));
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 114, 1024, 490));

    zelvtest::Finger (*frame.getMenuButton (ZVMainFrame::player)).tap();
    EXPECT_TRUE (page->isVisible());

    // Saving when there is no recording to save.
    page->buttonClicked (&page->get<juce::Button> ("audioSaveButton"));
    ASSERT_EQ (page->getFileAction(), SimplePlayerPanel::FileAction::saveAudioRecording);
    page->getFilePanel().setVisible (false);
    page->fileSelected (ZelvFolders::userData().getChildFile ("take").getFullPathName());
    zelvtest::pumpMessages (50);

    auto& dialog = frame.getConfirmationDialog();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitleLabel().getText(), "Error");
    EXPECT_TRUE (dialog.getTextLabel().getText().startsWith ("The recording could not be saved"));
    EXPECT_FALSE (ZelvFolders::userData().getChildFile ("take.WAV").exists());
}
}
