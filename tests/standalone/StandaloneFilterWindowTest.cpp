// Where the standalone window opens, from its saved position and the displays.
#include "standalone/StandaloneFilterWindow.h"

#include <gtest/gtest.h>

namespace
{
// Each row is a saved position and size, the display areas being fixed, so the expected rectangle
// follows from plain arithmetic.
TEST (StandaloneFilterWindowTest, OpensWhereItWasPulledIntoItsDisplayOrCentredWithoutAPosition)
{
    const juce::Rectangle<int> primary (0, 0, 1600, 1000);
    const juce::Rectangle<int> second (1600, 0, 1280, 1024);
    // Chooses the display by the left edge alone: a saved x of 2500 belongs to the second display,
    // while 900 stays on the primary even when the window reaches past 1600.
    const auto areaFor = [&] (juce::Rectangle<int> r) { return r.getX() >= 1600 ? second : primary; };

    struct Case
    {
        const char* what;
        int x, y, width, height;
        juce::Rectangle<int> expected;
    };

    // Either coordinate at -100 means no position, and the window is centred: (1600 - 1026) / 2 =
    // 287 and (1000 - 640) / 2 = 180. Other negative values are real positions and are pulled in.
    const Case cases[] {
        { "no saved position", -100, -100, 1026, 640, { 287, 180, 1026, 640 } },
        { "only x saved", 300, -100, 1026, 640, { 287, 180, 1026, 640 } },
        { "only y saved", -100, 300, 1026, 640, { 287, 180, 1026, 640 } },
        { "inside", 100, 50, 1026, 640, { 100, 50, 1026, 640 } },
        { "past the right and bottom edges", 900, 700, 1026, 640, { 574, 360, 1026, 640 } },
        { "above and left of the area", -300, -40, 1026, 640, { 0, 0, 1026, 640 } },
        { "larger than the area", 50, 50, 2000, 1200, { 0, 0, 2000, 1200 } },
        { "on the second display", 2500, 600, 1026, 640, { 1854, 384, 1026, 640 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StandaloneFilterWindow::initialBounds (c.x, c.y, c.width, c.height, areaFor, primary), c.expected)
            << c.what;
}
}
