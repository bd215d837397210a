/*
 * Drives a rotary knob with simulated fingers and checks the parameter's value, the knob's size
 * and direction, and the events a recording host receives. The usual path is: a press enlarges the
 * knob and opens a host gesture, a move of more than 8 pixels locks the direction, later moves
 * change the value, and the release shrinks the knob and ends the gesture. Timeouts are triggered
 * by calling the timer callback instead of waiting. Changes made on the parameter itself reach the
 * knob when the message loop is pumped.
 */
#include "ui/ZelvSlider.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteParameter.h"
#include "platform/ZelvDeliverable.h"

#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "WidgetFixtures.h"

#include <gmock/gmock.h>

#include <thread>

using zelvtest::Finger;

namespace
{
// A knob bound to a host-visible parameter of 0 to 10 (value 4), as in the plug-in.
class ZelvSliderTest : public ::testing::Test
{
protected:
    ZelvSliderTest()
    {
        knob->registerForHost (nullptr, "KNOB", false, processor);
        slider.setBounds (100, 100, 42, 42);
        slider.setVisible (true);
        slider.attachParameter (&registry, "KNOB");
    }

    // Presses the knob's centre and moves far enough to lock the direction.
    void pressAndLock (Finger& finger, int dx, int dy)
    {
        // The move that locks the direction changes no value: a lock of 10 pixels followed by 75
        // takes the knob from 4 to 9, which is the 75 alone. A test needs a further move to see
        // the value change.
        finger.pressAtCentre();
        finger.moveBy (0, 0);
        finger.moveBy (dx, dy);
    }

    // Declared first so that it takes effect before the members below are built and lasts until
    // they are gone. The slider, declared last, is destroyed first, while its parameter still
    // exists.
    ZelvDeliverable::ScopedForce plugin { ZelvDeliverable::Kind::plugin };
    zelvtest::BareProcessor processor;
    ZelvAbstractParameterManager registry { nullptr, nullptr };
    // The default of 4 is off the middle of the range, so a jump to the middle (5) cannot be
    // mistaken for a reset. The last number, 10, is the divisor that makes vertical jogs finer.
    ZelvDoubleParameter* knob = registry.createDouble ("KNOB", "_g", "_knob", 0, 10, 0.01, 4, 2, 10, "");
    zelvtest::HostRecorder host { *knob };
    ZelvSlider slider { "knobSlider_B" };
};

// The distance in whole pixels has to exceed 8: (7, 6) is 9.22 pixels, counts as 9 and locks along
// its longer axis.
TEST_F (ZelvSliderTest, TheDirectionLocksOnlyOnceTheFingerIsMoreThanEightPixelsAway)
{
    struct Case { int dx, dy; ZelvSlider::Direction direction; };
    const Case cases[] { { 6, 6, ZelvSlider::none },        // 8.49 counts as 8
                         { 7, 7, ZelvSlider::vertical },    // a tie is vertical
                         { 7, 6, ZelvSlider::horizontal },
                         { -9, 0, ZelvSlider::horizontal },
                         { 0, -9, ZelvSlider::vertical } };

    for (const auto& c : cases)
    {
        Finger finger (slider);
        pressAndLock (finger, c.dx, c.dy);
        EXPECT_EQ (slider.getDirection(), c.direction) << c.dx << ", " << c.dy;
        // One timer serves two waits, and its interval tells which is running: the long press
        // until a direction locks, the unlocking afterwards.
        EXPECT_EQ (slider.getTimerInterval(), c.direction == ZelvSlider::none ? ZelvSlider::holdToCentreMs
                                                                              : ZelvSlider::unlockMs);
        finger.release();
    }
}

// Horizontally the change is dx / 150 x range; vertically it is -dy / 150 / divisor x range, so up
// raises the value. For FINE, 75 pixels down take off 75 / 150 / 10 x 100 = 5, hence 45. The
// divisors 0 and -5 both act as 1: 15 / 150 x 100 = 10.
TEST_F (ZelvSliderTest, AJogMovesTheValueByTheWholeRangePer150PixelsAndFinerVertically)
{
    auto* fine = registry.createDouble ("FINE", "_g", "_fine", 0, 100, 0.01, 50, 2, 10, "");
    auto* noDivisor = registry.createDouble ("RAW", "_g", "_raw", 0, 100, 0.01, 50, 2, 0, "");
    auto* negativeDivisor = registry.createDouble ("NEG", "_g", "_neg", 0, 100, 0.01, 50, 2, -5, "");

    struct Case { const char* id; int lockX, lockY, dx, dy; double expected; };
    const Case cases[] { { "KNOB", 10, 0, 75, 0, 9.0 },     // 4 + 75 / 150 x 10
                         { "KNOB", 10, 0, 150, 0, 10.0 },   // held at the maximum
                         { "KNOB", -10, 0, -150, 0, 0.0 },  // and at the minimum
                         { "FINE", 0, -10, 0, -150, 60.0 }, // up: + 150 / 150 / 10 x 100
                         { "FINE", 0, 10, 0, 75, 45.0 },
                         { "RAW", 0, -10, 0, -15, 60.0 },   // a divisor of 0 counts as 1
                         { "NEG", 0, -10, 0, -15, 60.0 } };

    for (const auto& c : cases)
    {
        // All four go back to their defaults first, because KNOB is used three times and each
        // expected value counts from the default.
        for (auto* p : { knob, fine, noDivisor, negativeDivisor })
            p->setDoubleValue (p->getDefault(), true, true);

        slider.attachParameter (&registry, c.id);
        Finger finger (slider);
        pressAndLock (finger, c.lockX, c.lockY);
        finger.moveBy (c.dx, c.dy);

        auto* p = registry.getDoubleParameter (c.id);
        EXPECT_NEAR (p->getDisplayValue(), c.expected, 1e-9) << c.id << " " << c.dx << ", " << c.dy;
        EXPECT_NEAR (slider.getValue(), c.expected, 1e-9);
        finger.release();
    }
}

TEST_F (ZelvSliderTest, APressEnlargesTheKnobInsideOneHostGestureThatTheReleaseEnds)
{
    Finger finger (slider);
    pressAndLock (finger, 15, 0);

    // The knob grows by 50 pixels on each side about a fixed centre: 100 + 21 and 50 + 71 are both
    // 121.
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (50, 50, 142, 142));
    EXPECT_TRUE (slider.isJogActive());
    finger.moveBy (15, 0);
    finger.moveBy (15, 0);

