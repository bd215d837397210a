// The drop-down list JUCE opens for a combo box is a window of its own: these cases need a screen.
// The list opens at once; it is looked at before the message loop runs, since JUCE closes it
// again as soon as another program's window on the shared display has the focus.
#include "ui/ParameterChooserPanel.h"
#include "ui/ZelvComboBox.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvStringEnumParameter.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
class ZelvComboBoxUiTest : public ::testing::Test
{
protected:
    ZelvComboBoxUiTest()
    {
        for (auto* p : { listed, chosen })
        {
            p->addItem (1, "one");
            p->addItem (2, "two");
            p->notifyItemsChanged();
        }
        window.setBounds (100, 100, 300, 200);
        window.addAndMakeVisible (box);
        box.setBounds (10, 10, 200, 24);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~ZelvComboBoxUiTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        zelvtest::pumpMessages (10);
    }

    ZelvAbstractParameterManager registry { nullptr, nullptr };
    ZelvStringEnumParameter* listed = registry.createStringEnum ("LISTED", "_g", "_l", true);
    ZelvStringEnumParameter* chosen = registry.createStringEnum ("CHOSEN", "_g", "_c", false);
    ParameterChooserPanel chooser { ZelvWidgetServices { &registry, nullptr, nullptr } };
    juce::Component window;
    ZelvComboBox box { "box" };
};

TEST_F (ZelvComboBoxUiTest, AChoiceMadeForTheDropDownOpensJucesList)
{
    box.bindToParameter (ZelvWidgetServices { &registry, nullptr, &chooser }, "LISTED");
    box.showPopup();

    EXPECT_TRUE (box.isPopupActive());
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (ZelvComboBoxUiTest, WithoutAChooserTheBoxFallsBackToJucesList)
{
    box.bindToParameter (ZelvWidgetServices { &registry, nullptr, nullptr }, "CHOSEN");
    box.showPopup();

    EXPECT_TRUE (box.isPopupActive());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (ZelvComboBoxUiTest, AChoiceMadeForTheChooserOpensNoList)
{
    box.bindToParameter (ZelvWidgetServices { &registry, nullptr, &chooser }, "CHOSEN");
    box.showPopup();

    EXPECT_FALSE (box.isPopupActive());
    EXPECT_TRUE (chooser.isVisible());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}
}
