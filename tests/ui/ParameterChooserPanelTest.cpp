// The touch-friendly chooser: the parameter tab, the full-screen panel and the combo boxes that open it.
#include "ui/ParameterChooserPanel.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvParameterTabListener.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

using zelvtest::Finger;

namespace
{
// The component the list shows a row in, as the finger finds it.
juce::Component& rowOf (ZelvParameterTab& tab, int r)
{
    // Looks up the row by the position of its centre, so the row must be within the visible part
    // of the list. When nothing is there the list itself is returned: the failed expectation is
    // reported and the test goes on without a null reference.
    auto& list = tab.getListBox();
    auto* component = list.getComponentAt (list.getRowPosition (r, true).getCentre());
    EXPECT_TRUE (component != nullptr && component != &list) << "row " << r;
    return component != nullptr ? *component : list;
}

// A registry of its own with one choice made for the chooser: A (1), B (2), C (3) selected B.
class ParameterChooserPanelTest : public ::testing::Test
{
protected:
    ParameterChooserPanelTest()
    {
        for (auto [value, text] : { std::pair (1, "A"), std::pair (2, "B"), std::pair (3, "C") })
            choice->addItem (value, text);
        choice->notifyItemsChanged();
        choice->setSelectedValue (2, true);
        // Attached after the items and the selection are in place, so nothing done in this setup
        // is counted by the tests.
        choice->setOwner (&owner);

        combo.setBounds (0, 0, 120, 24);
        combo.setVisible (true);
        combo.bindToParameter (services, "CHOICE");
        // Item changes reach the widgets through the message queue; this lets the box settle
        // before a test begins.
        zelvtest::pumpMessages (5);
    }

    juce::Component& row (int r) { return rowOf (chooser.getList(), r); }

