/*
 * Plays presses and releases of a MIDI switch into a ZelvBoolParameter and checks its value after
 * each one, then its calls to and from the host and its link to another parameter. How the switch
 * behaves is read from the assignment the parameter was registered with, so tests change that
 * assignment between runs. A fixed clock, moved on by play(), supplies the time between events, so
 * no test has to wait. A recording owner counts the changes it is told about.
 */
#include "params/ZelvBoolParameter.h"

#include "platform/ZelvDeliverable.h"
#include "midi/MidiAssignment.h"

#include "ParameterTestSupport.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace
{
class ZelvBoolParameterTest : public ::testing::Test
{
protected:
    ZelvBoolParameterTest()
    {
        parameter.registerForHost (&assignment, "DRONEON", false, processor);
        parameter.setOwner (&owner);
    }

    // A step: wait this long, then press (true) or release (false); the value expected after it.
    struct Step
    {
        int afterMilliseconds;
        bool pressed;
        bool expectedValue;
    };

    void play (std::initializer_list<Step> steps)
    {
        int index = 0;

        for (const auto& step : steps)
        {
            // The clock moves before the event, so each time is the gap since the previous step.
            // On a release it is how long the switch was held.
            clock.advance (juce::RelativeTime::milliseconds (step.afterMilliseconds));
            parameter.handleMidiSwitch (step.pressed);
            EXPECT_EQ (parameter.getBoolValue(), step.expectedValue) << "step " << index;
            ++index;
        }
    }

    ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
    zelvtest::FixedClock clock { juce::Time (2024, 3, 1, 12, 0) };
    zelvtest::BareProcessor processor;
    MidiAssignment assignment { "DRONE_ON", "_drone_on", "_drones" };
    ZelvBoolParameter parameter { "DRONE_ON", "_drone_on", "_drones", nullptr, false };
    zelvtest::RecordingOwner owner;
};

TEST_F (ZelvBoolParameterTest, AutomaticSwitchTogglesOnShortPressesAndActsMomentarilyOnLongOnes)
{
    assignment.switchType = MidiAssignment::automatic;

    // A hold of 300 ms counts as short and one of 2000 ms as long. In the last pair the value is
    // already on, so the press changes nothing and the long hold turns it off at the release.
    play ({ { 0, true, true }, { 300, false, true },       // short press from off: stays on
            { 500, true, true }, { 300, false, false },    // short press from on: off
            { 500, true, true }, { 2000, false, false },   // long press: on while held, off after
            { 100, true, true }, { 100, false, true },     // on again
            { 100, true, true }, { 2000, false, false } }); // long press while on: off at the release
}

TEST_F (ZelvBoolParameterTest, AutomaticSwitchWithInversionSwapsPressAndRelease)
{
    assignment.switchType = MidiAssignment::automatic;
    assignment.inversed = true;

    // Here a release starts the press and a press ends it: on at the first release, still on after
    // 300 ms, then off after the second short one.
    play ({ { 0, false, true }, { 300, true, true }, { 500, false, true }, { 300, true, false } });
}

TEST_F (ZelvBoolParameterTest, AReleaseWithoutAPressCountsAsLong)
{
    assignment.switchType = MidiAssignment::automatic;
    // Switched on first, since turning off would otherwise not be visible.
    parameter.setBoolValue (true, true, true);

    play ({ { 0, false, false } });
}

TEST_F (ZelvBoolParameterTest, ToggleAndMomentarySwitches)
{
    assignment.switchType = MidiAssignment::toggle;
    // Only presses flip the value; releases leave it as it is.
    play ({ { 0, true, true }, { 10, false, true }, { 10, true, false }, { 10, false, false } });

    assignment.switchType = MidiAssignment::momentary;
    play ({ { 0, true, true }, { 10, false, false } });

    assignment.inversed = true;
    play ({ { 0, true, false }, { 10, false, true } });
    // Two changes from the toggle run, two from the momentary run, and one from the inverted run,
    // where the press finds the value already off.
    EXPECT_EQ (owner.count(), 5);  // every change, and only changes
}

TEST_F (ZelvBoolParameterTest, HostFacingOperations)
{
    // Takes the place of the fixture's standalone kind for this test.
    ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    auto* p = new ZelvBoolParameter ("MUTE", "_mute", "_general", nullptr, true);
    p->registerForHost (nullptr, "MUTE___", false, processor);
    p->setOwner (&owner);
    zelvtest::HostRecorder host (*p);

    p->setValue (0.3f);  // from the host: the owner is told, the host hears no echo
    EXPECT_FALSE (p->getBoolValue());
    EXPECT_EQ (owner.count(), 1);
    EXPECT_TRUE (host.events.isEmpty());

    // A change made on the program's side reaches the host as one complete gesture, unlike the
    // host's own change above.
    p->setBoolValueDefault (true);
    EXPECT_EQ (host.events.joinIntoString ("|"), "begin|value 1.0000|end");

    EXPECT_EQ (p->getDefaultValue(), 1.0f);
    EXPECT_EQ (p->getNumSteps(), 2);
    EXPECT_TRUE (p->isBoolean());
    EXPECT_EQ (p->getText (0.7f, 8), "ON");
    // Exactly one half still counts as off; on needs more than that.
    EXPECT_EQ (p->getText (0.5f, 8), "OFF");
    EXPECT_EQ (p->getValueForText ("ON"), 1.0f);
    // The text is matched with its case, so "on" is not recognised and gives off.
    EXPECT_EQ (p->getValueForText ("on"), 0.0f);
    EXPECT_EQ (p->getValueText(), "1");
}

TEST_F (ZelvBoolParameterTest, LinkedSwitchFollowsWithoutBeingTold)
{
    // Starts on while the fixture's parameter is off, so taking over the value at linking shows.
    ZelvBoolParameter other ("OTHER", "_l", "_g", nullptr, true);
    zelvtest::RecordingOwner otherOwner;
    other.setOwner (&otherOwner);

    parameter.linkTo (&other);  // takes over the other's value, without the owner
    EXPECT_TRUE (parameter.getBoolValue());
    EXPECT_EQ (owner.count(), 0);

    // The change is made on the fixture's parameter, and the other one must follow without its own
    // owner hearing of it.
    parameter.setBoolValue (false, false, false);
    EXPECT_FALSE (other.getBoolValue());
    EXPECT_EQ (otherOwner.count(), 0);
}
}
