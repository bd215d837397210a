// The quick start page: its knob turns only DUMMY, it lies over the hints, continue closes the
// page, and the page paints no more than its picture.
#include "ui/panels/QuickStartPanel.h"

#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"

#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using zelvtest::FactoryWorld;

// Tests the page inside a real main frame, which owns it; the fixture only keeps a reference, so
// the frame must be declared before the page.
class QuickStartPanelTest : public ::testing::Test
{
protected:
    // Takes a snapshot of both registries as texts by parameter id, so that two moments can be
    // compared as a whole and a setting changed by accident shows up whichever it is.
    std::map<juce::String, juce::String> settings() const
    {
        std::map<juce::String, juce::String> values;
        // The casts bring the two managers to their common base, without which they could not
        // share one list.
        for (auto* registry : { (ZelvAbstractParameterManager*) &world.presets(), (ZelvAbstractParameterManager*) &world.global() })
            for (int i = 0; i < registry->getNumParameters(); ++i)
                values[registry->getParameter (i)->getParameterID()] = registry->getParameter (i)->getValueText();
        return values;
    }

    FactoryWorld world;
    ZVMainFrame frame { world.context() };
    QuickStartPanel& page = frame.getQuickStartPanel();
};

TEST_F (QuickStartPanelTest, TheKnobTurnsOnlyTheDummySettingAndLiesOverTheHints)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (QuickStartPanel::rows, world.context(), page.getLocalBounds()).isEmpty());
    EXPECT_EQ (page.getLocalBounds(), juce::Rectangle<int> (0, 0, 1024, 650));
    EXPECT_TRUE (page.isVisible());   // a first run

    auto& knob = page.getKnob();
    auto& dummy = *world.presets().getDoubleParameter (ZelvIds::DUMMY);
    EXPECT_EQ (knob.getParameter(), &dummy);
    EXPECT_EQ (knob.getMinimum(), dummy.getDisplayMinimum());   // DUMMY shows in decibels
    EXPECT_EQ (knob.getMaximum(), dummy.getDisplayMaximum());
    // The last child is the front one: it is drawn over the others and gets the mouse first, so
    // the hints cannot cover the knob.
    EXPECT_EQ (page.getIndexOfChildComponent (&knob), page.getNumChildComponents() - 1);

    const auto before = settings();
    const auto start = dummy.getDoubleValue();
    // The synchronous notification makes the slider tell its listeners as a drag would; without
    // one the parameter would not hear of the new value. The middle of the range has to differ
    // from the start value for the next check to hold.
    knob.setValue ((knob.getMinimum() + knob.getMaximum()) / 2, juce::sendNotificationSync);
    zelvtest::pumpMessages (20);
    EXPECT_NE (dummy.getDoubleValue(), start);

    auto after = settings();
    // DUMMY is taken out of both snapshots because it is meant to change; everything left must
    // match text for text.
    after.erase (ZelvIds::DUMMY);
    auto expected = before;
    expected.erase (ZelvIds::DUMMY);
    EXPECT_EQ (after, expected);
}

TEST_F (QuickStartPanelTest, ContinueClosesThePageWhichPaintsOnlyItsPicture)
{
    // Both sampled points lie inside the page of 1024 by 650, one in a row of the picture and one
    // in the rows under it.
    const auto image = zelvtest::paintToImage (page);
    EXPECT_NE (image.getPixelAt (512, 600), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (512, 640), juce::Colour (juce::Colours::black));   // below the picture

    page.getContinueButton().triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_FALSE (page.isVisible());
}
}