    ZelvAbstractParameterManager registry { nullptr, nullptr };
    ZelvStringEnumParameter* choice = registry.createStringEnum ("CHOICE", "_g", "_choice", false);
    zelvtest::RecordingOwner owner;
    // The chooser's own services name no chooser. The second set below points to it and is the one
    // the box uses, so the chooser has to be declared before both.
    ParameterChooserPanel chooser { ZelvWidgetServices { &registry, nullptr, nullptr } };
    ZelvWidgetServices services { &registry, nullptr, &chooser };
    ZelvComboBox combo { "choiceBox" };
};

TEST_F (ParameterChooserPanelTest, AComboBoxOpensTheChooserInsteadOfItsList)
{
    Finger (combo).tap();
    zelvtest::pumpMessages (5);  // JUCE opens the box's list asynchronously

    EXPECT_TRUE (chooser.isVisible());
    EXPECT_EQ (chooser.getList().getParameter(), choice);
    // Rows count from 0, so the selected B with value 2 is row 1.
    EXPECT_EQ (chooser.getList().getMarkedRow(), 1);
    EXPECT_FALSE (combo.isPopupActive());
    EXPECT_EQ (owner.count(), 0) << "opening changes nothing";
}

TEST_F (ParameterChooserPanelTest, AClickOnlyMovesTheSelectionUntilOkAppliesIt)
{
    chooser.showForParameter (choice);
    // In this deferred list a tap only sets the pending row. Row 2 is C, yet the parameter keeps
    // the value 2 until OK.
    Finger (row (2)).tap();

    EXPECT_EQ (chooser.getList().getPendingRow(), 2);
    EXPECT_EQ (choice->getSelectedValue(), 2);
    EXPECT_TRUE (chooser.isVisible());

    Finger (chooser.getOkButton()).tap();

    EXPECT_EQ (choice->getSelectedValue(), 3);
    // One OK is one change for the owner, and the row tap before it added none.
    EXPECT_EQ (owner.count(), 1);
    EXPECT_FALSE (chooser.isVisible());
    // The box follows the parameter through a message, so its selection is read only after the
    // pump.
    zelvtest::pumpMessages (5);
    EXPECT_EQ (combo.getSelectedId(), 3);
}

TEST_F (ParameterChooserPanelTest, ADoubleClickChoosesAndClosesAtOnce)
{
    chooser.showForParameter (choice);
    // Both gestures go through one finger on the same row component, as a real double click begins
    // with a click.
    Finger first (row (0));
    first.tap();
    first.doubleClick();

    EXPECT_EQ (choice->getSelectedValue(), 1);
    EXPECT_FALSE (chooser.isVisible());
}

TEST_F (ParameterChooserPanelTest, CancelAndOkWithoutASelectionChangeNothing)
{
    choice->setSelectedValue (7, true);  // not an item: nothing selected, no tick
    ASSERT_EQ (choice->getSelectedValue(), -1);

    chooser.showForParameter (choice);
    EXPECT_EQ (chooser.getList().getMarkedRow(), -1);
    // With no row pending, OK just closes the panel.
    Finger (chooser.getOkButton()).tap();
    EXPECT_FALSE (chooser.isVisible());

    chooser.showForParameter (choice);
    // Leaves a pending row behind for Cancel to discard.
    Finger (row (1)).tap();
    Finger (chooser.getCancelButton()).tap();

    EXPECT_FALSE (chooser.isVisible());
    EXPECT_EQ (choice->getSelectedValue(), -1);
    // Covers the whole test, including the selection of 7 at the start: a selection made with true
    // as its second argument does not reach the owner.
    EXPECT_EQ (owner.count(), 0);
}

TEST_F (ParameterChooserPanelTest, ItemsChangedWhileTheChooserIsOpenRebuildTheListAndForgetTheSelection)
{
    chooser.showForParameter (choice);
    Finger (row (2)).tap();

    // The items are replaced in full before the single notification, so the list is rebuilt once
    // from a complete set.
    choice->clearItems();
    for (auto [value, text] : { std::pair (2, "B"), std::pair (4, "D"), std::pair (5, "E"), std::pair (6, "F") })
        choice->addItem (value, text);
    choice->notifyItemsChanged();
    zelvtest::pumpMessages (5);

    auto& list = chooser.getList();
    EXPECT_EQ (list.getListBox().getNumSelectedRows(), 0);
    // Row 2 was C when it was tapped and is E now. If the pending row survived the rebuild, OK
    // would choose an item that nobody touched.
    EXPECT_EQ (list.getPendingRow(), -1);
    EXPECT_EQ (list.getNumRows(), 4);
    EXPECT_EQ (list.getMarkedRow(), 0) << "the marked value B is now the first row";

    Finger (chooser.getOkButton()).tap();
    EXPECT_EQ (owner.count(), 0);
    EXPECT_EQ (combo.getNumItems(), 4);
}

TEST_F (ParameterChooserPanelTest, WithoutAChooserTheBoxKeepsJucesListAndUnboundItOpensNothing)
{
    ZelvComboBox unbound ("unboundBox");
    // An empty id leaves the box without a parameter, so its popup call opens neither the chooser
    // nor JUCE's own list.
    unbound.bindToParameter (services, {});
    unbound.showPopup();
    EXPECT_FALSE (unbound.isPopupActive());
    EXPECT_FALSE (chooser.isVisible());

    // The list JUCE opens needs a screen: its opening is checked where there is one.
    ZelvComboBox withoutChooser ("box");
    withoutChooser.bindToParameter (ZelvWidgetServices { &registry, nullptr, nullptr }, "CHOICE");
    EXPECT_EQ (withoutChooser.getParameter(), choice);
    EXPECT_EQ (withoutChooser.getNumItems(), 3);
}

TEST_F (ParameterChooserPanelTest, AComboBoxListsItemsWithTextAndANonZeroValueWithSeparatorsBetween)
{
    choice->clearItems();
    // JUCE's combo box uses the id 0 for "nothing selected", so the item with value 0 cannot be
    // listed, and neither can the one without text. A and D remain with a single separator between
    // them, although two items between them were dropped.
    for (auto [value, text] : { std::pair (1, "A"), std::pair (2, ""), std::pair (0, "C"), std::pair (3, "D") })
        choice->addItem (value, text);
    choice->notifyItemsChanged();
    zelvtest::pumpMessages (5);

    juce::StringArray entries;
    for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
        entries.add (it.getItem().isSeparator ? "-" : it.getItem().text + "=" + juce::String (it.getItem().itemID));

    EXPECT_EQ (entries.joinIntoString (" "), "A=1 - D=3");
}

// Notes the parameter's value at the moment of each call. That shows both how often the tab calls
// and whether the selection was already made by then.
class RecordingTabListener : public ZelvParameterTabListener
{
public:
    explicit RecordingTabListener (ZelvEnumParameter& p) : parameter (p) {}
    void parameterTabItemChosen (ZelvParameterTab*) override { valuesSeen.add (parameter.getSelectedValue()); }

