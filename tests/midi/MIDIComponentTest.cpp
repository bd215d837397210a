// The mapping page: its table lists the shared MIDI assignments in the order of the host
// parameters, a row chosen there is edited in the row below it (learn, clear, controller or
// note, inversion, switch type), every edit reaching the assignment and the configuration file,
// and every open editor shows the same choice.
#include "midi/MIDIComponent.h"

#include "midi/MidiAssignment.h"
#include "midi/MidiHostParameterTable.h"
#include "params/NotationManager.h"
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
using Tab = ZelvMIDIParameterTab;

// The base fixture is built before the page, so the kind of deliverable passed to it is settled
// when the page is made from context(). Tests act through the page's widgets and then read the
// result from the table cells, the shared assignment or the global parameters.
class MIDIComponentTest : public zelvtest::MidiPageTest
{
protected:
    explicit MIDIComponentTest (ZelvDeliverable::Kind kind = ZelvDeliverable::Kind::plugin) : MidiPageTest (kind) {}

    Tab& table() { return page->getParameterTab(); }
    juce::String cell (int row, int column) { return table().getCellText (row, column); }
    // The value counts from 1 while table rows count from 0: row 0 is chosen as 1.
    ZelvStringEnumParameter& chosen() { return *global().getStringEnumParameter (ZelvIds::MIDI_CONTROL_PARAMETER); }

    // The index into the mapper's assignments serves as the table row as well, because the table
    // lists them in the same order. An unknown id gives -1.
    int rowOf (const juce::String& id)
    {
        auto* core = MidiMapperCore::instance();
        for (int i = 0; i < core->getNumMidiAssignments(); ++i)
            if (core->getMidiAssignment (i)->id == id)
                return i;
        return -1;
    }

    // The id must belong to a listed assignment, since the -1 of rowOf() is not handled here. The
    // reference is to the shared object, so a test that keeps it sees later edits made through the
    // page.
    MidiAssignment& assignment (const juce::String& id) { return *MidiMapperCore::instance()->getMidiAssignment (rowOf (id)); }

    // A press and release on the row, as the user chooses it.
    void clickRow (int row)
    {
        auto& list = table().getTable();
        // A list box has components only for the rows in view, so without scrolling a row further
        // down would give a null component.
        list.scrollToEnsureRowIsOnscreen (row);
        auto* rowComponent = list.getComponentForRowNumber (row);
        // A failure here leaves only this helper; the calling test goes on with the former row
        // still chosen.
        ASSERT_NE (rowComponent, nullptr);
        zelvtest::Finger finger (*rowComponent);
        finger.press (rowComponent->getScreenBounds().getCentre().withX (rowComponent->getScreenX() + 20));
        finger.release();
        pumpMessages (10);
    }

    void click (const char* field)
    {
        // triggerClick() posts a message instead of clicking at once, so the button acts only when
        // the messages are pumped. The cast throws if the named widget is not a button.
        dynamic_cast<juce::Button&> (*page->find (field)).triggerClick();
        pumpMessages (10);
    }

    // Expected row ids: the host table of the deliverable without its placeholders.
    std::vector<juce::String> expectedIds() const
    {
        std::vector<juce::String> ids;
        for (const auto& row : MidiHostParameterTable::rows (ZelvDeliverable::isPlugin()))
            if (! row.hiddenList)
                ids.push_back (row.id);
        return ids;
    }

    // Ids come from the host table and texts from the preset parameters, so the cells are compared
    // with sources other than the table component itself. Texts are translated at the time of the
    // call and therefore match the current language.
    void expectRowsInHostOrder()
    {
        const auto ids = expectedIds();
        // Stops before the loop asks for cells when the row counts differ.
        ASSERT_EQ (table().getTable().getNumRows(), (int) ids.size());

        for (int row = 0; row < (int) ids.size(); ++row)
        {
            auto* p = presets().findParameter (ids[(size_t) row]);
            ASSERT_NE (p, nullptr) << ids[(size_t) row];
            EXPECT_EQ (cell (row, Tab::parameter), translate (p->getLabelKey())) << row;
            EXPECT_EQ (cell (row, Tab::group), translate (p->getGroupKey())) << row;
            EXPECT_EQ (cell (row, Tab::kind), translate (p->getType() == 0 ? "_linear" : "_on_off")) << row;
        }
    }

