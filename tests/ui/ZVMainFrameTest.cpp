/*
 * Drives the main frame of a real editor with simulated taps and checks what it then shows and
 * what it changes in the presets, the global parameters and the MIDI drones. A test builds an
 * EditorWorld, opens the editor and takes references to the frame's parts, which are usable until
 * closeEditor. Dialog requests do not go to the frame directly: they enter through the context,
 * whose uiHub points at the open frame and is null while no editor is open. Requests made on
 * another thread show up after the message loop has been pumped, so those tests pump before they
 * look.
 */
#include "EditorFixtures.h"
#include "MessagePump.h"
#include "WidgetFixtures.h"
#include "WidgetTableChecks.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/Translation.h"
#include "ui/ParameterChooserPanel.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using zelvtest::EditorWorld;
using zelvtest::findNamed;
using zelvtest::Finger;
using Kind = ZelvDeliverable::Kind;

// The header's preset and playing controls: shown on every page but the home page.
const char* const headerControls[] { "group1_st11", "group3_st12", "presetLabel_ecran", "group2_st12",
                                     "volumeSlider3_B", "volumeSlider_G", "selectPresetButton",
                                     "saveImgButton", "volumeLabel_rot_deg", "midiPanicButton_red", "levelMeter" };
// Header widgets shown whatever the page.
const char* const alwaysShown[] { "resetButton", "gainLabel", "logoLabel1", "dronesLabel_rot_deg",
                                  "previousPresetButton2", "nextPresetButton2" };

// Checks the whole tab state at once, so that a page left visible or a button left lit by the
// previous tab is caught too. It calls only const-like queries and taps nothing, which lets a test
// repeat it after a step that should change nothing.
void expectShowing (ZVMainFrame& frame, int tab)
{
    SCOPED_TRACE ("tab " + juce::String (tab).toStdString());
    EXPECT_EQ (frame.getCurrentTab(), tab);

    for (int t = 0; t < ZVMainFrame::numTabs; ++t)
    {
        // A page may be null, as the player page is in the plug-in, but its button still exists
        // and must be unlit.
        if (auto* page = frame.getPage (t))
        {
            EXPECT_EQ (page->isVisible(), t == tab) << "page " << t;
        }

        EXPECT_EQ (frame.getMenuButton (t)->getToggleState(), t == tab) << "button " << t;
    }

    // findNamed's result is used unchecked, so renaming a header widget without changing these
    // lists breaks the tests here.
    for (auto* name : headerControls)
        EXPECT_EQ (findNamed (frame, name)->isVisible(), tab != ZVMainFrame::home) << name;

    for (auto* name : alwaysShown)
        EXPECT_TRUE (findNamed (frame, name)->isVisible()) << name;
}

// The defaults describe a later run with no version known and the factory library present; a test
// names just what it wants different.
EditorWorld::Setup setupOf (Kind deliverable, bool firstRun = false, const char* latestVersion = "", bool factoryLibrary = true)
{
    return { deliverable, firstRun, latestVersion, factoryLibrary };
}

// Keeps the answers in order of arrival, so a test can tell a wrong answer from one delivered
// twice or not at all.
struct CountingHandler final : public ConfirmationDialogCallbackHandler
{
    void confirmationAnswered (int answer) override { answers.add (answer); }
    juce::Array<int> answers;
};

// Collects each accepted name; an empty list after a cancel means the asker was not called.
struct RenameHandler final : public MidiConfRenameDialogCallbackHandler
{
    void renameAccepted (const juce::String& name) override { names.add (name); }
    juce::StringArray names;
};

TEST (ZVMainFrameTest, TheHeadersTableIsSound)
{
    EditorWorld world;
    // The rectangle is the header table's area, 1024 by 612. An empty list of problems is the
    // pass, and a failure prints the problems themselves.
    EXPECT_EQ (zelvtest::problemsOfWidgetTable (ZVMainFrame::headerTable(), world.context(), { 0, 0, 1024, 612 }),
               juce::StringArray());
}

TEST (ZVMainFrameTest, EachMenuButtonShowsItsPageAloneAndTheHomePageHidesTheHeaderControls)
{
    // The standalone is needed here because the walk below visits the player tab, which has no
    // page in the plug-in.
    EditorWorld world (setupOf (Kind::standalone));
    auto& frame = world.openEditor().getMainFrame();
    expectShowing (frame, ZVMainFrame::home);

    // In the order the user sees the buttons, and back home.
    for (const int tab : { 1, 2, 5, 8, 3, 4, 6, 7, 0 })
    {
        Finger (*frame.getMenuButton (tab)).tap();
        expectShowing (frame, tab);
    }

    // The button of the page shown already changes nothing.
    Finger (*frame.getMenuButton (ZVMainFrame::home)).tap();
    expectShowing (frame, ZVMainFrame::home);

    // One past the last tab and one before the first are the nearest invalid indices. Both must be
    // ignored, leaving the home page up rather than no page at all.
    frame.showTab (ZVMainFrame::numTabs);
    frame.showTab (-1);
    expectShowing (frame, ZVMainFrame::home);
}