    ZelvEnumParameter& parameter;
    juce::Array<int> valuesSeen;
};

TEST_F (ParameterChooserPanelTest, AnImmediateTabSelectsAtOnceAndIsToldOfDoubleClicksAfterTheSelection)
{
    RecordingTabListener listener (*choice);
    ZelvParameterTab tab (&listener);
    tab.setBounds (0, 0, 300, 200);
    tab.bindToParameter (services, "CHOICE");
    ASSERT_FALSE (tab.isDeferred());
    EXPECT_EQ (owner.count(), 0) << "showing a parameter selects nothing";

    Finger (rowOf (tab, 0)).tap();
    EXPECT_EQ (choice->getSelectedValue(), 1);

    Finger row2 (rowOf (tab, 2));
    row2.tap();
    row2.doubleClick();
    // Three gestures leave one entry: the two single taps are not reported, and the double click
    // is reported after the parameter has become 3.
    EXPECT_EQ (listener.valuesSeen, juce::Array<int> { 3 });

    // New items clear the selection, which selects the value 0: none here.
    choice->addItem (9, "Z");
    choice->notifyItemsChanged();
    zelvtest::pumpMessages (5);
    // The selection is gone although 3 is still among the items.
    EXPECT_EQ (choice->getSelectedValue(), -1);
}

TEST_F (ParameterChooserPanelTest, RowsShowTheirTextAfterTheTickAreaAndEveryRowItsSeparator)
{
    ZelvParameterTab tab (nullptr);
    tab.setColour (juce::ListBox::textColourId, juce::Colours::red);
    tab.setParameter (choice);  // B marked
    const int w = 300, h = ZelvParameterTab::rowHeight;

    // Calls the row painter directly on a white image, so that only what the row itself draws is
    // there to be found.
    const auto paintRow = [&] (int r)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        tab.paintListBoxItem (r, g, w, h, false);
        return image;
    };
    const auto firstColumnWhere = [&] (const juce::Image& image, auto&& test)
    {
        // Goes column by column from the left and returns the first x with a match, or -1. The
        // lowest two pixel lines are left out so that the separator is not taken for part of the
        // tick.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h - 2; ++y)
                if (test (image.getPixelAt (x, y)))
                    return x;
        return -1;
    };
    // Thresholds and not exact colours, because the edges of text and tick are blended with the
    // white behind them.
    const auto reddish = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120; };
    const auto dark = [] (juce::Colour c) { return c.getBrightness() < 0.3f; };

    // There are three items, so row 5 lies beyond the last and should hold a separator only.
    const auto marked = paintRow (1), beyond = paintRow (5);
    // Moves the mark from B to C. Row 1 painted again is the same text without its tick, which
    // makes the two images comparable.
    tab.setMarkedValue (3);
    const auto plain = paintRow (1);
    // The tick area begins at 5 pixels and is half a row wide; two more pixels separate it from
    // the text.
    const int textStart = h / 2 + 5 + 2;

    EXPECT_GE (firstColumnWhere (marked, reddish), textStart);
    // The text begins at the same column with or without the tick.
    EXPECT_EQ (firstColumnWhere (marked, reddish), firstColumnWhere (plain, reddish));
    const int tick = firstColumnWhere (marked, dark);
    EXPECT_TRUE (tick >= 5 && tick < textStart) << tick;
    EXPECT_EQ (firstColumnWhere (plain, dark), -1);
    EXPECT_EQ (firstColumnWhere (beyond, dark), -1);

    for (const auto* image : { &marked, &plain, &beyond })
    {
        EXPECT_LT (image->getPixelAt (w / 2, h - 1).getBrightness(), 0.6f);
        // The separator does not reach the left edge of the row.
        EXPECT_EQ (image->getPixelAt (0, h - 1), juce::Colours::white);
    }
}

TEST_F (ParameterChooserPanelTest, TheEmptyRowsBelowTheLastItemShowTheirSeparatorsToo)
{
    ZelvParameterTab tab (nullptr);
    // Six rows plus 8 pixels above and below, so rows 3 to 5 have no item.
    tab.setBounds (0, 0, 300, 8 + 6 * ZelvParameterTab::rowHeight + 8);
    tab.setParameter (choice);  // three items in a list with room for six rows
    tab.getListBox().setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    const auto image = zelvtest::paintToImage (tab);
    const auto& list = tab.getListBox();

    for (int row = 0; row < 5; ++row)
    {
        // The last pixel line of the row: for row 0 that is rowHeight - 1 below the top of the
        // list's content. The line three pixels higher must stay light, which shows a thin
        // separator and not a dark row.
        const int y = list.getY() + list.getViewport()->getY() + (row + 1) * ZelvParameterTab::rowHeight - 1;
        EXPECT_LT (image.getPixelAt (150, y).getBrightness(), 0.6f) << "row " << row;
        EXPECT_GT (image.getPixelAt (150, y - 3).getBrightness(), 0.6f) << "row " << row;
    }
}

TEST (ParameterChooserPanelContextTest, EveryInstanceHasAHiddenChooserThatItsComboBoxesOpen)
{
    zelvtest::WidgetWorld world;
    // Taken from a complete instance, unlike the fixture above, which wires up a chooser by hand.
    auto* chooser = world.context().chooserPanel;
    ASSERT_NE (chooser, nullptr);
    EXPECT_FALSE (chooser->isVisible());
    EXPECT_EQ (chooser->getName(), "ParameterChooserPanel");
    EXPECT_EQ (chooser->getBounds(), juce::Rectangle<int> (0, 0, 1018, 620));
    EXPECT_TRUE (chooser->getList().isDeferred());
    EXPECT_EQ (chooser->getOkButton().findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffffa100);

    ZelvComboBox chanters ("chanterBox");
    chanters.bindToParameter (world.context(), ZelvIds::CHANTER_LIST, false);
    chanters.showPopup();

    EXPECT_TRUE (chooser->isVisible());
    // The chooser shows the parameter of this instance's own registry, found under the id the box
    // was bound to.
    EXPECT_EQ (chooser->getList().getParameter(), world.presets().findParameter (ZelvIds::CHANTER_LIST));
}
}