    std::unique_ptr<MIDIComponent> page = std::make_unique<MIDIComponent> (context());
};

// Repeats the fixture for the standalone program; expectedIds() then picks that program's rows
// through ZelvDeliverable::isPlugin().
class StandaloneMIDIComponentTest : public MIDIComponentTest
{
protected:
    StandaloneMIDIComponentTest() : MIDIComponentTest (ZelvDeliverable::Kind::standalone) {}
};

TEST_F (MIDIComponentTest, ThePlugInListsItsFiftyFourHostParametersInTheirOrder)
{
    // expectedIds() grows and shrinks with the host table, so the literal fixes the plug-in's
    // count independently of it.
    EXPECT_EQ (expectedIds().size(), 54u);
    expectRowsInHostOrder();
}

TEST_F (StandaloneMIDIComponentTest, TheStandaloneProgramListsItsOwnRowsInTheirOrder)
{
    expectRowsInHostOrder();
    // Names one neighbouring pair outright: the row just above the second chanter's switch is the
    // spread volume. This holds the order at that place even if the host table, from which the
    // other expectations come, is rearranged.
    EXPECT_EQ (cell (rowOf (ZelvIds::CHANTER_SECOND_ACTIVE) - 1, Tab::parameter),
               translate (presets().findParameter (ZelvIds::SPREAD_VOLUME)->getLabelKey()));
}

TEST_F (MIDIComponentTest, EveryWidgetLiesOnThePageAndBindsTheMappingEditor)
{
    // The widgets must fit a height of 448, two pixels less than the page's own 450.
    const auto problems = zelvtest::problemsOfWidgetTable (MIDIComponent::widgetRows(), context(), { 0, 0, 1024, 448 });
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (16, 72, 988, 302));
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 1024, 450));

    // The editing widgets show the chosen assignment and change it.
    const int row = rowOf (ZelvIds::DRONE_ON);
    clickRow (row);
    // Id 2 is the note entry and clears isCC, so the number 40 set next is shown as a note name
    // instead of "CC 40". Synchronous notification runs the widget's listeners before the call
    // returns; the pump afterwards serves updates that arrive as messages.
    page->get<ZelvComboBox> ("ccNote").setSelectedId (2, juce::sendNotificationSync);
    page->get<ZelvSlider> ("numberKnob").setValue (40, juce::sendNotificationSync);
    page->get<ZelvComboBox> ("switchType").setSelectedId (3, juce::sendNotificationSync);
    page->get<ZelvComboBox> ("channel").setSelectedId (5, juce::sendNotificationSync);
    pumpMessages (10);

    EXPECT_FALSE (assignment (ZelvIds::DRONE_ON).isCC.load());
    EXPECT_EQ (assignment (ZelvIds::DRONE_ON).number.load(), 40);
    EXPECT_EQ (assignment (ZelvIds::DRONE_ON).switchType.load(), 3);
    // The channel is one global parameter for all assignments, so it is not looked up in the
    // chosen one.
    EXPECT_EQ (global().getStringEnumParameter (ZelvIds::MIDI_CONTROL_CHANNEL)->getSelectedValue(), 5);
    EXPECT_EQ (page->get<ZelvLabel> ("numberDisplay").getText(), NotationManager::getNoteName (40));
    EXPECT_EQ (cell (row, Tab::number), NotationManager::getNoteName (40));
    EXPECT_EQ (cell (row, Tab::switchType), translate ("_auto"));
}

