// The first-run set-up page on the real engine: its widgets bound as its table says, the end of
// the first run (the three files written once each, the chanter mode switch shown again, the page
// closed), and the help buttons, which open only the current language's manual and tutorials.
#include "ui/panels/InitPanel.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvTextButton.h"

#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;
using namespace ZelvIds;

class InitPanelTest : public ::testing::Test
{
protected:
    void click (juce::Button& button)
    {
        button.triggerClick();
        zelvtest::pumpMessages (20);
    }

    ZelvBoolParameter& needInit() const { return *world.global().getBoolParameter (NEED_INIT); }
    ZelvBoolParameter& modeSwitch() const { return *world.presets().getBoolParameter (MIDI_CHANTER_MODE_MGT_ON); }

    FactoryWorld world;
    ZVMainFrame frame { world.context() };
    InitPanel& page = frame.getInitPanel();
};

TEST_F (InitPanelTest, TheWidgetsAreBoundAsTheTableSaysAndFollowTheirParameters)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (InitPanel::rows, world.context(), page.getLocalBounds()).isEmpty());
    EXPECT_EQ (page.getLocalBounds(), juce::Rectangle<int> (0, 0, 1024, 620));

    auto& widgets = page.getWidgets();
    auto& language = widgets.get<ZelvComboBox> ("language");
    auto& notation = widgets.get<ZelvComboBox> ("notation");
    auto& controller = widgets.get<ZelvComboBox> ("controller");
    EXPECT_EQ (language.getParameter(), world.global().getStringEnumParameter (LANGUAGE));
    EXPECT_EQ (notation.getParameter(), world.global().getStringEnumParameter (NOTATION));
    EXPECT_EQ (controller.getParameter(), world.presets().getStringEnumParameter (MIDI_CONTROLER_DEFAULT_TYPE));
    EXPECT_GE (controller.getNumItems(), 1);
    EXPECT_EQ (controller.getItemText (0), world.translate ("_midi_keyboard"));

    // The lists follow their parameters, and a choice in a list reaches its parameter.
    world.global().getStringEnumParameter (NOTATION)->setSelectedValue (2, false);
    zelvtest::pumpMessages (10);
    EXPECT_EQ (notation.getSelectedId(), 2);
    language.setSelectedId (FactoryWorld::spanish, juce::sendNotificationSync);
    zelvtest::pumpMessages (10);
    EXPECT_EQ (world.global().getStringEnumParameter (LANGUAGE)->getSelectedValue(), FactoryWorld::spanish);

    // The keynote example shows the current configuration's note as it changes.
    auto& keynote = widgets.get<ZelvLabel> ("keynote");
    auto& bb3 = *world.presets().getNoteParameter (MIDI_BB3_EQUIV);
    bb3.setNote (bb3.getNote() + 2, false);
    zelvtest::pumpMessages (10);
    EXPECT_EQ (keynote.getText(), bb3.getValueText());

    // The touch-screen switch and lamp are bound but never shown here.
    auto& touch = *world.global().getBoolParameter (TOUCH_SCREEN);
    EXPECT_EQ (widgets.get<ZelvTextButton> ("touchScreen").getParameter(), &touch);
    EXPECT_EQ (widgets.get<ZelvImageButton> ("touchScreenLamp").getParameter(), &touch);
    touch.setBoolValue (! touch.getBoolValue(), false, false);
    touch.setHidden (false);
    zelvtest::pumpMessages (10);
    EXPECT_FALSE (widgets.find ("touchScreen")->isVisible());
    EXPECT_FALSE (widgets.find ("touchScreenLamp")->isVisible());
}

TEST_F (InitPanelTest, EveryTextButTheGreetingFollowsTheLanguage)
{
    auto& heading = page.getWidgets().get<ZelvLabel> ("heading");
    auto& welcome = page.getWidgets().get<ZelvLabel> ("welcome");
    const auto englishHeading = heading.getText();

    world.setLanguage (FactoryWorld::french);
    EXPECT_NE (heading.getText(), englishHeading);
    EXPECT_EQ (heading.getText(), world.translate ("_a_few_steps_to_configure_zelvane"));
    EXPECT_EQ (page.getContinueButton().getButtonText(), world.translate ("_continue"));
    EXPECT_EQ (welcome.getText(), "Welcome/Bienvenue/Bienvenid@!");
}

TEST_F (InitPanelTest, ContinueEndsTheFirstRunWritingEachFileOnceAndShowsTheModeSwitchAgain)
{
    ASSERT_TRUE (needInit().getBoolValue());   // an empty user folder
    ASSERT_TRUE (modeSwitch().isHidden());
    const auto modeValue = modeSwitch().getBoolValue();
    ASSERT_TRUE (page.isVisible());   // shown by the frame for the first run

    zelvtest::FolderWrites writes (world.userFolder());
    click (page.getContinueButton());

    EXPECT_FALSE (needInit().getBoolValue());
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (modeSwitch().isHidden());
    EXPECT_EQ (modeSwitch().getBoolValue(), modeValue);
    for (const auto* file : { "zv_local_prefs.xml", "zelv_config.xml", "zv_shared_pc_list.csv" })
    {
        EXPECT_TRUE (world.userFolder().getChildFile (file).existsAsFile()) << file;
        EXPECT_EQ (writes.count (file), 1) << file;
    }

    // A second set-up page (another editor opened meanwhile): continue shows the switch and
    // closes, and writes nothing, the first run having ended already.
    InitPanel second (world.context(), frame);
    second.setVisible (true);
    modeSwitch().setHidden (true);
    zelvtest::FolderWrites again (world.userFolder());
    click (second.getContinueButton());
    EXPECT_FALSE (second.isVisible());
    EXPECT_FALSE (modeSwitch().isHidden());
    for (const auto* file : { "zv_local_prefs.xml", "zelv_config.xml", "zv_shared_pc_list.csv" })
        EXPECT_EQ (again.count (file), 0) << file;
}

TEST_F (InitPanelTest, TheHelpButtonsOpenTheManualFileAndTheTutorialsLinkOfTheLanguage)
{
    struct Case
    {
        int language;
        const char* manual;
    };

    for (const auto& c : { Case { FactoryWorld::english, "zelvane_manual_en.html" },
                           Case { FactoryWorld::french, "zelvane_manual_fr.html" } })
    {
        world.setLanguage (c.language);
        const auto before = world.launcher.requests().size();
        click (page.getManualButton());
        click (page.getTutorialsButton());

        const auto requests = world.launcher.requests();
        ASSERT_EQ (requests.size(), before + 2);
        const juce::File manual (requests[before]);
        EXPECT_EQ (manual.getFileName(), c.manual);
        EXPECT_TRUE (manual.existsAsFile());
        EXPECT_TRUE (requests[before + 1].startsWith ("https://")) << requests[before + 1];
        EXPECT_EQ (requests[before + 1], world.context().getTranslation()->getTutorialLink());
    }
}
}
