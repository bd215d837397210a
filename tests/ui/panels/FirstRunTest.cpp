// A first run on an empty user folder, as the piper meets it: the set-up page over the quick
// start page, continue writes the preferences, the MIDI configuration and the program-change
// list once each, the quick start page closes onto the home page, and the next start of the
// program goes straight to the home page.
#include "ui/ZVMainFrame.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"

#include "EditorFixtures.h"
#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;

const char* const ownFiles[] { "zv_local_prefs.xml", "zelv_config.xml", "zv_shared_pc_list.csv" };

TEST (ZelvFirstRun, TheSetUpPageShowsOnceAndContinueWritesTheOwnFilesOnceEach)
{
    FactoryWorld world ("zelvfirstrun");
    ASSERT_TRUE (world.userFolder().findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());

    {
        ZVMainFrame frame (world.context());
        frame.setVisible (true);
        auto& setUp = frame.getInitPanel();
        auto& quickStart = frame.getQuickStartPanel();
        ASSERT_TRUE (setUp.isVisible() && quickStart.isVisible());
        EXPECT_FALSE (frame.getNewVersionDialog().isVisible());
        auto* hit = frame.getComponentAt (500, 300);
        EXPECT_TRUE (hit == &setUp || setUp.isParentOf (hit));

        zelvtest::FolderWrites writes (world.userFolder());
        zelvtest::Finger (setUp.getContinueButton()).tap();
        zelvtest::pumpMessages (50);

        EXPECT_FALSE (setUp.isVisible());
        EXPECT_TRUE (quickStart.isVisible());
        for (const auto* file : ownFiles)
            EXPECT_EQ (writes.count (file), 1) << file;

        zelvtest::Finger (quickStart.getContinueButton()).tap();
        zelvtest::pumpMessages (10);
        EXPECT_FALSE (quickStart.isVisible());
        EXPECT_TRUE (zelvtest::isShowing (*frame.getPage (ZVMainFrame::home), frame));
        auto* home = frame.getPage (ZVMainFrame::home);
        EXPECT_TRUE (home->isParentOf (frame.getComponentAt (300, 300)) || frame.getComponentAt (300, 300) == home);
    }

    world.startAgain();
    EXPECT_FALSE (world.global().getBoolParameter (ZelvIds::NEED_INIT)->getBoolValue());

    ZVMainFrame frame (world.context());
    frame.setVisible (true);
    EXPECT_FALSE (frame.getInitPanel().isVisible());
    EXPECT_FALSE (frame.getQuickStartPanel().isVisible());
    EXPECT_EQ (frame.getCurrentTab(), ZVMainFrame::home);
    EXPECT_TRUE (zelvtest::isShowing (*frame.getPage (ZVMainFrame::home), frame));
}
}
