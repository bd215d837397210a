// The metronome's beat lamps: how many a measure shows, which a beat lights, where they stand in
// the row, and what is painted as the three global parameters move.
#include "player/BeatDisplay.h"

#include "params/ZelvParameterIds.h"

#include "MessagePump.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

using namespace ZelvIds;

namespace
{
TEST (BeatDisplayTest, ABeatLightsTheLampsFromTheLeftAndNothingWhileOffOrWithoutABeat)
{
    struct Case { double beat; bool on; int lamps; int lastLit; };
    const Case cases[] {
        { 1, true, 4, 0 }, { 2, true, 4, 1 }, { 3, true, 4, 2 }, { 0, true, 4, 3 }, // 0: the last beat lights all
        { 5, true, 4, 0 },                                                            // past the measure: round again
        { 16, true, 4, -1 }, { 2, false, 4, -1 }, { 16, false, 6, -1 },
        { 1, true, 1, 0 }, { 16, true, 1, -1 },                                       // "click": lit on the click only
        { 4, true, 6, 3 }, { 0, true, 6, 5 }, { 2.9, true, 4, 1 },                   // the beat is truncated
        { 3, true, 0, -1 },                                                           // no lamps, nothing lit
    };

    for (const auto& c : cases)
        EXPECT_EQ (BeatDisplay::lastLitLamp (c.beat, c.on, c.lamps), c.lastLit)
            << "beat " << c.beat << " on " << c.on << " lamps " << c.lamps;
}

TEST (BeatDisplayTest, TheLampsFitTheWidthOrTheHeightAndStayCentredWithFivePixelsBetween)
{
    struct Case { int width, height; float diameter; int lamps; float firstX; };
    const Case cases[] {
        { 200, 40, 175.0f / 6.0f, 4, (200.0f - 4 * 175.0f / 6.0f - 15.0f) * 0.5f }, // 40 is not below 29: the width rules
        { 300, 20, 20.0f, 4, (300.0f - 80.0f - 15.0f) * 0.5f },                       // 20 is below 45: the height rules
        { 296, 40, 40.0f, 6, (296.0f - 240.0f - 25.0f) * 0.5f },                      // the player page's display, "6:8"
        { 31, 40, 1.0f, 1, 15.0f },
        { 24, 40, 0.0f, 4, 0.0f }, { 0, 40, 0.0f, 4, 0.0f }, { -10, 5, 0.0f, 4, 0.0f }, // too narrow: no lamp size below 0
    };

    for (const auto& c : cases)
    {
        const auto d = BeatDisplay::lampDiameter (c.width, c.height);
        EXPECT_NEAR (d, c.diameter, 1.0e-4f) << c.width << " x " << c.height;
        if (d > 0.0f)
        {
            EXPECT_NEAR (BeatDisplay::lampX (0, c.lamps, d, c.width), c.firstX, 1.0e-3f) << c.width;
            EXPECT_NEAR (BeatDisplay::lampX (1, c.lamps, d, c.width) - BeatDisplay::lampX (0, c.lamps, d, c.width),
                         d + 5.0f, 1.0e-3f);
        }
    }
    EXPECT_NEAR (BeatDisplay::lampX (0, 4, 175.0f / 6.0f, 200), 34.1667f, 1.0e-3f);
}

class BeatDisplayPaintTest : public ::testing::Test
{
protected:
    BeatDisplayPaintTest() { display.setSize (296, 40); }

    void set (int measureValue, double beatValue, bool metronomeOn)
    {
        world.global().getStringEnumParameter (METRONOME_MEASURE)->setSelectedValue (measureValue, true);
        world.global().getDoubleParameter (METRONOME_BEAT)->setDoubleValue (beatValue, true, false);
        world.global().getBoolParameter (METRONOME_ON)->setBoolValue (metronomeOn, true, false);
        zelvtest::pumpMessages (30);
    }

    // For each lamp of the row: lit (red), unlit (dark) or missing (nothing painted there).
    juce::String lamps()
    {
        const auto image = zelvtest::paintToImage (display);
        const auto d = BeatDisplay::lampDiameter (display.getWidth(), display.getHeight());
        juce::String row;
        for (int i = 0; i < display.getLampCount(); ++i)
        {
            const auto x = BeatDisplay::lampX (i, display.getLampCount(), d, display.getWidth());
            // Below the glass highlight, where the lamp shows its own colour.
            const auto pixel = image.getPixelAt ((int) (x + d * 0.5f), (int) (d * 0.75f));
            row << (pixel.getRed() > pixel.getGreen() + 100 ? "R" : "-");
        }
        return row;
    }

    zelvtest::WidgetWorld world;
    BeatDisplay display;
};

TEST_F (BeatDisplayPaintTest, FourLampsBeforeBindingThenTheMeasuresLampsLitByTheMetronomesBeat)
{
    EXPECT_EQ (display.getLampCount(), 4);
    EXPECT_EQ (zelvtest::paintToImage (display).getPixelAt (148, 30), juce::Colour (0xff000000)); // unbound: nothing drawn

    display.bindParameters (world.context());
    EXPECT_EQ (display.getLampCount(), 4);  // the measure's default, "4:4"

    struct Case { int measure; double beat; bool on; const char* lamps; };
    const Case cases[] {
        { 4, 1, true, "R---" }, { 4, 3, true, "RRR-" }, { 4, 0, true, "RRRR" }, { 4, 16, true, "----" },
        { 4, 2, false, "----" },
        { 5, 2, true, "RR----" }, { 5, 0, true, "RRRRRR" },   // "6:8": six lamps
        { 1, 1, true, "R" }, { 1, 16, true, "-" },             // "click"
        { 3, 2, true, "RR-" }, { 2, 0, true, "RR" },
    };

    for (const auto& c : cases)
    {
        set (c.measure, c.beat, c.on);
        EXPECT_EQ (lamps(), c.lamps) << "measure " << c.measure << " beat " << c.beat << " on " << c.on;
    }
}

TEST_F (BeatDisplayPaintTest, ANarrowDisplayDrawsNoLampAndAMeasureWithoutItsValueKeepsTheCount)
{
    display.bindParameters (world.context());
    set (5, 0, true);
    ASSERT_EQ (display.getLampCount(), 6);

    display.setSize (20, 40);
    const auto image = zelvtest::paintToImage (display);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xff000000)) << x << ", " << y;

    set (0, 0, true);  // no measure chosen
    EXPECT_EQ (display.getLampCount(), 6);
}

TEST_F (BeatDisplayPaintTest, ParametersGoneBeforeTheDisplayLeaveItDrawingNothing)
{
    display.bindParameters (world.context());
    world.closeInstance();
    display.repaint();
    EXPECT_EQ (zelvtest::paintToImage (display).getPixelAt (148, 30), juce::Colour (0xff000000));
}
}
