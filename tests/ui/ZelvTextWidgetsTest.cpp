// Labels, group frames, tab groups and text fields: texts given as keys, values shown as texts.
#include "ui/ParameterChooserPanel.h"
#include "ui/ZelvGroupComponent.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTabGroup.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"

#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringParameter.h"
#include "ui/ZelvLookAndFeel.h"

#include "MessagePump.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

using zelvtest::translated;
using zelvtest::WidgetWorld;

namespace
{
// GoogleTest builds the fixture anew for each test, so every test works on a WidgetWorld of its
// own.
class ZelvTextWidgetsTest : public ::testing::Test
{
protected:
    WidgetWorld world;
};

// The widgets are bound once, then the language is switched three times and each text is read
// again. This works only if a widget goes back to its key at every switch, since a text already
// translated could not be looked up as a key.
TEST_F (ZelvTextWidgetsTest, EveryTextFollowsTheLanguageWithoutRebinding)
{
    auto& context = world.context();
    // Set before anything is bound, because a switch that is on is expected to show _valve_on;
    // when it is off, a label shows nothing.
    world.presets().getBoolParameter (ZelvIds::VALVE_ON)->setBoolValue (true, true, true);

    // An empty parameter id leaves the label with its own key.
    ZelvLabel ownKey ("dronesLabel_rot_deg", "_drones");
    ownKey.bindToParameter (context, {}, false, false, 0);
    // With a parameter id and no value asked for, the parameter's caption _volume takes the place
    // of the label's key; the two keys differ so that a mix-up would show.
    ZelvLabel caption ("volumeLabel_rot_deg", "_volume_unused");
    caption.bindToParameter (context, ZelvIds::VOLUME, false, false, 0);
    ZelvLabel switchCaption ("valveLabel", {});
    switchCaption.bindToParameter (context, ZelvIds::VALVE_ON, false, true, 0);
    ZelvTextButton fixedCaption ("cancelButton", "_cancel");
    fixedCaption.bindToParameter (context, {}, false);
    ZelvTextButton switchButton ("valveButton", "_not_shown");
    switchButton.bindToParameter (context, ZelvIds::VALVE_ON, false);
    ZelvGroupComponent group ("group3_st12", "_drones");
    group.attachTranslation (context);
    ZelvTabGroup tabs;
    tabs.addTab ("_home", juce::Colours::black, new juce::Component(), true);  // added before the translation
    tabs.addTranslatedTab ("_effects", juce::Colours::black, new juce::Component());
    tabs.attachTranslation (context);
    // The key goes in as plain text first, so attaching the translation has to take the text
    // already there as the key.
    ZelvTextEditor field ("presetField");
    field.setText ("_preset");
    field.attachTranslation (context);
    auto& chooserCancel = context.chooserPanel->getCancelButton();

    // Texts are fetched through functions that refer to the widgets above, so that each check
    // reads the present text and not a copy from before the switch.
    struct Shown { const char* what; std::function<juce::String()> text; const char* key; };
    const Shown shown[] { { "label with its own key", [&] { return ownKey.getText(); }, "_drones" },
                          { "label showing its parameter's caption", [&] { return caption.getText(); }, "_volume" },
                          { "label of a switch that is on", [&] { return switchCaption.getText(); }, "_valve_on" },
                          { "button caption", [&] { return fixedCaption.getButtonText(); }, "_cancel" },
                          { "switch button", [&] { return switchButton.getButtonText(); }, "_valve_on" },
                          { "group title", [&] { return group.getText(); }, "_drones" },
                          { "plain tab", [&] { return tabs.getTabNames()[0]; }, "_home" },
                          { "translated tab", [&] { return tabs.getTabNames()[1]; }, "_effects" },
                          { "text field", [&] { return field.getText(); }, "_preset" },
                          { "chooser's cancel button", [&] { return chooserCancel.getButtonText(); }, "_cancel" } };

    // The world starts in English, which the next test relies on, so French is already a change;
    // English comes last to prove the way back.
    for (const int language : { WidgetWorld::french, WidgetWorld::spanish, WidgetWorld::english })
    {
        world.setLanguage (language);

        for (const auto& s : shown)
            EXPECT_EQ (s.text(), translated (s.key, language)) << s.what << " in language " << language;
    }
}

// One flag chooses between caption and value. What the value looks like depends on the parameter:
// a string that is a key is translated, VOLUME and FONDAMENTAL give their value text, and a switch
// that is off gives an empty text.
TEST_F (ZelvTextWidgetsTest, ALabelShowsItsParametersValueOrCaptionByKind)
{
    auto& presets = world.presets();
    presets.getStringParameter (ZelvIds::PRESET_NAME)->setValue ("_tone_grp", true);  // a name that has a translation
    presets.getBoolParameter (ZelvIds::VALVE_ON)->setBoolValue (false, true, true);

    struct Case { const char* id; bool showValue; std::function<juce::String()> expected; };
    const Case cases[] {
        { ZelvIds::VOLUME, false, [] { return translated ("_volume", WidgetWorld::english); } },
        { ZelvIds::VOLUME, true, [&] { return presets.findParameter (ZelvIds::VOLUME)->getValueText(); } },
        { ZelvIds::PRESET_NAME, true, [] { return translated ("_tone_grp", WidgetWorld::english); } },
        { ZelvIds::VALVE_ON, true, [] { return juce::String(); } },  // off: nothing
        { ZelvIds::FONDAMENTAL, true, [&] { return presets.findParameter (ZelvIds::FONDAMENTAL)->getValueText(); } },
    };

    for (const auto& c : cases)
    {
        // No case expects the label's key _own, so a label that kept it would fail.
        ZelvLabel label ("someLabel", "_own");
        label.bindToParameter (world.context(), c.id, false, c.showValue, 0);
        EXPECT_EQ (label.getText(), c.expected()) << c.id << " show value " << c.showValue;
    }
}

// The height comes from the font set before the binding, the face from the style passed to the
// binding. The expected font is asked of the look and feel with the same height and weight.
TEST_F (ZelvTextWidgetsTest, ALabelTakesTheFontOfItsStyleFromTheLookAndFeel)
{
    auto* look = world.context().lookAndFeel;
    ASSERT_NE (look, nullptr);

    for (const int style : { 0, 1, 3, 5 })
    {
        ZelvLabel label ("someLabel", "_drones");
        label.setFont (juce::Font (21.0f, juce::Font::bold));
        label.bindToParameter (world.context(), {}, false, false, style);

        const auto expected = look->getFontForStyle (style, 21.0f, juce::Font::bold);
        EXPECT_EQ (label.getFont().getTypefaceName(), expected.getTypefaceName()) << style;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 21.0f) << style;
    }

