/*
 * Checks a level meter from its arithmetic to its pixels. The fixture binds the meter to a left
 * and a right level parameter, and the tests set levels, paint the meter into an image and read
 * the colours back. The same expectations run for the vertical and the horizontal layout, with
 * segments counted from the low end in both. A last test destroys the instance that owns the
 * parameters while the meter is still there.
 */
#include "ui/LevelMeter.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"

#include "MessagePump.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The level is rounded to the nearest whole segment and held within 0 to 12: 10.6 lights 11, 40
// lights 12 and -3 lights none. Infinity gives 0 and not a full bar.
TEST (LevelMeterTest, ALevelLightsItsRoundedNumberOfSegmentsAndNothingWhenItIsNotFinite)
{
    struct Case { double level; int lit; };
    const Case cases[] { { 0.0, 0 }, { 10.6, 11 }, { 12.0, 12 }, { 40.0, 12 }, { -3.0, 0 },
                         { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 },  // ties to even
                         { std::numeric_limits<double>::quiet_NaN(), 0 },
                         { std::numeric_limits<double>::infinity(), 0 },
                         { -std::numeric_limits<double>::infinity(), 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (LevelMeter::litSegments (c.level), c.lit) << c.level;
}

// A meter over level parameters of 0 to 12 segments, painted over black.
class LevelMeterPaintTest : public ::testing::Test
{
protected:
    LevelMeterPaintTest()
    {
        meter.bindToParameters (ZelvWidgetServices { &registry, nullptr, nullptr });
    }

    // The colour in the middle of each segment of a channel, from the bottom (or the left) up.
    juce::Array<juce::uint32> segmentColours (int channel)
    {
        const auto image = zelvtest::paintToImage (meter);
        const bool horizontal = meter.isHorizontal();
        const int length = horizontal ? meter.getWidth() : meter.getHeight();
        const int half = (horizontal ? meter.getHeight() : meter.getWidth()) / 2;
        // Three pixels of margin at both ends leave length - 6 for twelve segments: a length of
        // 146 gives 140 / 12, about 11.7 pixels each.
        const float pitch = (float) (length - 6) / 12.0f;
        // The middle of the channel's bar. With a breadth of 42 each half is 21, so the left bar
        // is read at pixel 10 and the right one at 31.
        const float across = (float) ((channel == 1 ? half : 0) + 3) + (float) (half - 6) / 2.0f;

        juce::Array<juce::uint32> colours;
        for (int segment = 0; segment < 12; ++segment)
        {
            // Image rows count downwards, so the lowest segment of a vertical meter is the last
            // one from the top.
            const int i = horizontal ? segment : 11 - segment;
            // The lit part starts a tenth of a pitch into its slot and is 0.5 pitch high or 0.8
            // pitch long; adding half of that reaches its middle.
            const float along = (float) i * pitch + 3.0f + 0.1f * pitch + (horizontal ? 0.4f : 0.25f) * pitch;
            colours.add ((horizontal ? image.getPixelAt ((int) along, (int) across)
                                     : image.getPixelAt ((int) across, (int) along)).getARGB());
        }
        return colours;
    }

    // Declared before the parameters it creates and before the meter, so it outlives the meter
    // bound to it.
    ZelvAbstractParameterManager registry { nullptr, nullptr };
    ZelvDoubleParameter* left = registry.createDouble (ZelvIds::LEVEL_LEFT, "_g", "_l", 0, 12, 0.1, 0, 1, 1, "");
    ZelvDoubleParameter* right = registry.createDouble (ZelvIds::LEVEL_RIGHT, "_g", "_r", 0, 12, 0.1, 0, 1, 1, "");
    LevelMeter meter;
};

constexpr juce::uint32 red = 0xffff0000, yellow = 0xffffff00, cyan = 0xff3edef2, unlit = 0xff000000;

TEST_F (LevelMeterPaintTest, TheLeftBarTakesTheFirstHalfWithTheRedSegmentOnTopAndTheYellowOneBelow)
{
    for (const bool horizontal : { false, true })
    {
        meter.setHorizontal (horizontal);
        meter.setSize (horizontal ? 146 : 42, horizontal ? 42 : 146);
        left->setDoubleValue (12.0, true, true);
        right->setDoubleValue (10.6, true, true);

        // The left level of 12 lights all segments. The right level of 10.6 rounds to 11, which
        // reaches the yellow segment but not the red one.
        const auto l = segmentColours (0), r = segmentColours (1);
        EXPECT_EQ (l[11], red) << horizontal;
        EXPECT_EQ (l[10], yellow) << horizontal;
        for (int s = 0; s < 10; ++s)
            EXPECT_EQ (l[s], cyan) << horizontal << " segment " << s;
        EXPECT_EQ (r[10], yellow) << horizontal;
        EXPECT_EQ (r[11], unlit) << horizontal;

        left->setDoubleValue (0.0, true, true);
        for (auto colour : segmentColours (0))
            EXPECT_EQ (colour, unlit) << horizontal;
    }
}

TEST_F (LevelMeterPaintTest, VerticalSegmentsAreHalfTheirPitchHighAndHorizontalOnesFourFifthsLong)
{
    // At full level the first segment from either end is lit, so the run can start at pixel 3 in
    // both layouts.
    left->setDoubleValue (12.0, true, true);
    const auto litRun = [this] (bool horizontal)
    {
        meter.setHorizontal (horizontal);
        meter.setSize (horizontal ? 126 : 42, horizontal ? 42 : 126);  // pitch 10
        const auto image = zelvtest::paintToImage (meter);
        int run = 0;
        for (int p = 3; p < 13; ++p)  // along the first segment, up to where the second begins, at the middle of the left bar's breadth
            run += (horizontal ? image.getPixelAt (p, 10) : image.getPixelAt (10, p)).getARGB() != unlit ? 1 : 0;
        return run;
    };

    EXPECT_EQ (litRun (false), 5);
    EXPECT_EQ (litRun (true), 8);
}

TEST (LevelMeterLiveTest, AnInstanceClosedBeforeItsMeterLeavesItShowingNothing)
{
    auto world = std::make_unique<zelvtest::WidgetWorld>();
    LevelMeter meter;
    // The height of 46 gives a pitch of 40 / 12. The lowest segment then covers about 40.0 to
    // 41.7, so the pixel read at y = 40 would be the first to light.
    meter.setSize (42, 46);
    meter.bindToParameters (world->context());
    // A level above zero, so a meter that kept its last value would be seen.
    world->presets().getDoubleParameter (ZelvIds::LEVEL_LEFT)->setDoubleValue (7.0, false, false);

    // The parameters go first, and the pump then delivers whatever was still queued for the meter.
    world.reset();
    zelvtest::pumpMessages (5);
    const auto image = zelvtest::paintToImage (meter);
    EXPECT_EQ (image.getPixelAt (10, 40).getARGB(), unlit);
}
}
