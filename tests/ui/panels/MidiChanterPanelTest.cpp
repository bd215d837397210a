// The MIDI tab and its chanter page on a plug-in instance: the tabs, the page's widgets on the
// current configuration, the rename through the editor's dialog, and a second instance that
// follows an edit of the configuration both share.
#include "ui/panels/MidiChanterPanel.h"

#include "midi/MIDIControllerPanel.h"
#include "midi/MidiChanterConfiguration.h"
#include "params/ZelvDoubleParameter.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"

#include "MidiPageFixtures.h"
#include "WidgetTableChecks.h"

namespace
{
using zelvtest::pumpMessages;

// The base fixture is complete before the tab is built, so context() can be used in the member's
// initialiser, and the tab is destroyed before the base. The tab stands alone without an editor,
// so a test that needs a hub for dialogs puts one into the context itself. Tests act on widgets
// through page() and read the parameters through flag() and choice(), or the other way round.
class MidiChanterPanelTest : public zelvtest::MidiPageTest
{
protected:
    MIDIControllerPanel& page() { return tab->getControllerPanel(); }
    // flag and choice dereference the lookup at once, so the id must belong to a parameter of that
    // type.
    ZelvBoolParameter& flag (const char* id) { return *presets().getBoolParameter (id); }
    ZelvStringEnumParameter& choice (const char* id) { return *presets().getStringEnumParameter (id); }

    std::unique_ptr<MidiChanterPanel> tab = std::make_unique<MidiChanterPanel> (context());
};

TEST_F (MidiChanterPanelTest, ThreePagesUnderTabsAlongTheBottomNamedInTheLanguage)
{
    auto& tabs = tab->getTabs();
    EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> (0, 0, 1024, 488));
    // Of the 488 pixels of height the bar takes 40, which leaves 448 for a page. That is the
    // height the widget table is checked against in the next test.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 8, 1024, 488));
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (tabs.getTabBarDepth(), 40);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    ASSERT_EQ (tabs.getNumTabs(), 3);

    const char* keys[] { "_midi_chanter", "_midi_parameter", "_midi_console" };

    // The language changes while the tab is alive, so the names have to be renewed on the existing
    // tabs, not just set when they are made.
    for (const int language : { zelvtest::WidgetWorld::english, zelvtest::WidgetWorld::french })
    {
        setLanguage (language);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (tabs.getTabNames()[i], translate (keys[i])) << keys[i];
    }

    // Were the key missing from the translations and handed back as it is, the loop above could
    // pass with raw keys on the tabs. This rules that out for the first one.
    EXPECT_NE (translate ("_midi_chanter"), "_midi_chanter");
    EXPECT_EQ (tabs.getTabContentComponent (0), &tab->getControllerPanel());
}

