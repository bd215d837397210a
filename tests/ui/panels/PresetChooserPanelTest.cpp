// The preset chooser on the real engine and the factory presets: what an opening lists and
// marks, how a folder narrows the list, and that each mode takes over what it says and nothing
// else.
#include "ui/panels/PresetChooserPanel.h"

#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvTextButton.h"

#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;
using namespace ZelvIds;

// Drives the chooser through its two tabs, folders and presets, and reads the results from the
// engine's list parameters and the pending preset id, where -1 stands for no request.
class PresetChooserPanelTest : public ::testing::Test
{
protected:
    // Hidden at first, so that the first open() is a real change from hidden to visible.
    PresetChooserPanelTest() { chooser.setVisible (false); }

    // Brings the chooser up in the given mode. The mode is passed after the panel is visible, and
    // the pump lets the lists settle before a test reads them.
    void open (int mode)
    {
        chooser.toFront (false);
        chooser.setVisible (true);
        chooser.show (mode);
        zelvtest::pumpMessages (10);
    }

    ZelvStringEnumParameter& list (const char* id) const { return *world.presets().getStringEnumParameter (id); }

    // Keeps the order of the list, so an index in the result equals the row number and can be
    // compared with a tab's marked row.
    juce::Array<int> listed (const char* id) const
    {
        juce::Array<int> values;
        for (int i = 0; i < list (id).getNumItems(); ++i)
            values.add (list (id).getItemValue (i));
        return values;
    }

    // Looked up afresh for every click, because narrowing the list moves a preset to another row.
    int rowOf (ZelvParameterTab& tab, int value) const { return tab.getParameter()->indexOfValue (value); }

    // Selecting a row in the list box goes through the same selection change as a mouse click,
    // without needing a position on the screen.
    void clickRow (ZelvParameterTab& tab, int value)
    {
        tab.getListBox().selectRow (rowOf (tab, value));
        zelvtest::pumpMessages (10);
    }

    // Selects the row first, as the first click of a real double click would, then calls the tab's
    // handler directly with an event whose click count is 2. The row is found once beforehand, so
    // both steps refer to the same one.
    void doubleClickRow (ZelvParameterTab& tab, int value)
    {
        const auto row = rowOf (tab, value);
        tab.getListBox().selectRow (row);
        const auto now = juce::Time::getCurrentTime();
        tab.listBoxItemDoubleClicked (row, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                                             0.0f, &tab, &tab, now, {}, now, 2, false));
        zelvtest::pumpMessages (10);
    }

    FactoryWorld world;
    PresetChooserPanel chooser { world.context() };
};

TEST_F (PresetChooserPanelTest, TheWidgetsAreAsTheTableSaysAndTheListsFollowTheEngine)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (PresetChooserPanel::rows, world.context(), chooser.getLocalBounds())
                     .isEmpty());
    EXPECT_EQ (chooser.getBounds(), juce::Rectangle<int> (0, 0, 1024, 612));
    EXPECT_EQ (chooser.getOkButton().getButtonText(), "OK");
    EXPECT_EQ (chooser.getCancelButton().getButtonText(), world.translate ("_cancel"));

    struct Tab { ZelvParameterTab& tab; const char* name; const char* id; juce::Rectangle<int> bounds; };
    for (const auto& t : { Tab { chooser.getFolderList(), "folderListTab", PRESET_FOLDER_CHOOSER_LIST, { 88, 8, 368, 544 } },
                           Tab { chooser.getPresetList(), "new component", PRESET_CHOOSER_LIST, { 488, 8, 376, 544 } } })
    {
        EXPECT_EQ (t.tab.getName(), t.name);
        EXPECT_EQ (t.tab.getBounds(), t.bounds);
        // Compares addresses: each tab must show the engine's own parameter object, not a copy, or
        // later changes of the list would not reach it.
        ASSERT_EQ (t.tab.getParameter(), &list (t.id));
        EXPECT_FALSE (t.tab.isDeferred());
        EXPECT_EQ (t.tab.getNumRows(), list (t.id).getNumItems());
    }
}

