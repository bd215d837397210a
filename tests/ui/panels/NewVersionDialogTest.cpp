// The new-version notice: each answer is kept in the preferences (read back by the next start)
// and closes the notice; download opens the download page through the launcher and leaves it open.
#include "ui/panels/NewVersionDialog.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"

#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;

// Holds a visible notice in a world that is past its first run; the tests that need no restart
// share it.
class NewVersionDialogTest : public ::testing::Test
{
protected:
    NewVersionDialogTest()
    {
        // A later run: the preferences exist and are written on every answer.
        world.global().getBoolParameter (ZelvIds::NEED_INIT)->setBoolValue (false, false, false);
        // Created here, not as a plain member, because members are built before the constructor
        // body runs and NEED_INIT has to be cleared first.
        dialog = std::make_unique<NewVersionDialog> (world.context());
        dialog->setVisible (true);
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        zelvtest::pumpMessages (10);
    }

    FactoryWorld world;
    // Declared after the world so that it is destroyed before the world whose context it was
    // given.
    std::unique_ptr<NewVersionDialog> dialog;
};

TEST_F (NewVersionDialogTest, TheWidgetsAreAsTheTableSaysAndFollowTheLanguage)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (NewVersionDialog::rows, world.context(), dialog->getLocalBounds())
                     .isEmpty());
    EXPECT_EQ (dialog->getWidth(), 1024);
    // The language changes while the notice already exists, so the two texts below prove that its
    // widgets are relabelled, not merely labelled when built.
    world.setLanguage (FactoryWorld::spanish);
    EXPECT_EQ (dialog->getWidgets().get<ZelvLabel> ("title").getText(), world.translate ("_new_version_available"));
    EXPECT_EQ (dialog->getSkipButton().getButtonText(), world.translate ("_skip"));
}

// Uses no fixture, since each answer needs a fresh world that can be started again without a
// dialog still alive in it.
TEST (NewVersionDialogAnswers, EachAnswerIsKeptInThePreferencesAndClosesTheNotice)
{
    struct Case
    {
        const char* what;
        bool remind;
        bool skipping;
    };

    for (const auto& c : { Case { "remind me later", true, false }, Case { "skip", false, true } })
    {
        SCOPED_TRACE (c.what);
        FactoryWorld world ("zelvnotice");
        world.global().getBoolParameter (ZelvIds::NEED_INIT)->setBoolValue (false, false, false);
        // Taken from the world's clock, not the system's, and before the answer, as the day number
        // that remind must store.
        const auto today = ZelvCommonParameterManager::dayNumber (world.clock.getCurrentTime());

        {
            // The inner block ends the dialog's life before the restart, so the values checked
            // afterwards are those read back from the preferences.
            NewVersionDialog dialog (world.context());
            dialog.setVisible (true);
            (c.remind ? dialog.getRemindButton() : dialog.getSkipButton()).triggerClick();
            zelvtest::pumpMessages (10);
            EXPECT_FALSE (dialog.isVisible());
        }

        world.startAgain();
        EXPECT_EQ (world.global().isSkippingVersion(), c.skipping);
        // The two answers exclude each other: remind stores today's number and leaves skipping
        // off, while skip turns skipping on and leaves the date at 0.
        EXPECT_EQ (world.global().getRemindDate(), c.remind ? today : 0);
    }
}

TEST_F (NewVersionDialogTest, DownloadOpensTheDownloadPageAndLeavesTheNoticeOpen)
{
    click (dialog->getDownloadButton());

    EXPECT_TRUE (dialog->isVisible());
    // Comparing the whole list also proves that the click caused exactly one request.
    EXPECT_EQ (world.launcher.requests(), juce::StringArray { world.translate ("_download_link") });
    // Both sides of the check above come from the same translation, so this one looks at the
    // address itself.
    EXPECT_TRUE (world.launcher.requests()[0].startsWith ("https://"));
}
}