TEST_F (MIDIComponentTest, OpeningChoosesTheFirstRowAndAClickShowsTheChosenAssignmentBelow)
{
    EXPECT_EQ (chosen().getSelectedValue(), 1);
    EXPECT_EQ (table().getTable().getSelectedRow(), 0);

    // A continuous parameter: no switch type, always a controller.
    EXPECT_EQ (cell (0, Tab::kind), translate ("_linear"));
    EXPECT_FALSE (page->find ("switchType")->isVisible());
    EXPECT_FALSE (page->find ("switchTypeCaption")->isVisible());
    EXPECT_FALSE (page->find ("ccNote")->isEnabled());

    // The assignment is changed directly, before its row is chosen, so the widgets can show these
    // values only by reading the assignment.
    auto& drones = assignment (ZelvIds::DRONE_ON);
    drones.setIsCC (false);
    drones.setNumber (45);
    drones.switchType = MidiAssignment::toggle;
    drones.inversed = true;

    const int row = rowOf (ZelvIds::DRONE_ON);
    clickRow (row);
    EXPECT_EQ (chosen().getSelectedValue(), row + 1);
    EXPECT_TRUE (page->find ("switchType")->isVisible());
    EXPECT_TRUE (page->find ("switchTypeCaption")->isVisible());
    EXPECT_TRUE (page->find ("ccNote")->isEnabled());
    EXPECT_EQ (page->get<ZelvComboBox> ("ccNote").getSelectedId(), 2);
    EXPECT_EQ (page->get<ZelvComboBox> ("switchType").getSelectedId(), 2);
    EXPECT_TRUE (page->get<ZelvTextButton> ("inversion").getToggleState());
    EXPECT_TRUE (page->get<ZelvImageButton> ("inversionLamp").getToggleState());
    EXPECT_EQ (page->get<ZelvLabel> ("numberDisplay").getText(), NotationManager::getNoteName (45));

    // The texts stand in column order starting with the group. Indexing by column - 1 needs
    // Tab::group to be 1 and the six columns to be numbered without gaps.
    const juce::String expected[] { translate (presets().findParameter (ZelvIds::DRONE_ON)->getGroupKey()),
                                    translate (presets().findParameter (ZelvIds::DRONE_ON)->getLabelKey()),
                                    translate ("_on_off"), NotationManager::getNoteName (45), translate ("_yes"),
                                    translate ("_toggle") };

    for (int column = Tab::group; column <= Tab::switchType; ++column)
        EXPECT_EQ (cell (row, column), expected[column - 1]) << column;
}

TEST_F (MIDIComponentTest, LearnFromTheTableCapturesTheNextControllerOrNote)
{
    // Covers a switch learning a controller, a switch learning a note, and a continuous parameter
    // learning a controller.
    const struct { const char* id; juce::MidiMessage message; juce::String shown; } learnt[] {
        { ZelvIds::DRONE_ON, juce::MidiMessage::controllerEvent (3, 20, 127), "CC 20" },
        { ZelvIds::VALVE_ON, juce::MidiMessage::noteOn (3, 52, (juce::uint8) 100), NotationManager::getNoteName (52) },
        { ZelvIds::VOLUME, juce::MidiMessage::controllerEvent (3, 7, 64), "CC 7" },
    };

    for (const auto& l : learnt)
    {
        const int row = rowOf (l.id);
        clickRow (row);
        click ("learn");
        ASSERT_TRUE (global().getBoolParameter (ZelvIds::MIDI_CONTROL_LEARN)->getBoolValue());
        EXPECT_TRUE (page->get<ZelvTextButton> ("learn").getToggleState());
        // While learning waits for a message the row shows no number.
        EXPECT_EQ (cell (row, Tab::number), "");

        // Playing the message is not enough: the mapper finishes its part in handleDeferredWork(),
        // and the page then follows through messages. The three steps must keep this order, or the
        // cell is read before the capture shows. Learning ends by itself after one capture, so
        // each pass has to switch it on again.
        instance->play (l.message);
        instance->mapper().handleDeferredWork();
        pumpMessages (10);

        EXPECT_EQ (cell (row, Tab::number), l.shown) << l.id;
        EXPECT_EQ (page->get<ZelvLabel> ("numberDisplay").getText(), l.shown) << l.id;
        EXPECT_FALSE (page->get<ZelvTextButton> ("learn").getToggleState()) << l.id;
    }
}

