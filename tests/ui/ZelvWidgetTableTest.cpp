// A page built from its table: every row becomes its widget, bound, placed and nested as the row
// says; and the table checker finds the mistakes a page's table can hold.
#include "ui/ZelvWidgetTable.h"

#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "ui/LevelMeter.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"

#include "MessagePump.h"
#include "WidgetFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

using zelvtest::WidgetWorld;
using Row = ZelvWidgetRow;

namespace
{
// The rows are built in order, and "frame" comes first because "laValue" and "volume" name it as
// their parent. Their bounds count from the frame's corner: the label at 8, 8 inside a frame at
// 10, 10 lands at 18, 18 on the page. The checker test expects this same table to give no problems
// on a page of 1024 by 488, so a row added here must fit in that size too.
const ZelvWidgetRow samplePage[] {
    { "frame", "new group", Row::zelvGroup, "", "", { 10, 10, 300, 200 } },
    { "laValue", "laValueLabel_lcd", Row::valueLabel, "_la3_frequency", ZelvIds::LA3_FREQUENCY, { 8, 8, 102, 28 },
      { .fontHeight = 20, .fontStyle = 3, .justification = juce::Justification::centred, .parent = "frame" } },
    { "volume", "volumeSlider_B", Row::rotarySlider, "", ZelvIds::VOLUME, { 120, 8, 88, 88 },
      { .listened = true, .parent = "frame" } },
    { "drones", "new button", Row::textButton, "ON / OFF", ZelvIds::DRONE_ON_GEN, { 320, 10, 94, 38 },
      { .colour = 0xff008000, .listened = true } },
    { "title", "volumeTitle", Row::label, "_volume_title", "", { 320, 60, 144, 40 }, { .fontHeight = 34, .fontStyle = 1 } },
    { "meter", "levelMeter", Row::levelMeter, "", "", { 420, 10, 64, 136 } },
};

// One object serves as both listener arguments of build(). The two counts stay apart, so a call
// that reaches the wrong kind of listener shows up.
struct CountingListener : juce::Button::Listener, juce::Slider::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void sliderValueChanged (juce::Slider*) override { ++moves; }
    int clicks = 0, moves = 0;
};

class ZelvWidgetTableTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the world outlives the page and the listener.
    // Each test's table is a local object and goes before all three.
    WidgetWorld world;
    juce::Component page;
    CountingListener listener;
};