TEST (ZVMainFrameTest, ThePlugInHasNoPlayerPageAndItsButtonIsPutAway)
{
    EditorWorld world (setupOf (Kind::plugin));
    auto& frame = world.openEditor().getMainFrame();
    auto& playerButton = *frame.getMenuButton (ZVMainFrame::player);

    // The page is never made, while the button stays in the frame, hidden, disabled and without
    // text, so getMenuButton still returns something for each tab index.
    EXPECT_EQ (frame.getPage (ZVMainFrame::player), nullptr);
    EXPECT_FALSE (playerButton.isVisible());
    EXPECT_FALSE (playerButton.isEnabled());
    EXPECT_TRUE (playerButton.getButtonText().isEmpty());

    // Harmony is opened first so that a refused request can be told from one that falls back to
    // home: the player tab must leave harmony showing.
    frame.showTab (ZVMainFrame::harmony);
    frame.showTab (ZVMainFrame::player);
    expectShowing (frame, ZVMainFrame::harmony);
}

TEST (ZVMainFrameTest, StartPagesAndTheNewVersionNoticeFollowTheFirstRunAndTheKnownVersion)
{
    // One way of starting the editor and the panels expected from it. The set-up and quick-start
    // panels share a flag because they appear together.
    struct Case
    {
        const char* what;
        bool firstRun;
        const char* latestVersion;
        bool setUpShown, noticeShown;
    };

    // The first two cases differ only in the first-run flag: with a newer version known in both,
    // the first run shows its start pages and holds the notice back.
    for (const auto& c : { Case { "first run, newer version known", true, "99999999", true, false },
                           Case { "later run, newer version known", false, "99999999", false, true },
                           Case { "later run, this version is the newest", false, "04010599", false, false },
                           Case { "later run, nothing known", false, "", false, false } })
    {
        SCOPED_TRACE (c.what);
        // Each case needs a world of its own, since the start panels are looked at right after the
        // editor opens and follow the setup it was built with.
        EditorWorld world (setupOf (Kind::plugin, c.firstRun, c.latestVersion));
        auto& frame = world.openEditor().getMainFrame();

        EXPECT_EQ (frame.getInitPanel().isVisible(), c.setUpShown);
        EXPECT_EQ (frame.getQuickStartPanel().isVisible(), c.setUpShown);
        EXPECT_EQ (frame.getNewVersionDialog().isVisible(), c.noticeShown);
        // A higher child index is nearer the front in JUCE, so the set-up panel covers the
        // quick-start panel until it is dismissed.
        EXPECT_GT (frame.getIndexOfChildComponent (&frame.getInitPanel()),
                   frame.getIndexOfChildComponent (&frame.getQuickStartPanel()));
        EXPECT_FALSE (frame.getConfirmationDialog().isVisible());
        EXPECT_FALSE (frame.getRenameDialog().isVisible());
        EXPECT_FALSE (frame.getPresetChooser().isVisible());
    }
}

TEST (ZVMainFrameTest, EndingTheFirstRunSetUpTurnsTheFirstRunOff)
{
    EditorWorld world (setupOf (Kind::plugin, true));
    auto& frame = world.openEditor().getMainFrame();
    // The flag lives in the global parameters, not in the preset ones, so loading a preset is not
    // what sets it. The assertion makes sure that it starts true; otherwise the check after the
    // tap would prove nothing.
    auto* needInit = world.global().getBoolParameter (ZelvIds::NEED_INIT);
    ASSERT_TRUE (needInit->getBoolValue());

    Finger (frame.getInitPanel().getContinueButton()).tap();

    // Continue closes just the front panel. The quick-start panel that lay beneath it stays for
    // the user to read.
    EXPECT_FALSE (frame.getInitPanel().isVisible());
    EXPECT_TRUE (frame.getQuickStartPanel().isVisible());
    EXPECT_FALSE (needInit->getBoolValue());
}