    finger.release();

    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (100, 100, 42, 42));
    EXPECT_FALSE (slider.isJogActive());
    EXPECT_FALSE (slider.isTimerRunning());
    // At least begin, two values and end: each of the two later moves adds 15 / 150 x 10 = 1. The
    // assertion stops the test before a shorter list is indexed.
    ASSERT_GE (host.events.size(), 4);
    EXPECT_EQ (host.events[0], "begin");
    EXPECT_EQ (host.events.joinIntoString (",").indexOf (1, "begin"), -1) << host.events.joinIntoString (",");
    EXPECT_EQ (host.events[host.events.size() - 1], "end");
}

TEST_F (ZelvSliderTest, APressHeldStillForThreeSecondsSetsTheMiddleAndShrinksTheKnobUnderTheFinger)
{
    Finger finger (slider);
    finger.pressAtCentre();
    finger.moveBy (0, 0);
    finger.moveBy (5, 3);  // jitter keeps the long press
    ASSERT_EQ (slider.getTimerInterval(), ZelvSlider::holdToCentreMs);

    // Calling the callback directly stands in for the three seconds; with no direction locked it
    // acts as the long press.
    slider.timerCallback();

    EXPECT_DOUBLE_EQ (knob->getDisplayValue(), 5.0);
    EXPECT_TRUE (slider.hasNormalSize());
    EXPECT_FALSE (slider.isJogActive());
    // The host sees the value normalised, 5 / 10 = 0.5. The gesture closes here and not at the
    // release, which adds no event.
    EXPECT_EQ (host.events.joinIntoString (","), "begin,value 0.5000,end");

    finger.moveBy (60, 0);  // the finger still down moves nothing
    finger.release();
    EXPECT_DOUBLE_EQ (knob->getDisplayValue(), 5.0);
    EXPECT_EQ (host.events.size(), 3);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (100, 100, 42, 42));
}