TEST_F (PresetChooserPanelTest, OpeningListsEveryPresetMarksTheCurrentOneAndAFolderNarrowsTheList)
{
    const auto pipes = world.presetId ("Highland Pipes");
    const auto kitchen = world.presetId ("Smallpipe Kitchen Session");
    ASSERT_EQ (world.currentPresetId(), pipes);
    // An id holds its folder in the thousands: 2003 / 1000 * 1000 gives 2000, since integer
    // division drops the rest. The two presets must lie in different folders, otherwise narrowing
    // would prove nothing.
    ASSERT_NE (kitchen / 1000, pipes / 1000);

    open (PresetChooserPanel::loadPreset);
    const auto every = listed (PRESET_CHOOSER_LIST);
    EXPECT_EQ (every.size(), 7);
    EXPECT_TRUE (every.contains (pipes) && every.contains (kitchen));
    // Marked and selected are separate: an opening selects nothing in either list, yet the folder
    // and the preset in use are marked.
    EXPECT_EQ (list (PRESET_CHOOSER_LIST).getSelectedValue(), -1);
    EXPECT_EQ (list (PRESET_FOLDER_CHOOSER_LIST).getSelectedValue(), -1);
    EXPECT_EQ (chooser.getFolderList().getMarkedValue(), pipes / 1000 * 1000);
    EXPECT_EQ (chooser.getFolderList().getMarkedRow(), rowOf (chooser.getFolderList(), pipes / 1000 * 1000));
    EXPECT_EQ (chooser.getPresetList().getMarkedRow(), every.indexOf (pipes));

    // The folder of the current preset comes last on purpose, since the check of the marked row
    // after the loop needs that preset in the narrowed list.
    for (const auto folder : { kitchen / 1000 * 1000, pipes / 1000 * 1000 })
    {
        clickRow (chooser.getFolderList(), folder);
        const auto shown = listed (PRESET_CHOOSER_LIST);
        // Without this an empty list would pass the loop below unchecked.
        EXPECT_FALSE (shown.isEmpty());
        for (const auto id : shown)
            EXPECT_EQ (id / 1000 * 1000, folder);
        EXPECT_EQ (chooser.getPresetList().getNumRows(), shown.size());
    }
    // The marks stay on the current preset, found again in the narrowed list.
    EXPECT_EQ (chooser.getPresetList().getMarkedRow(), listed (PRESET_CHOOSER_LIST).indexOf (pipes));

    // Cancel after choosing applies nothing; the next opening starts from the full list.
    clickRow (chooser.getPresetList(), world.presetId ("Highland Practice"));
    // A preset other than the current one is selected at this point, so a cancel that applied the
    // choice would leave its id pending.
    chooser.getCancelButton().triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_EQ (world.selection().getPendingPresetId(), -1);
    // Opened in another mode than before, which shows that the full list and the cleared selection
    // do not depend on the mode.
    open (PresetChooserPanel::takeOverEffects);
    EXPECT_EQ (listed (PRESET_CHOOSER_LIST), every);
    EXPECT_EQ (list (PRESET_CHOOSER_LIST).getSelectedValue(), -1);
}

TEST_F (PresetChooserPanelTest, TheLoadingModeRequestsOnlyAnotherPresetAndAFolderDoubleClickDoesNothing)
{
    const auto pipes = world.presetId ("Highland Pipes");
    const auto kitchen = world.presetId ("Smallpipe Kitchen Session");

    open (PresetChooserPanel::loadPreset);
    // On a folder the double click must not count as OK; on a preset, further down, it does.
    doubleClickRow (chooser.getFolderList(), kitchen / 1000 * 1000);
    EXPECT_TRUE (chooser.isVisible());

    clickRow (chooser.getPresetList(), pipes);
    chooser.getOkButton().triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_EQ (world.selection().getPendingPresetId(), -1);   // already the current one

    open (PresetChooserPanel::loadPreset);
    chooser.getOkButton().triggerClick();   // nothing chosen
    zelvtest::pumpMessages (10);
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_EQ (world.selection().getPendingPresetId(), -1);

    open (PresetChooserPanel::loadPreset);
    // No OK is needed here: the double click both chooses and accepts. The request stays pending
    // until loadPending carries it out, so the id is checked first and the name afterwards.
    doubleClickRow (chooser.getPresetList(), kitchen);
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_EQ (world.selection().getPendingPresetId(), kitchen);
    ASSERT_TRUE (world.loadPending());
    EXPECT_EQ (world.currentPresetName(), "Smallpipe Kitchen Session");
}