TEST (ZVMainFrameTest, HeaderButtonsActOnTheEnginesPresetsAndTheMidiMapper)
{
    EditorWorld world;
    auto& frame = world.openEditor().getMainFrame();
    auto& presets = world.source().getPresetSelection();
    // The preset chooser and panic buttons tapped below are hidden on the home page, so another
    // page is opened first.
    frame.showTab (ZVMainFrame::effects);
    const auto current = presets.getCurrentPresetId();
    // Reloading needs a current preset that is in the list; without one the reset button asks for
    // nothing.
    ASSERT_NE (presets.getList().getEntry (current), nullptr);

    Finger (*findNamed (frame, "resetButton")).tap();
    // Reset asks for the preset already current, so pending and current are the same id.
    EXPECT_EQ (presets.getPendingPresetId(), current);

    Finger (*findNamed (frame, "nextPresetButton2")).tap();
    const auto next = presets.getPendingPresetId();
    EXPECT_NE (next, current);
    Finger (*findNamed (frame, "previousPresetButton2")).tap();
    // This checks that the step back moved away from the preset asked for before; it does not pin
    // down which one is asked for now.
    EXPECT_NE (presets.getPendingPresetId(), next);

    Finger (*findNamed (frame, "selectPresetButton")).tap();
    EXPECT_TRUE (frame.getPresetChooser().isVisible());
    EXPECT_EQ (frame.getPresetChooser().getMode(), 0);
    // The last child is drawn in front, so no header widget or page can cover the chooser.
    EXPECT_EQ (frame.getIndexOfChildComponent (&frame.getPresetChooser()), frame.getNumChildComponents() - 1);
    frame.getPresetChooser().setVisible (false);

    auto* drones = world.presets().getBoolParameter (ZelvIds::DRONE_ON_GEN);
    // The drones are switched on first, so that finding them off afterwards must be the work of
    // the panic button.
    drones->setBoolValue (true, false, false);
    Finger (*findNamed (frame, "midiPanicButton_red")).tap();
    EXPECT_FALSE (drones->getBoolValue());
}

TEST (ZVMainFrameTest, ReloadDoesNothingWithoutAListedCurrentPreset)
{
    // Leaving out the factory library gives a current preset id with no entry in the list, which
    // the assertion below confirms.
    EditorWorld world (setupOf (Kind::plugin, false, "", false));
    auto& frame = world.openEditor().getMainFrame();
    auto& presets = world.source().getPresetSelection();
    ASSERT_EQ (presets.getList().getEntry (presets.getCurrentPresetId()), nullptr);

    Finger (*findNamed (frame, "resetButton")).tap();
    // A pending id of -1 means that no preset has been asked for.
    EXPECT_EQ (presets.getPendingPresetId(), -1);
}

TEST (ZVMainFrameTest, AConfirmationAnsweredYesReachesItsHandlerOnceAndNoReachesNobody)
{
    EditorWorld world;
    auto& frame = world.openEditor().getMainFrame();
    auto& dialog = frame.getConfirmationDialog();
    CountingHandler handler;

    // The strings are translation keys, and the dialog shows their translations. The handler is
    // passed as a plain pointer and has to live until the question is answered or replaced.
    world.context().showConfirmation ("_deletation_confirmation", "_do_you_want_to_delete_the_preset", "_delete",
                                      "_cancel", &handler);
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.getYesButton().isVisible());
    EXPECT_TRUE (dialog.getNoButton().isVisible());
    EXPECT_FALSE (dialog.getOkButton().isVisible());
    EXPECT_EQ (dialog.getYesButton().getButtonText(), world.context().getTranslation()->translate ("_delete"));
    EXPECT_EQ (frame.getIndexOfChildComponent (&dialog), frame.getNumChildComponents() - 1);

    // While it shows, clicks over the editor reach the dialog, not the pages or the header.
    const auto overMenu = frame.getMenuButton (ZVMainFrame::harmony)->getBounds().getCentre();
    // getComponentAt gives the deepest component at a point, so a hit on a label or button inside
    // the dialog counts as well as the dialog itself.
    EXPECT_TRUE (frame.getComponentAt (overMenu) == &dialog || dialog.isParentOf (frame.getComponentAt (overMenu)));

    Finger (dialog.getYesButton()).tap();
    EXPECT_EQ (handler.answers, juce::Array<int> { 1 });
    EXPECT_FALSE (dialog.isVisible());

    // The same handler is used again, so its single earlier answer must remain the only one after
    // No.
    world.context().showConfirmation ("_title", "_text", "_yes", "_no", &handler);
    Finger (dialog.getNoButton()).tap();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (handler.answers.size(), 1);
}

