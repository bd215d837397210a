// The tuning page in the editor of an instance over the factory library: its tables, the
// widgets following their parameters, and its buttons.
#include "ui/panels/FineTuningPanel.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZVMainFrame.h"

#include "EditorFixtures.h"
#include "MessagePump.h"
#include "PageChecks.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::Binding;
using zelvtest::Follows;
using namespace ZelvIds;

// Members are built in the order they are declared: the world first, then the editor opened from
// it, then the page looked up in that editor's frame. Moving one above the member it reads from
// would use it before it exists. The cast relies on the frame keeping a FineTuningPanel under the
// fineTuning index.
class FineTuningPanelTest : public ::testing::Test
{
protected:
    zelvtest::EditorWorld world;
    ZVMainFrame& frame = world.openEditor().getMainFrame();
    FineTuningPanel& page = *dynamic_cast<FineTuningPanel*> (frame.getPage (ZVMainFrame::fineTuning));

    ZelvBoolParameter& flag (const juce::String& id) const { return *world.presets().getBoolParameter (id); }
};

TEST_F (FineTuningPanelTest, ItsTablesAreSoundAndItLiesInTheFrameAtItsSize)
{
    // Built from a width and a height alone, the rectangle starts at 0, 0, so both tables are
    // checked in the page's own coordinates. In the frame the page starts at y = 114.
    const juce::Rectangle<int> pageArea (FineTuningPanel::width, FineTuningPanel::height);
    // The problems are joined into one text and compared with an empty one, so a failure prints
    // each problem on its own line.
    EXPECT_EQ (zelvtest::problemsOfWidgetTable (FineTuningPanel::frameRows(), world.context(), pageArea).joinIntoString ("\n"), "");
    EXPECT_EQ (zelvtest::problemsOfWidgetTable (FineTuningPanel::controlRows(), world.context(), pageArea).joinIntoString ("\n"), "");
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 114, 1024, 504));
    // A row that made no widget, or a widget without a row, changes this total.
    EXPECT_EQ (page.getWidgets().size(), (int) (FineTuningPanel::frameRows().size() + FineTuningPanel::controlRows().size()));

    auto& keyboard = page.getKeyboard();
    EXPECT_EQ (keyboard.getName(), "keyboard");
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (32, 101, 958, 88));
    EXPECT_EQ (keyboard.getParentComponent(), &page);
    EXPECT_EQ (keyboard.getNumKeys(), world.presets().getNoteEnumParameter (CHANTER_NOTE)->getNumItems());
    // Without this check, an empty parameter and an empty keyboard would pass the comparison above
    // as 0 == 0.
    EXPECT_GT (keyboard.getNumKeys(), 0);

    // The frames lie under the keyboard, the controls over it.
    const auto depth = [this] (juce::Component* c) { return page.getIndexOfChildComponent (c); };
    // JUCE paints children in index order, so a lower index lies further back.
    EXPECT_LT (depth (page.getWidgets().find ("chanterGroup")), depth (&keyboard));
    EXPECT_GT (depth (page.getWidgets().find ("temperedButton")), depth (&keyboard));
}

TEST_F (FineTuningPanelTest, EveryKindOfWidgetFollowsItsParameter)
{
    // A row without a third member keeps Binding's default way of following. CHANTER_TUNING
    // appears both ways: tuningKnob uses the default, tuningValue is compared by its value text.
    const Binding bindings[] {
        { "gainKnob", CHANTER_GAIN },
        { "tuningKnob", CHANTER_TUNING },
        { "tuningValue", CHANTER_TUNING, Follows::valueText },
        { "attackKnob", CHANTER_ATTACK },
        { "releaseKnob", CHANTER_RELEASE },
        { "sideKnob", CHANTER_SIDE },
        { "temperedButton", TEMPERED },
        { "sampleBox", CHANTER_SAMPLE },
        { "centValue", CHANTER_TUNING_CENT, Follows::valueText },
        { "drone1PanKnob", "DRONE_PAN_1" },
        { "drone2Switch", "DRONE_ON_DR_2" },
        { "drone2NoteValue", "DRONE_TUNING_CENT_2", Follows::valueText },
        { "drone3Octave", "DRONE_DETUNE_3" },
        { "drone3TuningKnob", "DRONE_TUNING_3" },
        { "drone3Sample", "DRONE_SAMPLE_3" },
        // Captions show their parameters' labels, not the keys they were made with.
        { "sideTitle", CHANTER_SIDE, Follows::caption },
        { "chanterListTitle", CHANTER_LIST, Follows::caption },
        { "attackTitle", CHANTER_ATTACK, Follows::caption },
        { "releaseTitle", CHANTER_RELEASE, Follows::caption },
    };

    for (const auto& binding : bindings)
        EXPECT_EQ (zelvtest::bindingProblem (page.getWidgets(), world.context(), binding), "");
}

TEST_F (FineTuningPanelTest, ADroneSwitchTogglesItsOwnDroneOnly)
{
    // The states are read before the click, so the test holds whatever the loaded preset switches
    // on.
    const bool before[] { flag ("DRONE_ON_DR_1").getBoolValue(), flag ("DRONE_ON_DR_2").getBoolValue(),
                          flag ("DRONE_ON_DR_3").getBoolValue() };
    page.getWidgets().get<juce::Button> ("drone2Switch").triggerClick();
    // triggerClick only posts a message; the parameter can change once the queue has been pumped.
    zelvtest::pumpMessages (10);

    EXPECT_EQ (flag ("DRONE_ON_DR_1").getBoolValue(), before[0]);
    EXPECT_NE (flag ("DRONE_ON_DR_2").getBoolValue(), before[1]);
    EXPECT_EQ (flag ("DRONE_ON_DR_3").getBoolValue(), before[2]);
    EXPECT_FALSE (frame.getPresetChooser().isVisible());
}

TEST_F (FineTuningPanelTest, TheDuplicateButtonOpensThePresetChooserToTakeOverTheInstruments)
{
    page.getWidgets().get<juce::Button> ("duplicateTuningButton").triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_TRUE (frame.getPresetChooser().isVisible());

    // What the page asks of the hub: the chooser in its instrument mode.
    zelvtest::RecordingUiHub hub;
    // The hub is declared before the page, so it outlives the page that holds a reference to it.
    FineTuningPanel alone (world.context(), hub);
    alone.getWidgets().get<juce::Button> ("duplicateTuningButton").triggerClick();
    zelvtest::pumpMessages (10);
    // An ASSERT, because the lines below index the first request and must not run on an empty
    // list.
    ASSERT_EQ (hub.requests.size(), 1u);
    EXPECT_EQ (hub.requests[0].kind, "chooser");
    EXPECT_EQ (hub.requests[0].mode, 1);
}
}
