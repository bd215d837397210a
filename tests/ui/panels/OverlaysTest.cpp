// Every overlay of the main frame covers the whole editor while it shows: no point of the
// frame, the right-hand edge and the lowest rows included, reaches the page beneath.
#include "ui/ZVMainFrame.h"

#include "PageFixtures.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;

// Asks the frame which component lies at chosen points, once for each overlay, and accepts only
// the overlay or something inside it.
TEST (ZelvOverlays, WhileAnOverlayShowsNoPointOfTheEditorReachesThePageBeneath)
{
    FactoryWorld world;
    ZVMainFrame frame (world.context());
    // Hit testing passes over invisible components, so the frame itself has to be visible or every
    // point would find nothing.
    frame.setVisible (true);
    // These two pages could cover the frame from the start; hiding them leaves the overlay of the
    // current case as the only one that can catch the points.
    frame.getInitPanel().setVisible (false);
    frame.getQuickStartPanel().setVisible (false);

    struct Case
    {
        const char* what;
        juce::Component& overlay;
    };

    for (const auto& c : { Case { "confirmation", frame.getConfirmationDialog() },
                           Case { "rename", frame.getRenameDialog() },
                           Case { "new version", frame.getNewVersionDialog() },
                           Case { "preset chooser", frame.getPresetChooser() },
                           Case { "first-run set-up", frame.getInitPanel() },
                           Case { "quick start", frame.getQuickStartPanel() } })
    {
        SCOPED_TRACE (c.what);
        c.overlay.toFront (false);
        c.overlay.setVisible (true);

        // With a width of 1024 the last column is 1023, and 611 is the last row of a height of
        // 612; an overlay one pixel short would miss them.
        for (const auto point : { juce::Point<int> (0, 0), juce::Point<int> (1018, 300), juce::Point<int> (1023, 10),
                                  juce::Point<int> (1023, 611), juce::Point<int> (500, 608), juce::Point<int> (300, 200) })
        {
            auto* hit = frame.getComponentAt (point);
            // The search returns the deepest component, often a child of the overlay, hence the
            // second half. A null result fails as well and is reported as "nothing".
            EXPECT_TRUE (hit == &c.overlay || c.overlay.isParentOf (hit))
                << point.toString() << " reaches " << (hit != nullptr ? hit->getName() : juce::String ("nothing"));
        }

        // Hidden again so that it cannot catch the points for the next overlay.
        c.overlay.setVisible (false);
    }
}
}
