// The rename dialog: it shows the name it is given, hands back exactly what was typed on rename
// (after closing), and cancel, return and escape hand back nothing.
#include "ui/panels/MidiConfRenameDialog.h"

#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;

// Callback target for the dialog under test: every accepted name is appended, so a check sees both
// how often the dialog reported and the exact text. Visibility is sampled inside the callback
// because only there can closing before reporting be told from closing after it.
struct RecordingRenamer final : MidiConfRenameDialogCallbackHandler
{
    explicit RecordingRenamer (juce::Component& d) : dialog (d) {}

    void renameAccepted (const juce::String& newName) override
    {
        names.add (newName);
        visibleWhenRenamed = dialog.isVisible();
    }

    juce::Component& dialog;
    juce::StringArray names;
    // Starts as true, so a check for false passes only once a callback has found the dialog
    // already hidden.
    bool visibleWhenRenamed = true;
};

class MidiConfRenameDialogTest : public ::testing::Test
{
protected:
    // A triggered click is delivered through the message queue, so nothing has happened until the
    // messages are pumped; checks made straight after triggerClick would see the old state.
    void click (juce::Button& button)
    {
        button.triggerClick();
        zelvtest::pumpMessages (10);
    }

    FactoryWorld world;
    // Built from the world's context and in turn referred to by the renamer, so the order of these
    // three members must stay as it is.
    MidiConfRenameDialog dialog { world.context() };
    RecordingRenamer renamer { dialog };
};

TEST_F (MidiConfRenameDialogTest, TheWidgetsAreAsTheTableSaysAndTheNameFieldIsOneEditableLine)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (MidiConfRenameDialog::rows, world.context(), dialog.getLocalBounds())
                     .isEmpty());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (dialog.getWidth(), 1024);
    auto& field = dialog.getNameEditor();
    EXPECT_EQ (field.getName(), "nameEditor");
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (336, 248, 320, 32));
    EXPECT_FALSE (field.isMultiLine());
    EXPECT_FALSE (field.isReadOnly());
    EXPECT_TRUE (field.getText().isEmpty());
    EXPECT_EQ (dialog.getRenameButton().getButtonText(), world.translate ("_rename_configuration"));
}

TEST_F (MidiConfRenameDialogTest, RenameHandsBackExactlyWhatWasTypedAndCancelNothing)
{
    dialog.show (&renamer, "Chanter 1");
    dialog.show (&renamer, "Chanter 2");   // the latest request wins
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getNameEditor().getText(), "Chanter 2");

    // Typed text that is then cancelled must leave no trace: the reopening below has to show the
    // name passed to it, not "abandoned".
    dialog.getNameEditor().setText ("abandoned", true);
    click (dialog.getCancelButton());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (renamer.names.isEmpty());

    dialog.show (&renamer, "Chanter 2");
    EXPECT_EQ (dialog.getNameEditor().getText(), "Chanter 2");

    // The outer blanks would be lost if the dialog trimmed, and the empty string would not arrive
    // if it refused empty names.
    for (const juce::String typed : { "  My pipes  ", "" })
    {
        dialog.show (&renamer, "Chanter 2");
        dialog.getNameEditor().setText (typed, true);
        click (dialog.getRenameButton());
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_FALSE (renamer.visibleWhenRenamed);
    }
    // Two entries in this order also prove one call for each rename and none from the cancel
    // above.
    EXPECT_EQ (renamer.names, (juce::StringArray { "  My pipes  ", "" }));
}

TEST_F (MidiConfRenameDialogTest, ReturnAndEscapeInTheNameFieldNeitherRenameNorClose)
{
    dialog.show (&renamer, "Chanter 3");

    // The keys go straight to the editor, so the test needs no keyboard focus. Pumping afterwards
    // lets anything they posted arrive before the checks that nothing happened.
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
        dialog.getNameEditor().keyPressed (juce::KeyPress (key));
    zelvtest::pumpMessages (10);

    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (renamer.names.isEmpty());
    EXPECT_EQ (dialog.getNameEditor().getText(), "Chanter 3");
}
}
