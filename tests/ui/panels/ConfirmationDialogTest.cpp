// The one question-and-message dialog: what it shows for a question and for a message, that
// only yes is reported and only to the asker of the question showing, and that what the asker
// shows in answer stays on screen.
#include "ui/panels/ConfirmationDialog.h"

#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"

#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;

// The asker keeps a reference to the dialog and must not outlive it. In the tests it is a local
// object, destroyed before the fixture's dialog.
struct RecordingAsker final : ConfirmationDialogCallbackHandler
{
    explicit RecordingAsker (ConfirmationDialog& d) : dialog (d) {}

    void confirmationAnswered (int answer) override
    {
        answers.add (answer);
        // The visibility is noted during the call itself, since looking afterwards could not tell
        // whether the dialog closed before or after reporting.
        visibleWhenAnswered = dialog.isVisible();

        // Showing a message from inside the answer puts a new request into the dialog while its
        // yes button is still being handled.
        if (followUpMessage)
            dialog.showMessage ("_error", "_factory_preset_cant_be_deleted");
    }

    ConfirmationDialog& dialog;
    juce::Array<int> answers;
    // It starts as true, so a later false proves that the answer arrived while the dialog was
    // hidden.
    bool visibleWhenAnswered = true;
    bool followUpMessage = false;
};

class ConfirmationDialogTest : public ::testing::Test
{
protected:
    void askToDelete (ConfirmationDialogCallbackHandler* asker)
    {
        dialog.showConfirmation ("_deletation_confirmation", "_do_you_want_to_delete_the_preset", "_delete", "_cancel",
                                 asker);
    }

    FactoryWorld world;
    // The dialog takes its context from the world, which therefore has to be declared above it.
    ConfirmationDialog dialog { world.context() };
};

TEST_F (ConfirmationDialogTest, TheTableIsSoundAndTheDialogStartsHidden)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (ConfirmationDialog::rows, world.context(), dialog.getLocalBounds())
                     .isEmpty());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (dialog.getWidth(), 1024);

    // Every widget as the table gives it: name, place and (translation only) no parameter.
    for (const auto& row : ConfirmationDialog::rows)
    {
        // A row's field finds the widget in the table, while its name is the component's own name,
        // so the two are checked separately.
        const auto* widget = dialog.getWidgets().find (row.field);
        ASSERT_NE (widget, nullptr) << row.field;
        EXPECT_EQ (widget->getName(), row.name);
        EXPECT_EQ (widget->getBounds(), row.bounds) << row.field;
    }
}

TEST_F (ConfirmationDialogTest, AQuestionShowsTwoButtonsAndOnlyYesReportsOnceAfterClosing)
{
    RecordingAsker asker (dialog);
    askToDelete (&asker);

    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isAsking());
    EXPECT_EQ (dialog.getTitleLabel().getText(), world.translate ("_deletation_confirmation"));
    EXPECT_EQ (dialog.getTextLabel().getText(), world.translate ("_do_you_want_to_delete_the_preset"));
    EXPECT_EQ (dialog.getYesButton().getButtonText(), world.translate ("_delete"));
    EXPECT_EQ (dialog.getNoButton().getButtonText(), world.translate ("_cancel"));
    EXPECT_EQ (dialog.getYesButton().getX(), 272);
    EXPECT_EQ (dialog.getNoButton().getX(), 577);
    EXPECT_FALSE (dialog.getOkButton().isVisible());

    dialog.getYesButton().triggerClick();
    zelvtest::pumpMessages (10);
    // The whole array is compared, so a second report of the same yes would fail as well.
    EXPECT_EQ (asker.answers, juce::Array<int> { 1 });
    EXPECT_FALSE (asker.visibleWhenAnswered);
    EXPECT_FALSE (dialog.isVisible());

    askToDelete (&asker);
    dialog.getNoButton().triggerClick();
    zelvtest::pumpMessages (10);
    // The count is still 1 from the first question: pressing no closes the dialog without calling
    // the asker.
    EXPECT_EQ (asker.answers.size(), 1);
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (ConfirmationDialogTest, WhatTheAskerShowsInAnswerStaysOnScreen)
{
    RecordingAsker asker (dialog);
    // The dialog has to close before it reports. If it closed afterwards, it would hide the
    // message the asker has just shown.
    asker.followUpMessage = true;
    askToDelete (&asker);

    dialog.getYesButton().triggerClick();
    zelvtest::pumpMessages (10);

    EXPECT_TRUE (dialog.isVisible());
    // The follow-up is a message, so the dialog is visible but no longer has a question open.
    EXPECT_FALSE (dialog.isAsking());
    EXPECT_EQ (dialog.getTextLabel().getText(), world.translate ("_factory_preset_cant_be_deleted"));
}

TEST_F (ConfirmationDialogTest, AMessageHasOneOkButtonThatCallsNobodyAndTheLastRequestWins)
{
    RecordingAsker first (dialog), second (dialog);
    askToDelete (&first);
    // The message replaces the first asker's question while that is still open. Pressing OK must
    // not pass for an answer to it.
    dialog.showMessage ("_error", "_factory_preset_cant_be_deleted");

    EXPECT_FALSE (dialog.getYesButton().isVisible());
    EXPECT_FALSE (dialog.getNoButton().isVisible());
    EXPECT_TRUE (dialog.getOkButton().isVisible());
    EXPECT_EQ (dialog.getOkButton().getButtonText(), "OK");
    dialog.getOkButton().triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (first.answers.isEmpty());

    // A question after the message has its two buttons again; a second question replaces the first.
    askToDelete (&first);
    EXPECT_TRUE (dialog.getYesButton().isVisible() && dialog.getNoButton().isVisible());
    EXPECT_FALSE (dialog.getOkButton().isVisible());
    // The second question arrives while the first is unanswered, and yes then goes to the second
    // asker alone.
    askToDelete (&second);
    dialog.getYesButton().triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_TRUE (first.answers.isEmpty());
    EXPECT_EQ (second.answers, juce::Array<int> { 1 });

    // A question without an asker closes on yes.
    askToDelete (nullptr);
    dialog.getYesButton().triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (ConfirmationDialogTest, TheTextsFollowTheLanguageWhileItShows)
{
    askToDelete (nullptr);
    // There is no pump after the change, so the visible texts must be translated again before
    // setLanguage() returns.
    world.setLanguage (FactoryWorld::french);
    EXPECT_EQ (dialog.getTitleLabel().getText(), world.translate ("_deletation_confirmation"));
    EXPECT_EQ (dialog.getYesButton().getButtonText(), world.translate ("_delete"));
    // The checks above would also pass if dialog and world had both stayed in the earlier
    // language. This one shows that the text really changed.
    EXPECT_NE (dialog.getYesButton().getButtonText(), "Delete");
}
}