TEST (ZVMainFrameTest, AMessageReplacesAnUnansweredQuestionAndItsOkCallsNobody)
{
    EditorWorld world;
    auto& dialog = world.openEditor().getMainFrame().getConfirmationDialog();
    CountingHandler handler;

    world.context().showConfirmation ("_title", "_text", "_yes", "_no", &handler);
    // The message takes over the same dialog while the question is open. The question's handler
    // must be forgotten, or OK would answer it.
    world.context().showMessage ("_error", "_instrument_not_found");

    EXPECT_FALSE (dialog.getYesButton().isVisible());
    EXPECT_FALSE (dialog.getNoButton().isVisible());
    ASSERT_TRUE (dialog.getOkButton().isVisible());
    EXPECT_EQ (dialog.getOkButton().getButtonText(), world.context().getTranslation()->translate ("OK"));

    Finger (dialog.getOkButton()).tap();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (handler.answers.isEmpty());

    // A question after a message has its two buttons again.
    world.context().showConfirmation ("_title", "_text", "_yes", "_no", &handler);
    EXPECT_TRUE (dialog.getYesButton().isVisible());
    EXPECT_FALSE (dialog.getOkButton().isVisible());
}

TEST (ZVMainFrameTest, AMessageFromAnotherThreadAppearsOnTheMessageThread)
{
    EditorWorld world;
    auto& dialog = world.openEditor().getMainFrame().getConfirmationDialog();
    auto* translation = world.context().getTranslation();

    // Joining first means the request has been made by the time of the next check; the dialog is
    // still hidden because the message loop has not run since.
    std::thread ([&world] { world.context().showMessage ("_error", "_instrument_not_found"); }).join();
    EXPECT_FALSE (dialog.isVisible());
    ASSERT_TRUE (zelvtest::pumpUntil ([&dialog] { return dialog.isVisible(); }));

    EXPECT_EQ (dialog.getTitleLabel().getText(), translation->translate ("_error"));
    EXPECT_EQ (dialog.getTextLabel().getText(), translation->translate ("_instrument_not_found"));
}

TEST (ZVMainFrameTest, RequestsWhileTheEditorIsClosedAreDroppedAndReopeningRestoresTheHub)
{
    EditorWorld world;
    CountingHandler handler;
    world.openEditor();
    EXPECT_EQ (world.context().uiHub.getComponent(), &world.frame());

    world.closeEditor();
    // The hub must let go of the frame when the editor closes, or the next request would reach a
    // destroyed component.
    EXPECT_EQ (world.context().uiHub.getComponent(), nullptr);
    world.context().showConfirmation ("_title", "_text", "_yes", "_no", &handler);
    // The first request comes from the test's own thread and this one from another, so both routes
    // are tried with no editor open.
    std::thread ([&world] { world.context().showMessage ("_error", "_oops"); }).join();
    zelvtest::pumpMessages (20);

    auto& frame = world.openEditor().getMainFrame();
    // Pumping again after reopening would bring out a request that had been kept for later instead
    // of dropped.
    zelvtest::pumpMessages (20);
    EXPECT_EQ (world.context().uiHub.getComponent(), &frame);
    EXPECT_FALSE (frame.getConfirmationDialog().isVisible());
    EXPECT_TRUE (handler.answers.isEmpty());

    // A message posted just before the editor closes is dropped too.
    std::thread ([&world] { world.context().showMessage ("_error", "_oops"); }).join();
    // The message is posted while a frame exists but delivered after it has gone. Nothing is
    // checked afterwards: the pump simply has to get through the delivery.
    world.closeEditor();
    zelvtest::pumpMessages (20);
}

TEST (ZVMainFrameTest, TheRenameDialogHandsTheTypedNameToItsAskerOnlyOnRename)
{
    EditorWorld world;
    auto& dialog = world.openEditor().getMainFrame().getRenameDialog();
    RenameHandler handler;

    world.context().showMidiConfRenameDialog (&handler, "Chanter 1");
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getNameEditor().getText(), "Chanter 1");

    // Cancel must not call the handler. That is proved at the end, where the list holds one name
    // rather than two.
    Finger (dialog.getCancelButton()).tap();
    EXPECT_FALSE (dialog.isVisible());

    world.context().showMidiConfRenameDialog (&handler, "Chanter 1");
    // The false keeps the editor from sending a change message, so Rename has to read the text at
    // the moment it is tapped.
    dialog.getNameEditor().setText ("Smallpipe in A", false);
    Finger (dialog.getRenameButton()).tap();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (handler.names, juce::StringArray { "Smallpipe in A" });
}

TEST (ZVMainFrameTest, TheInstancesParameterChooserIsShownByTheFrameButOutlivesIt)
{
    EditorWorld world;
    auto* chooser = world.context().chooserPanel;
    ASSERT_NE (chooser, nullptr);

    auto& frame = world.openEditor().getMainFrame();
    EXPECT_EQ (chooser->getParentComponent(), &frame);

    world.closeEditor();
    // The context owns the relation to the chooser beyond the frame's life: closing detaches the
    // panel but leaves the context's pointer unchanged, ready for the next editor.
    EXPECT_EQ (chooser->getParentComponent(), nullptr);
    EXPECT_EQ (world.context().chooserPanel, chooser);
}
}