TEST_F (ZelvSliderTest, StillnessUnlocksTheDirectionWhileTheFingerStaysDown)
{
    Finger finger (slider);
    pressAndLock (finger, 20, 0);
    finger.moveBy (30, 0);
    const double reached = knob->getDisplayValue();

    // The same callback now unlocks, because a direction is locked; the press itself goes on, so
    // the knob stays enlarged.
    slider.timerCallback();  // 800 ms without moving

    EXPECT_EQ (slider.getDirection(), ZelvSlider::none);
    EXPECT_FALSE (slider.isTimerRunning());
    EXPECT_FALSE (slider.hasNormalSize());

    // The distance counts anew from the stopping point: (4, -6) is 7.2 pixels, and the next move
    // makes it (4, -16), 16.5 pixels and mostly vertical.
    finger.moveBy (4, -6);    // within 8 pixels of where it stopped
    EXPECT_EQ (slider.getDirection(), ZelvSlider::none);
    finger.moveBy (0, -10);   // beyond: locks again, vertically this time
    EXPECT_EQ (slider.getDirection(), ZelvSlider::vertical);
    finger.moveBy (0, -15);
    EXPECT_NEAR (knob->getDisplayValue(), reached + 0.1, 1e-9);  // 15 / 150 / 10 x 10
    finger.release();
}

TEST_F (ZelvSliderTest, ASecondFingerIsIgnoredAndTheFirstFingersReleaseEndsTheJog)
{
    Finger first (slider), second (slider);
    pressAndLock (first, 20, 0);
    second.press (first.position() + juce::Point<int> (0, 40));
    second.moveBy (0, 30);
    second.release();

    EXPECT_TRUE (slider.isJogActive());
    EXPECT_EQ (slider.getDirection(), ZelvSlider::horizontal);

    first.release();
    EXPECT_FALSE (slider.isJogActive());
    EXPECT_TRUE (slider.hasNormalSize());
    EXPECT_EQ (host.events.joinIntoString (",").indexOf (1, "begin"), -1) << host.events.joinIntoString (",");
    EXPECT_EQ (host.events[host.events.size() - 1], "end");
}

TEST_F (ZelvSliderTest, DuringAJogOnlyRangeVisibilityAndEnabledChangesMoveTheKnob)
{
    Finger finger (slider);
    pressAndLock (finger, 20, 0);
    const double shown = slider.getValue();

    // The join completes the write before the loop is pumped, so a knob still showing the old
    // value has held the change back and not merely missed it.
    std::thread ([this] { knob->setDoubleValue (1.0, false, false); }).join();
    zelvtest::pumpMessages (5);
    EXPECT_DOUBLE_EQ (slider.getValue(), shown);

    // A new range is taken over even in mid-jog, and brings along the value 1 that was held back
    // before.
    knob->setRange (0, 20, 0.01);
    knob->sendChangeMessage();
    zelvtest::pumpMessages (5);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 20.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);

    finger.release();
    knob->setDoubleValue (2.0, false, false);
    zelvtest::pumpMessages (5);
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
}

TEST_F (ZelvSliderTest, TheLastReleaseEndsJogAndGestureAlsoWhenTheParameterWasDisabledMeanwhile)
{
    Finger finger (slider);
    pressAndLock (finger, 20, 0);
    knob->setEnabled (false);
    zelvtest::pumpMessages (5);

    finger.moveBy (60, 0);  // ignored while disabled
    const double held = knob->getDisplayValue();
    finger.release();

    EXPECT_DOUBLE_EQ (knob->getDisplayValue(), held);
    EXPECT_TRUE (slider.hasNormalSize());
    EXPECT_EQ (host.events[host.events.size() - 1], "end");

    finger.pressAtCentre();  // a disabled knob takes no press
    EXPECT_TRUE (slider.hasNormalSize());
    // On an enabled knob this would set the middle of the range, 5.
    finger.doubleClick();
    finger.release();
    EXPECT_DOUBLE_EQ (knob->getDisplayValue(), held);
}

