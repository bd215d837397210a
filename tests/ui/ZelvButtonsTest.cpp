// Text and picture buttons, and the visibility rule they share with the combo box.
#include "ui/ZelvComboBox.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvTextButton.h"

#include "params/ZelvParameterIds.h"

#include "MessagePump.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

using zelvtest::WidgetWorld;

namespace
{
// Gives each test its own parameters and context, since GoogleTest builds a new fixture object for
// every test.
class ZelvButtonsTest : public ::testing::Test
{
protected:
    WidgetWorld world;
};

TEST_F (ZelvButtonsTest, APanelsShowingDoesNotOverrideAParameterThatHidesTheWidget)
{
    // A widget kind with a parameter it can bind to. The maker returns the plain Component, so one
    // loop can run the same steps on widgets of different classes.
    struct Case
    {
        const char* what;
        const char* id;
        std::function<std::unique_ptr<juce::Component> (ZelvContext&, const char*)> make;
    };
    const Case cases[] {
        { "text button", ZelvIds::VALVE_ON, [] (ZelvContext& c, const char* id)
          { auto w = std::make_unique<ZelvTextButton> ("b", "_x"); w->bindToParameter (c, id, false); return std::unique_ptr<juce::Component> (std::move (w)); } },
        { "image button", ZelvIds::VALVE_ON, [] (ZelvContext& c, const char* id)
          { auto w = std::make_unique<ZelvImageButton> ("b"); w->bindToParameter (c, id, false); return std::unique_ptr<juce::Component> (std::move (w)); } },
        { "combo box", ZelvIds::REV_CHT_LIST, [] (ZelvContext& c, const char* id)
          { auto w = std::make_unique<ZelvComboBox> ("b"); w->bindToParameter (c, id, false); return std::unique_ptr<juce::Component> (std::move (w)); } },
    };

    for (const auto& c : cases)
    {
        // findParameter is used rather than a typed getter because the cases mix a switch with a
        // list.
        auto* parameter = world.presets().findParameter (c.id);
        auto widget = c.make (world.context(), c.id);
        widget->setVisible (true);

        parameter->setHidden (true);
        // The widget is checked after the message loop has run, so a change delivered as a message
        // has arrived.
        zelvtest::pumpMessages (5);
        // This is what a panel does when it is shown again. The request must be remembered but not
        // obeyed while the parameter is hidden.
        widget->setVisible (true);
        EXPECT_FALSE (widget->isVisible()) << c.what;

        widget->setVisible (false);
        // Now the other way round: the parameter allows the widget again, but the panel has hidden
        // it, so it stays away. It also leaves the parameter unhidden for the next case, which
        // binds to the same switch.
        parameter->setHidden (false);
        zelvtest::pumpMessages (5);
        EXPECT_FALSE (widget->isVisible()) << c.what << ": the panel hid it";

        // Both sides agree at last. The widget shows just when the panel wants it and the
        // parameter is not hidden.
        widget->setVisible (true);
        EXPECT_TRUE (widget->isVisible()) << c.what;
    }
}

TEST_F (ZelvButtonsTest, ABoundButtonShowsItsSwitchsCaptionAndFollowsANewCaptionKey)
{
    auto* valve = world.presets().getBoolParameter (ZelvIds::VALVE_ON);
    // The button's own key differs from the switch's, so the caption read after binding shows
    // which of the two won.
    ZelvTextButton button ("valveButton", "_cancel");
    button.bindToParameter (world.context(), ZelvIds::VALVE_ON, false);
    EXPECT_EQ (button.getButtonText(), zelvtest::translated ("_valve_on", WidgetWorld::english));

    button.setTextKey ("_cancel");  // shown at the next refresh only, while bound
    EXPECT_EQ (button.getButtonText(), zelvtest::translated ("_valve_on", WidgetWorld::english));

    valve->setLabelKey ("_drones");
    zelvtest::pumpMessages (5);
    // After the refresh the caption comes from the parameter's new key, not from the "_cancel"
    // given to the button above.
    EXPECT_EQ (button.getButtonText(), zelvtest::translated ("_drones", WidgetWorld::english));
    valve->setLabelKey ("_valve_on");
}

TEST_F (ZelvButtonsTest, AnUnboundButtonTogglesNothingButItsListenersHearTheClick)
{
    // Declared before the buttons, so it outlives them, and shared by both to give one total.
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++count; }
        int count = 0;
    } clicks;

    ZelvTextButton text ("menuButtonMenu", "_home");
    ZelvImageButton image ("arrow");
    // The list's type is written out because the two pointers have different types and could not
    // be deduced to a common one.
    for (juce::Button* b : std::initializer_list<juce::Button*> { &text, &image })
    {
        // A new component has no area; the tap needs one to land in.
        b->setBounds (0, 0, 40, 20);
        b->setVisible (true);
        b->addListener (&clicks);
        zelvtest::Finger (*b).tap();
        EXPECT_FALSE (b->getToggleState());
        b->removeListener (&clicks);
    }
    // One click from each button: a missed click gives 1, a doubled one 3 or more.
    EXPECT_EQ (clicks.count, 2);
}

TEST_F (ZelvButtonsTest, OnlyTheOnColourOfATextButtonCanBeSetFromOutside)
{
    // The two buttons are given no colours by the test, so the differences checked below come from
    // construction alone.
    ZelvTextButton menu ("homeButtonMenu", "_home");
    ZelvTextButton push ("okButton", "OK");
    const auto colour = [] (const juce::Component& c, int id) { return c.findColour (id).getARGB(); };

    EXPECT_EQ (colour (menu, juce::TextButton::buttonColourId), 0xffb1b6b1);
    EXPECT_EQ (colour (menu, juce::TextButton::textColourOnId), 0xff000000);
    EXPECT_EQ (colour (menu, juce::TextButton::textColourOffId), 0xff544c42);
    EXPECT_EQ (colour (push, juce::TextButton::buttonColourId), 0xff2d2d2d);
    EXPECT_EQ (colour (push, juce::TextButton::textColourOnId), 0xffcdc8c3);

    // Red is refused for the background and the off text, which keep the values they were built
    // with. The on colour set last is accepted, so the refusal depends on the colour id.
    push.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    push.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    push.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa100));
    EXPECT_EQ (colour (push, juce::TextButton::buttonColourId), 0xff2d2d2d);
    EXPECT_EQ (colour (push, juce::TextButton::textColourOffId), 0xffcdc8c3);
    EXPECT_EQ (colour (push, juce::TextButton::buttonOnColourId), 0xffffa100);
}

TEST (ZelvImageButtonTest, ThePressedOverlayIsLightened)
{
    // Each channel moves towards white: its distance from 255 is multiplied by 0.43478262 and the
    // result cut to a whole number. In the last case 0x80 is 128, and 255 - 127 x 0.43478262 =
    // 199.78, which gives 199 or 0xc7. Alpha is left as it is, so even a fully transparent black
    // has its channels lightened.
    struct Case { juce::uint32 given, applied; };
    const Case cases[] { { 0xff000000, 0xff909090 },   // int (255 - 255 x 0.43478262) = 144
                         { 0xb4000000, 0xb4909090 },   // alpha kept
                         { 0xffffffff, 0xffffffff },
                         { 0x00000000, 0x00909090 },
                         { 0xff804020, 0xffc7ab9e } };

    for (const auto& c : cases)
        EXPECT_EQ (ZelvImageButton::lightenedOverlay (juce::Colour (c.given)).getARGB(), c.applied)
            << juce::String::toHexString ((int) c.given);
}
}