TEST_F (MIDIComponentTest, SwitchTypeAndInversionReachTheAssignmentAndTheConfigurationFile)
{
    const int row = rowOf (ZelvIds::DRONE_ON);
    clickRow (row);
    // Neither the controller choice nor the channel is touched, so 21 stays a controller number
    // and the file is expected to hold CC = 1.
    page->get<ZelvSlider> ("numberKnob").setValue (21, juce::sendNotificationSync);
    page->get<ZelvComboBox> ("switchType").setSelectedId (2, juce::sendNotificationSync);
    // The lamp is a button too: a click on it inverts just as the text button does, and each shows
    // the state set through the other.
    click ("inversionLamp");

    auto& drones = assignment (ZelvIds::DRONE_ON);
    EXPECT_EQ (drones.switchType.load(), 2);
    EXPECT_TRUE (drones.inversed.load());
    EXPECT_TRUE (page->get<ZelvTextButton> ("inversion").getToggleState());
    EXPECT_EQ (cell (row, Tab::inversed), translate ("_yes"));

    // The file is read back without any call to save, so the edits themselves must have written
    // it.
    const auto file = juce::parseXML (MidiMapperCore::instance()->getConfigFile());
    ASSERT_NE (file, nullptr);
    const juce::XmlElement* saved = nullptr;
    for (auto* e : file->getChildByName ("MIDI")->getChildWithTagNameIterator ("MIDI_PARAM"))
        if (e->getStringAttribute ("name") == ZelvIds::DRONE_ON)
            saved = e;

    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("value"), 21);
    EXPECT_EQ (saved->getIntAttribute ("CC"), 1);
    EXPECT_EQ (saved->getIntAttribute ("inversed"), 1);
    // The file does not hold the switch type's own number: type 2, toggle, is stored as toggle =
    // 1.
    EXPECT_EQ (saved->getIntAttribute ("toggle"), 1);

    click ("inversion");
    EXPECT_FALSE (drones.inversed.load());
    EXPECT_FALSE (page->get<ZelvImageButton> ("inversionLamp").getToggleState());
}

TEST_F (MIDIComponentTest, ClearForgetsTheChosenRowsControllerAndKeepsTheRow)
{
    const int row = rowOf (ZelvIds::DRONE_ON);
    clickRow (row);
    page->get<ZelvSlider> ("numberKnob").setValue (30, juce::sendNotificationSync);
    // Inverting first gives the clearing something to remove in that column as well.
    click ("inversion");
    pumpMessages (10);
    ASSERT_EQ (cell (row, Tab::number), "CC 30");

    click ("clear");
    for (const int column : { Tab::number, Tab::inversed, Tab::switchType })
        EXPECT_EQ (cell (row, column), "") << column;
    EXPECT_EQ (cell (row, Tab::parameter), translate (presets().findParameter (ZelvIds::DRONE_ON)->getLabelKey()));
    // A number of -1 stands for no controller or note; the assignment itself stays in the list,
    // which keeps the row count and the selection unchanged.
    EXPECT_EQ (assignment (ZelvIds::DRONE_ON).number.load(), -1);
    EXPECT_EQ (table().getTable().getSelectedRow(), row);
    EXPECT_EQ (table().getTable().getNumRows(), (int) expectedIds().size());
}

TEST_F (MIDIComponentTest, AnotherOpenEditorShowsTheSameChoiceAndEdits)
{
    // A second instance with its own context, declared before its page so that the page is
    // destroyed first. Both pages work on the same assignments through MidiMapperCore::instance().
    zelvtest::PageInstance other;
    MIDIComponent otherPage (other.context());
    pumpMessages (10);

    // The second editor opened on the first row; the first one follows it there.
    EXPECT_EQ (table().getTable().getSelectedRow(), 0);

    const int row = rowOf (ZelvIds::VALVE_ON);
    clickRow (row);
    page->get<ZelvSlider> ("numberKnob").setValue (12, juce::sendNotificationSync);
    pumpMessages (10);

    // Nothing was done on the second page itself: its selection, its cell and its number display
    // must all follow the click and the edit made on the first.
    EXPECT_EQ (otherPage.getParameterTab().getTable().getSelectedRow(), row);
    EXPECT_EQ (otherPage.getParameterTab().getCellText (row, Tab::number), "CC 12");
    EXPECT_EQ (otherPage.get<ZelvLabel> ("numberDisplay").getText(), "CC 12");
}

TEST_F (MIDIComponentTest, HeadersKeepTheLanguageOfTheOpeningAndCellsFollowTheLanguage)
{
    auto& header = table().getTable().getHeader();
    const auto englishHeader = header.getColumnName (Tab::group);
    EXPECT_EQ (englishHeader, translate ("_group"));
    const auto englishGroup = cell (0, Tab::group);

    setLanguage (zelvtest::WidgetWorld::french);
    // The column names are fixed when the page is built, whereas getCellText() gives the text in
    // the language of the moment. Comparing with the text kept from before the switch shows the
    // difference.
    EXPECT_EQ (header.getColumnName (Tab::group), englishHeader);
    EXPECT_NE (cell (0, Tab::group), englishGroup);
    EXPECT_EQ (cell (0, Tab::group), translate (presets().findParameter (ZelvIds::VOLUME)->getGroupKey()));
}
}