TEST_F (ZelvSliderTest, AKnobDeletedMidDragEndsItsHostGesture)
{
    // Held by pointer so that it can be destroyed in mid-drag while the finger lives on. The
    // fixture's own slider is bound to the same parameter.
    auto doomed = std::make_unique<ZelvSlider> ("doomed_B");
    doomed->setBounds (10, 10, 42, 42);
    doomed->setVisible (true);
    doomed->attachParameter (&registry, "KNOB");
    Finger finger (*doomed);
    pressAndLock (finger, 20, 0);
    ASSERT_EQ (host.events[0], "begin");

    doomed.reset();
    finger.moveBy (10, 0);
    finger.release();

    EXPECT_EQ (host.events[host.events.size() - 1], "end");
    knob->beginChangeGesture();  // a new gesture can open
    EXPECT_EQ (host.events[host.events.size() - 1], "begin");
    knob->endChangeGesture();
}

TEST_F (ZelvSliderTest, ADoubleClickSetsTheMiddleOfTheRange)
{
    Finger finger (slider);
    finger.tap();
    finger.doubleClick();

    EXPECT_DOUBLE_EQ (knob->getDisplayValue(), 5.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 5.0);
    EXPECT_TRUE (slider.hasNormalSize());
}

TEST_F (ZelvSliderTest, ANoteParameterShowsItsNotesAndOtherKindsLeaveTheKnobUnbound)
{
    // Declared before the manager that uses it, so that it outlives it. The manager in turn goes
    // before the fixture's slider, which by then is bound to nothing.
    zelvtest::SharedNotation notation;
    ZelvAbstractParameterManager notes (nullptr, notation.notation);
    notes.createNote ("NOTE", "_g", "_note", 69);
    notes.createBool ("SWITCH", "_g", "_switch", false);

    slider.attachParameter (&notes, "NOTE");
    EXPECT_EQ (slider.getParameterId(), "NOTE");
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -1.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 127.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 69.0);

    // An unsuitable kind also drops the earlier binding: the slider does not stay on NOTE.
    slider.attachParameter (&notes, "SWITCH");
    EXPECT_EQ (slider.getParameter(), nullptr);
    EXPECT_TRUE (slider.getParameterId().isEmpty());
}

TEST_F (ZelvSliderTest, TheJogShowsRedSectorsUntilADirectionIsChosenThenOnlyItsOwnInGreen)
{
    struct NoKnobArt : juce::LookAndFeel_V4
    {
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
    } onlyTheOverlay;
    slider.setLookAndFeel (&onlyTheOverlay);

    const auto colourAt = [this] (float angle, float radius)
    {
        // Angles run clockwise from the top, in radians. At the enlarged width of 142 the centre
        // is 71, so angle -1.2 at radius 58 samples pixel (16, 49).
        const auto image = zelvtest::paintToImage (slider);
        const float c = (float) slider.getWidth() / 2.0f;
        return image.getPixelAt ((int) (c + radius * std::sin (angle)), (int) (c - radius * std::cos (angle)));
    };
    const float left = -1.2f, top = 0.5f, radius = 58.0f;

    Finger finger (slider);
    finger.pressAtCentre();
    auto leftColour = colourAt (left, radius), topColour = colourAt (top, radius);
    EXPECT_GT (leftColour.getRed(), leftColour.getGreen());
    EXPECT_GT (topColour.getRed(), topColour.getGreen());

    finger.moveBy (0, 0);
    finger.moveBy (-20, 0);
    leftColour = colourAt (left, radius);
    topColour = colourAt (top, radius);
    EXPECT_GT (leftColour.getGreen(), leftColour.getRed());
    EXPECT_EQ (topColour, juce::Colours::black) << "the vertical sectors go once the jog is horizontal";
    finger.release();
    // The look and feel is a local that dies before the slider, so it has to be detached here.
    slider.setLookAndFeel (nullptr);
}
}