TEST_F (MidiChanterPanelTest, EveryWidgetLiesOnThePageAndBindsTheCurrentConfiguration)
{
    // The part of the page the tabs leave visible.
    const auto problems = zelvtest::problemsOfWidgetTable (MIDIControllerPanel::widgetRows(), context(),
                                                           { 0, 0, 1024, 448 });
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // Widget -> parameter: each shows its parameter now and after a change made elsewhere.
    const struct { const char* field; const char* id; } bindings[] {
        { "chanterOn", ZelvIds::MIDI_CHANTER_ON },         { "chanterOnLamp", ZelvIds::MIDI_CHANTER_ON },
        { "keyboardOn", ZelvIds::MIDI_KEYBOARD_ON },       { "keyboardOnLamp", ZelvIds::MIDI_KEYBOARD_ON },
        { "velocity", ZelvIds::MIDI_VELOCITY },            { "velocityLamp", ZelvIds::MIDI_VELOCITY },
        { "aftertouch", ZelvIds::MIDI_AFTERTOUCH },        { "aftertouchLamp", ZelvIds::MIDI_AFTERTOUCH },
        { "modeManagement", ZelvIds::MIDI_CHANTER_MODE_MGT_ON },
        { "modeManagementLamp", ZelvIds::MIDI_CHANTER_MODE_MGT_ON },
    };

    // Here the change goes from parameter to widget. Each parameter has two rows, a button and its
    // lamp, so the loop flips it twice, and the second row also starts from the value the first
    // one left.
    for (const auto& b : bindings)
    {
        auto& widget = dynamic_cast<juce::Button&> (*page().find (b.field));
        auto& p = flag (b.id);
        EXPECT_EQ (widget.getToggleState(), p.getBoolValue()) << b.field;
        p.setBoolValue (! p.getBoolValue(), false, true);
        // The widget is told of the change through the message queue, hence the pump before its
        // state is read again.
        pumpMessages (5);
        EXPECT_EQ (widget.getToggleState(), p.getBoolValue()) << b.field;
    }

    // Here the change goes from widget to parameter, and the values are item ids, not positions in
    // the list. The configuration comes last because choosing it changes which configuration the
    // page edits: the rows before it act on the one current at the start, the knobs below on the
    // one with id 3.
    const struct { const char* field; const char* id; int value; } lists[] {
        { "chanterChannel", ZelvIds::MIDI_CHANTER_CHANNEL, 5 },
        { "keyboardChannel", ZelvIds::MIDI_KEYBOARD_CHANNEL, 3 },
        { "droneChannel", ZelvIds::MIDI_DRONE_CHANNEL, 16 },
        { "droneStartMode", ZelvIds::MIDI_DRONE_START_MODE, 4 },
        { "droneStartLength", ZelvIds::MIDI_DRONE_START_LENGTH, 1 },
        { "aftertouchSpeed", ZelvIds::MIDI_AFTERTOUCH_SPEED, 2 },
        { "configuration", ZelvIds::MIDI_CURRENT_MIDI_CONFIGURATION, 3 },
    };

    for (const auto& l : lists)
    {
        auto& box = page().get<ZelvComboBox> (l.field);
        EXPECT_EQ (box.getParameter(), &choice (l.id)) << l.field;
        // The synchronous notification runs the listeners inside this call, so the parameter can
        // be read on the next line without pumping.
        box.setSelectedId (l.value, juce::sendNotificationSync);
        EXPECT_EQ (choice (l.id).getSelectedValue(), l.value) << l.field;
    }

    // A JUCE slider fits a value into its range and step before it passes it on. The values here
    // must therefore be ones the slider can hold exactly, or the comparison fails although the
    // binding works.
    const struct { const char* field; const char* id; double value; } knobs[] {
        { "keyboardDetune", ZelvIds::MIDI_KEYBOARD_DETUNE, -5.0 },
        { "holdTimeKnob", ZelvIds::MIDI_HOLDTIME, 0.5 },
        { "pitchBendRange", ZelvIds::MIDI_PITCHBEND_RANGE, 7.0 },
        { "aftertouchRange", ZelvIds::MIDI_AFTERTOUCH_RANGE, 1.5 },
    };

    for (const auto& k : knobs)
    {
        auto& slider = page().get<ZelvSlider> (k.field);
        slider.setValue (k.value, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (presets().getDoubleParameter (k.id)->getDoubleValue(), k.value) << k.field;
    }

    pumpMessages (5);
    EXPECT_EQ (page().get<ZelvLabel> ("keyboardDetuneValue").getText(),
               presets().getDoubleParameter (ZelvIds::MIDI_KEYBOARD_DETUNE)->getValueText());
    // This pins the shown number itself, since the comparison above would also pass if label and
    // parameter agreed on a wrong value. Text after the number is left open.
    EXPECT_TRUE (page().get<ZelvLabel> ("keyboardDetuneValue").getText().startsWith ("-5"));
}

TEST_F (MidiChanterPanelTest, ALampAndItsButtonToggleOneSwitchAndLightTogether)
{
    auto& lamp = page().get<ZelvImageButton> ("velocityLamp");
    auto& button = page().get<ZelvTextButton> ("velocity");
    // The starting value is kept, so the test does not depend on the default: the lamp's click
    // must give its opposite, and the button's click must bring it back.
    const bool before = flag (ZelvIds::MIDI_VELOCITY).getBoolValue();

    lamp.triggerClick();
    pumpMessages (10);
    EXPECT_NE (flag (ZelvIds::MIDI_VELOCITY).getBoolValue(), before);
    EXPECT_EQ (lamp.getToggleState(), ! before);
    EXPECT_EQ (button.getToggleState(), ! before);

    button.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (flag (ZelvIds::MIDI_VELOCITY).getBoolValue(), before);
    EXPECT_EQ (lamp.getToggleState(), before);
    EXPECT_EQ (button.getToggleState(), before);
}

TEST_F (MidiChanterPanelTest, DroneWidgetsShowWhatTheStartModeUsesAndTheCountdownOnlyDuringLearn)
{
    // Modes 1 and 2 use none of the three settings, mode 3 uses the channel and the length, and
    // mode 4 adds the note. The caption goes with the channel list, and the value label with the
    // note knob, so that neither is left standing alone.
    const struct { int mode; bool channel, note, length; } modes[] {
        { 1, false, false, false }, { 2, false, false, false }, { 3, true, false, true }, { 4, true, true, true } };

    for (const auto& m : modes)
    {
        page().get<ZelvComboBox> ("droneStartMode").setSelectedId (m.mode, juce::sendNotificationSync);
        pumpMessages (5);
        EXPECT_EQ (page().find ("droneChannel")->isVisible(), m.channel) << m.mode;
        EXPECT_EQ (page().find ("droneChannelCaption")->isVisible(), m.channel) << m.mode;
        EXPECT_EQ (page().find ("droneNoteKnob")->isVisible(), m.note) << m.mode;
        EXPECT_EQ (page().find ("droneNoteValue")->isVisible(), m.note) << m.mode;
        EXPECT_EQ (page().find ("droneStartLength")->isVisible(), m.length) << m.mode;
        EXPECT_TRUE (page().find ("droneTitle")->isVisible());
    }

    // The state before the learn is checked first: no countdown and nothing to give back. The last
    // two lines of the test expect the same state again.
    EXPECT_FALSE (page().find ("learnCountdown")->isVisible());
    EXPECT_FALSE (page().find ("reinitChanter")->isEnabled());

    page().get<ZelvTextButton> ("chanterLearn").triggerClick();
    // The click and the countdown both need the message loop, so the test waits for the first
    // figure, 5, instead of pumping for a fixed time that might miss it.
    EXPECT_TRUE (zelvtest::pumpUntil ([this] { return page().get<ZelvLabel> ("learnCountdown").getText() == "5"; }));
    EXPECT_TRUE (page().find ("learnCountdown")->isVisible());

    // A note learned meanwhile is forced: it shows, and the button that gives the controller's
    // own note back is enabled; pressing it ends the learn.
    context().midiMapper->learnChanterFundamental (64);
    pumpMessages (10);
    EXPECT_EQ (page().get<ZelvLabel> ("fundamentalValue").getText(), presets().getNoteParameter (ZelvIds::MIDI_BB3_EQUIV)->getValueText());
    EXPECT_TRUE (page().find ("reinitChanter")->isEnabled());

    page().get<ZelvTextButton> ("reinitChanter").triggerClick();
    pumpMessages (10);
    // One press clears two flags. The forced flag going off disables the button again, and the
    // learn flag going off takes the countdown away.
    EXPECT_FALSE (flag (ZelvIds::MIDI_BB3_FORCED).getBoolValue());
    EXPECT_FALSE (flag (ZelvIds::MIDI_CHANTER_LEARN).getBoolValue());
    EXPECT_FALSE (page().find ("learnCountdown")->isVisible());
    EXPECT_FALSE (page().find ("reinitChanter")->isEnabled());
}

TEST_F (MidiChanterPanelTest, RenameAsksTheEditorsDialogAndANameThatIsNotEmptyRenamesTheCurrentConfiguration)
{
    auto& name = *presets().getStringParameter (ZelvIds::MIDI_CONF_NAME);
    auto& rename = page().get<ZelvTextButton> ("rename");

    // Without an open editor the request goes nowhere.
    rename.triggerClick();
    // This pump must come before the hub is set. The click is only posted, so without it the first
    // click would run once the hub is there, and the count below would be 2 instead of 1.
    pumpMessages (10);

    zelvtest::RecordingUiHub hub;
    context().uiHub = &hub;
    rename.triggerClick();
    pumpMessages (10);
    // An ASSERT, because the handler recorded by the request is dereferenced further down.
    ASSERT_EQ (hub.renameRequests, 1);
    EXPECT_EQ (hub.renameHandler, &page());
    EXPECT_EQ (hub.renameName, name.getText());

    // Another configuration chosen while the dialog shows is the one renamed.
    page().get<ZelvComboBox> ("configuration").setSelectedId (3, juce::sendNotificationSync);
    // The rows build on each other. The empty answer is ignored, so the name from the row before
    // stays. Three spaces are not empty and are not trimmed, so they become the name.
    const struct { const char* typed; const char* kept; } answers[] {
        { "Practice chanter", "Practice chanter" }, { "", "Practice chanter" }, { "   ", "   " } };

    for (const auto& a : answers)
    {
        // The handler is called directly, in place of the dialog. The reference taken at the top
        // still serves after the switch to another configuration, because the parameter shows the
        // name of whichever one is current.
        hub.renameHandler->renameAccepted (a.typed);
        EXPECT_EQ (name.getText(), a.kept) << a.typed;
    }

    // The last answer left three spaces as the name, so a readable one is set again before the
    // list is checked.
    hub.renameHandler->renameAccepted ("Practice chanter");
    pumpMessages (10);
    auto& chooser = page().get<ZelvComboBox> ("configuration");
    // getItemText takes a position, so the id is turned into one first. Ids count from 1 and the
    // mapper's configurations from 0, which is why id 3 is configuration 2 on the next line.
    EXPECT_EQ (chooser.getItemText (chooser.indexOfItemId (3)), "Practice chanter");
    EXPECT_EQ (MidiMapperCore::instance()->getConfiguration (2)->confName->getText(), "Practice chanter");
    // The hub is local to this test while the context lives on in the fixture, so the pointer is
    // taken back before the hub goes.
    context().uiHub = nullptr;
}

TEST_F (MidiChanterPanelTest, AnEditReachesAnotherInstancesEventPathAtOnceAndItsPageFollows)
{
    // The second instance has its own context and its own page; what the two have in common is the
    // configuration.
    zelvtest::PageInstance other;
    MidiChanterPanel otherTab (other.context());
    pumpMessages (10);

    // The cast picks the overload that takes the velocity as a number from 0 to 127; JUCE has
    // another that takes a float from 0 to 1.
    const auto noteOn = [] (int channel) { return juce::MidiMessage::noteOn (channel, 67, (juce::uint8) 90); };
    const auto noteOff = [] (int channel) { return juce::MidiMessage::noteOff (channel, 67); };
    // With the keyboard off, a refused note would say nothing about its channel, so the test stops
    // here in that case.
    ASSERT_TRUE (other.presets().getBoolParameter (ZelvIds::MIDI_KEYBOARD_ON)->getBoolValue());
    EXPECT_TRUE (other.play (noteOn (6)));   // the keyboard plays on every channel
    // Each accepted note is released, so no held note carries over into the next check.
    other.play (noteOff (6));

    // Keyboard on MIDI channel 5 only, chosen on this instance's page.
    page().get<ZelvComboBox> ("keyboardChannel").setSelectedId (6, juce::sendNotificationSync);

    // No messages are pumped between the choice and this note: the other instance's event path has
    // to use the new channel at once, and a pump would hide a change that arrives late. Id 6 in
    // the list is channel 5, so channel 6 is now refused and channel 5 still plays.
    EXPECT_FALSE (other.play (noteOn (6)));
    EXPECT_TRUE (other.play (noteOn (5)));
    other.play (noteOff (5));

    // The other page, unlike the event path, catches up through messages, so it is read after a
    // pump.
    pumpMessages (10);
    EXPECT_EQ (otherTab.getControllerPanel().get<ZelvComboBox> ("keyboardChannel").getSelectedId(), 6);
}
}