    // Without this check the loop would also pass if every style gave the default face.
    ZelvLabel logo ("logoLabel1", "_x");
    logo.bindToParameter (world.context(), {}, false, false, 1);
    EXPECT_NE (logo.getFont().getTypefaceName(), juce::Font().getTypefaceName()) << "style 1 has a face of its own";
}

// A text colour asked for through setColour is not taken as given: the label with _ped in its name
// turns black, the plain one keeps its colour. Two ways lead past the name: setTextColour, and
// style 3 in the binding.
TEST_F (ZelvTextWidgetsTest, OnlyTheNameDecidesALabelsColour)
{
    const auto textColour = [] (const ZelvLabel& l) { return l.findColour (juce::Label::textColourId).getARGB(); };

    ZelvLabel pedal ("midiLabel_ped", "_x");
    const auto pedalBefore = textColour (pedal);
    pedal.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    EXPECT_EQ (textColour (pedal), pedalBefore);
    pedal.setColour (juce::Label::textColourId, juce::Colours::white);
    EXPECT_EQ (textColour (pedal), 0xff000000);

    ZelvLabel plain ("someLabel", "_x");
    const auto plainBefore = textColour (plain);
    plain.setColour (juce::Label::textColourId, juce::Colours::white);
    EXPECT_EQ (textColour (plain), plainBefore);
    plain.setTextColour (juce::Colour (0xff123456));
    EXPECT_EQ (textColour (plain), 0xff123456);

    EXPECT_EQ (textColour (ZelvLabel ("pageTitle", "_x")), 0xff8a817a);
    EXPECT_EQ (textColour (ZelvLabel ("noteLabel_brown", "_x")), 0xffa52a2a);
    EXPECT_EQ (textColour (ZelvLabel ("Title_brown", "_x")), 0xffa52a2a);  // both apply, the later wins

    // The name is the plain one from above, so the different colour comes from style 3.
    ZelvLabel screen ("someLabel", "_x");
    screen.bindToParameter (world.context(), {}, false, false, 3);
    EXPECT_EQ (textColour (screen), 0xff87d0d0);
}

TEST_F (ZelvTextWidgetsTest, ATextFieldShowsItsParametersValueTextAndTypingLeavesTheParameterAlone)
{
    auto* frequency = world.presets().getDoubleParameter (ZelvIds::LA3_FREQUENCY);
    ZelvTextEditor field ("frequencyField");
    field.bindToParameter (world.context(), ZelvIds::LA3_FREQUENCY, false);
    EXPECT_EQ (field.getText(), frequency->getValueText());

    // Return is pressed and the messages are pumped, so a write from the field would have arrived
    // by the check. Comparing with the default works because nothing has set the parameter yet.
    field.insertTextAtCaret ("999");
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    zelvtest::pumpMessages (5);
    EXPECT_DOUBLE_EQ (frequency->getDoubleValue(), frequency->getDefault());

    // The panel owning the field commits what was typed; the field then shows the stored value.
    frequency->setDoubleValue (442.5, false, false);
    // The new value reaches the field through the message loop and replaces the typed 999.
    zelvtest::pumpMessages (5);
    EXPECT_EQ (field.getText(), frequency->getValueText());
    EXPECT_TRUE (field.getText().contains ("442.5"));
}

TEST_F (ZelvTextWidgetsTest, TabsSwitchPages)
{
    ZelvTabGroup tabs;
    // The group needs a size, or its tab buttons would have no area to tap.
    tabs.setBounds (0, 0, 400, 300);
    // Raw pointers, kept to ask for each page's visibility before and after the switch.
    auto* first = new juce::Component();
    auto* second = new juce::Component();
    tabs.addTranslatedTab ("_home", juce::Colours::black, first);
    tabs.addTranslatedTab ("_effects", juce::Colours::black, second);
    tabs.attachTranslation (world.context());
    // The first tab is chosen explicitly, so that the later change to index 1 can be put down to
    // the tap.
    tabs.setCurrentTabIndex (0);

    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_TRUE (first->isVisible());

    zelvtest::Finger (*tabs.getTabbedButtonBar().getTabButton (1)).tap();

    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);
    EXPECT_TRUE (second->isVisible());
    EXPECT_FALSE (first->isVisible());
}
}