TEST_F (ZelvWidgetTableTest, EveryRowBecomesItsWidgetBoundPlacedAndNested)
{
    page.setSize (1024, 488);
    ZelvWidgetTable widgets (world.context());
    widgets.build (samplePage, page, &listener, &listener);

    // This stops the test on a wrong count, before the lines below dereference what find()
    // returns.
    ASSERT_EQ (widgets.size(), 6);
    auto& frame = *widgets.find ("frame");
    auto& la = widgets.get<ZelvLabel> ("laValue");
    EXPECT_EQ (la.getParentComponent(), &frame);
    EXPECT_EQ (la.getBounds(), juce::Rectangle<int> (8, 8, 102, 28));
    EXPECT_EQ (la.getName(), "laValueLabel_lcd");
    EXPECT_EQ (la.getParameterId(), ZelvIds::LA3_FREQUENCY);
    EXPECT_FALSE (la.isEditableOnSingleClick() || la.isEditableOnDoubleClick());
    EXPECT_EQ (widgets.get<ZelvSlider> ("volume").getParameterId(), ZelvIds::VOLUME);
    EXPECT_EQ (widgets.get<ZelvTextButton> ("drones").getParameterId(), ZelvIds::DRONE_ON_GEN);
    EXPECT_EQ (widgets.find ("meter")->getName(), "levelMeter");
    EXPECT_EQ (widgets.find ("drones")->getParentComponent(), &page);
    EXPECT_TRUE (widgets.find ("title")->isVisible());
    // An unknown field gives a null pointer, and a component that no row made, such as the page
    // itself, gives an empty field name.
    EXPECT_EQ (widgets.find ("nothing"), nullptr);
    EXPECT_EQ (widgets.fieldOf (widgets.find ("volume")), "volume");
    EXPECT_EQ (widgets.fieldOf (&page), "");

    // The parameter's value reaches the label through the message loop.
    world.presets().getDoubleParameter (ZelvIds::LA3_FREQUENCY)->setDoubleValue (445.0, false, true);
    // The label takes the new value when messages are handled, so without the pump the next check
    // could read the old text. That check looks at the beginning of the text, which leaves room
    // for decimals or a unit after 445.
    zelvtest::pumpMessages (50);
    EXPECT_TRUE (la.getText().startsWith ("445"));

    // Listened widgets reach the page's listener; a click also toggles the bound switch.
    auto& drones = widgets.get<ZelvTextButton> ("drones");
    // The switch is compared with its own earlier state, so the test does not depend on whether
    // the drones start on or off.
    const auto wasOn = drones.getToggleState();
    // triggerClick() posts the click as a message. The count and the toggle state change once the
    // pump has delivered it.
    drones.triggerClick();
    zelvtest::pumpMessages (50);
    EXPECT_EQ (listener.clicks, 1);
    EXPECT_NE (drones.getToggleState(), wasOn);
    // A synchronous notification reaches the listener before setValue() returns, so no pump is
    // needed here. The count of exactly 1 also shows that building and binding the slider did not
    // call the page's listener.
    widgets.get<ZelvSlider> ("volume").setValue (-10.0, juce::sendNotificationSync);
    EXPECT_EQ (listener.moves, 1);

    // A page's layout puts the widgets it names back in their rows' places, and only those.
    for (auto* field : { "volume", "title", "meter" })
        widgets.find (field)->setTopLeftPosition (1, 1);
    // "nothing" is no field of the table and must be passed over without harm. "meter" is left out
    // on purpose, so it has to stay at 1, 1 where the loop above moved it.
    const char* const placed[] { "volume", "title", "nothing" };
    // The second call shows that placing is repeatable: the bounds come from the rows and are not
    // added to the current position.
    widgets.placeAsBuilt (placed);
    widgets.placeAsBuilt (placed);
    EXPECT_EQ (widgets.find ("volume")->getBounds(), juce::Rectangle<int> (120, 8, 88, 88));
    EXPECT_EQ (widgets.find ("title")->getBounds(), juce::Rectangle<int> (320, 60, 144, 40));
    EXPECT_EQ (widgets.find ("meter")->getPosition(), juce::Point<int> (1, 1));
}

TEST_F (ZelvWidgetTableTest, AWidgetWhoseParameterIsHiddenWhenItIsBuiltShowsOnlyWhenTheParameterDoes)
{
    // One widget of each way of following the hidden flag: labels, sliders and text fields, and
    // the buttons and combo boxes a page may also hide.
    const ZelvWidgetRow rows[] {
        { "label", "laValueLabel_lcd", Row::valueLabel, "", ZelvIds::LA3_FREQUENCY, { 0, 0, 100, 20 } },
        { "knob", "volumeSlider_B", Row::rotarySlider, "", ZelvIds::VOLUME, { 0, 30, 40, 40 } },
        { "field", "nameEditor", Row::textEditor, "", ZelvIds::PRESET_NAME, { 0, 80, 200, 30 } },
        { "switch", "new button", Row::textButton, "", ZelvIds::DRONE_ON_GEN, { 0, 120, 90, 38 } },
        { "list", "new zelv combo box", Row::comboBox, "", ZelvIds::CHANTER_LIST, { 0, 170, 200, 32 } },
    };
    // These are the same five parameters the rows above bind. A row added there needs its id here,
    // or its widget would stay visible and fail the first check.
    const char* ids[] { ZelvIds::LA3_FREQUENCY, ZelvIds::VOLUME, ZelvIds::PRESET_NAME, ZelvIds::DRONE_ON_GEN,
                        ZelvIds::CHANTER_LIST };

    // The flags are set before the build, so a widget that reacted to later changes alone, without
    // reading the flag when it is bound, would show up here.
    for (auto* id : ids)
        world.presets().findParameter (id)->setHidden (true);

    page.setSize (1024, 488);
    ZelvWidgetTable widgets (world.context());
    widgets.build (rows, page);

    for (auto& field : widgets.fields())
        EXPECT_FALSE (widgets.find (field)->isVisible()) << field;

    for (auto* id : ids)
        world.presets().findParameter (id)->setHidden (false);

    // The widgets get a chance to follow the changed flags through the message loop before they
    // are looked at.
    zelvtest::pumpMessages (20);

    for (auto& field : widgets.fields())
        EXPECT_TRUE (widgets.find (field)->isVisible()) << field;
}