TEST_F (PresetChooserPanelTest, EachModeTakesOverWhatItSaysAndNothingElse)
{
    // What tells the parts of a preset apart: the interval of the third drone to the chanter
    // (instrument part: Kitchen Session's third drone lies a fifth above its keynote), the chanter
    // reverb and the bag valve (effects part), and the chanter, the balance and the name (neither).
    struct Look
    {
        juce::String droneInterval;
        double reverb;
        bool valve;
        juce::String chanter;
        double balance;
        juce::String name;
    };

    // Copies the current values into a Look, so a snapshot stays as it was when other presets are
    // loaded later.
    const auto look = [this]
    {
        auto& r = world.presets();
        return Look { r.getDoubleParameter (droneId (DRONE_DETUNE_, 3))->getValueText(),
                      r.getDoubleParameter (REV_CHT_QTY)->getDoubleValue(),
                      r.getBoolParameter (VALVE_ON)->getBoolValue(), r.getStringEnumParameter (CHANTER_LIST)->getValueText(),
                      r.getDoubleParameter (BALANCE)->getDoubleValue(), world.currentPresetName() };
    };

    // Gives true only if the load ran and the wanted preset is now current, so the assertions
    // below stop the test before it compares snapshots of the wrong preset.
    const auto loadNamed = [this] (const char* name)
    {
        world.engine().requestPreset (world.presetId (name));
        return world.loadPending() && world.currentPresetName() == name;
    };

    // Kitchen Session is loaded first only for its reference values; Highland Pipes comes last and
    // stays current, as the preset that the cases below change and reload.
    ASSERT_TRUE (loadNamed ("Smallpipe Kitchen Session"));
    const auto kitchen = look();
    ASSERT_TRUE (loadNamed ("Highland Pipes"));
    const auto pipes = look();
    // If a value were equal in both presets, taking it over and leaving it alone would look the
    // same, and the checks below would pass for nothing.
    ASSERT_NE (pipes.reverb, kitchen.reverb);
    ASSERT_NE (pipes.valve, kitchen.valve);
    ASSERT_NE (pipes.chanter, kitchen.chanter);
    ASSERT_NE (pipes.balance, kitchen.balance);

    struct Case
    {
        int mode;
        bool instruments, effects;
    };

    // Each mode is expected to change one part and leave the other, so both directions are tested
    // with the same checks.
    for (const auto& c : { Case { PresetChooserPanel::takeOverInstruments, true, false },
                           Case { PresetChooserPanel::takeOverEffects, false, true } })
    {
        SCOPED_TRACE (c.mode);
        // Undoes what the previous case took over; otherwise the effects case would start with the
        // drones of the instruments case.
        world.selection().requestCurrentPresetReload();   // the stored Highland Pipes again
        ASSERT_TRUE (world.loadPending());
        ASSERT_EQ (look().droneInterval, pipes.droneInterval);

        open (c.mode);
        doubleClickRow (chooser.getPresetList(), world.presetId ("Smallpipe Kitchen Session"));
        EXPECT_FALSE (chooser.isVisible());
        EXPECT_EQ (world.selection().getPendingPresetId(), -1);   // at once, no load

        const auto now = look();
        // The drone is only checked for having changed from its starting text or not, whereas the
        // reverb and the valve must equal the value of the expected preset.
        EXPECT_EQ (now.droneInterval != pipes.droneInterval, c.instruments) << now.droneInterval;
        EXPECT_EQ (now.reverb, c.effects ? kitchen.reverb : pipes.reverb);
        EXPECT_EQ (now.valve, c.effects ? kitchen.valve : pipes.valve);
        // Chanter, balance and name belong to neither part, so they must stay those of Highland
        // Pipes in both modes.
        EXPECT_EQ (now.chanter, pipes.chanter);
        EXPECT_EQ (now.balance, pipes.balance);
        EXPECT_EQ (now.name, pipes.name);
    }
}
}