TEST_F (ZelvWidgetTableTest, TheCheckerFindsEveryKindOfMistakeInATable)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (samplePage, world.context(), { 0, 0, 1024, 488 }).isEmpty());

    // Seven rows give six problems, reported in row order. "wide" ends at 1000 + 100 = 1100, past
    // the page's 1024. "inner" adds no problem: its parent "knob" is named earlier, and 1, 1, 5, 5
    // lies within the knob's 10 by 10. For "lamp" the picture complained of is the one for the
    // pressed state.
    const ZelvWidgetRow faulty[] {
        { "a", "x", Row::label, "", "NO_SUCH_PARAMETER", { 0, 0, 10, 10 } },
        { "a", "x", Row::label, "", "", { 0, 0, 10, 10 } },
        { "knob", "x", Row::rotarySlider, "", ZelvIds::DRONE_ON_GEN, { 0, 0, 10, 10 } },
        { "orphan", "x", Row::label, "", "", { 0, 0, 10, 10 }, { .parent = "later" } },
        { "wide", "x", Row::label, "", "", { 1000, 0, 100, 10 } },
        { "inner", "x", Row::label, "", "", { 1, 1, 5, 5 }, { .parent = "knob" } },
        { "lamp", "x", Row::imageButton, "", "", { 0, 0, 10, 10 }, { .normalPicture = "lamp", .downPicture = "lamp_lt" } },
    };
    const auto problems = zelvtest::problemsOfWidgetTable (faulty, world.context(), { 0, 0, 1024, 488 });
    // A shorter list fails the checks below without a crash, because a StringArray gives an empty
    // string for an index past its end.
    EXPECT_EQ (problems.size(), 6) << problems.joinIntoString ("\n");
    EXPECT_TRUE (problems[0].contains ("NO_SUCH_PARAMETER"));
    EXPECT_TRUE (problems[1].contains ("twice"));
    EXPECT_TRUE (problems[2].contains ("does not fit"));
    EXPECT_TRUE (problems[3].contains ("not named before"));
    EXPECT_TRUE (problems[4].contains ("outside"));
    EXPECT_TRUE (problems[5].contains ("lamp_lt"));
}

TEST_F (ZelvWidgetTableTest, AnImageButtonUnderTheMouseShowsItsPictureInTheOverOverlay)
{
    // The two rows differ in their overlay alone, so a difference in the painted pixel comes from
    // it. They share one place on the page, which does no harm because each button is painted by
    // itself.
    const ZelvWidgetRow rows[] {
        { "plain", "new button", Row::imageButton, "", "", { 0, 0, 42, 41 }, { .normalPicture = "lamp" } },
        { "greyed", "new button", Row::imageButton, "", "", { 0, 0, 42, 41 },
          { .normalPicture = "lamp", .overOverlay = 0xff808080 } },
    };
    page.setSize (100, 100);
    ZelvWidgetTable widgets (world.context());
    widgets.build (rows, page);

    const auto centreUnderMouse = [&] (const char* field)
    {
        auto& button = widgets.get<ZelvImageButton> (field);
        // Setting the state directly stands in for a real mouse over the button.
        button.setState (juce::Button::buttonOver);
        // 21, 20 is the middle of a picture area of 42 by 41. The overlay colour has full alpha,
        // so over the lamp's picture it must come out exactly, with nothing of the picture's own
        // colour mixed in.
        return zelvtest::paintToImage (button).getPixelAt (21, 20);
    };
    EXPECT_EQ (centreUnderMouse ("greyed"), juce::Colour (0xff808080));
    EXPECT_NE (centreUnderMouse ("plain"), juce::Colour (0xff808080));
}
}
