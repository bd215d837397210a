/*
 * These tests check how a double parameter converts between four forms of one number: the stored
 * value, the displayed number, its text and the host's value from 0 to 1. Small specs build the
 * parameters, which are then set through one form and read through another. The stored value has a
 * grid of its own, and decibel parameters work on a logarithmic display scale with a floor, so
 * most expected numbers follow from the step and the range. Further tests cover who is told of a
 * change: the owner, the host and a linked parameter. For the host tests the fixture registers the
 * parameter with a processor, which then owns it.
 */
#include "params/ZelvDoubleParameter.h"

#include "platform/ZelvDeliverable.h"
#include "midi/MidiAssignment.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The constructor arguments that differ between the tested parameters. Minimum, maximum, step and
// default are stored values, not displayed ones.
struct DoubleSpec
{
    const char* id;
    double minimum, maximum, step, defaultValue;
    int decimals;
    const char* unit;
    bool decibels;
    // For linear parameters the display is value times scale plus offset. With 100 and -100 a bass
    // value of 1 shows as 0 %, 0.1 as -90 % and 2 as 100 %.
    double scale, offset;
};

// Settings as the instrument's own catalogue has them.
const DoubleSpec volume { "VOLUME", 0, 1, 0.001, 1, 1, "dB", true, 1, 0 };
// A range that begins at 0 has no lowest decibel number, so the display needs a floor. The
// expected floors match the step in decibels: 0.01 gives -40 dB here, 0.001 gives -60 dB for the
// volume.
const DoubleSpec gain { "GAIN", 0, 10, 0.01, 1, 1, "dB", true, 1, 0 };
const DoubleSpec balance { "BALANCE", 0.1, 10, 0.01, 1, 1, "dB", true, 1, 0 };
const DoubleSpec bass { "EQ_DRO_BASS", 0.1, 2, 0.01, 1, 2, "%", false, 100, -100 };
const DoubleSpec tone { "TONE", -12, 12, 1, 0, 0, "_1/2_tone", false, 1, 0 };
const DoubleSpec attack { "CHANTER_ATTACK", 3, 50, 0.1, 4.6, 1, "ms", false, 1, 0 };
const DoubleSpec la3 { "LA3_FREQUENCY", 410, 470, 0.01, 440, 2, "Hz", false, 1, 0 };
const DoubleSpec pitchbend { "PITCHBEND", 0, 2, 0.000001, 1, 6, "", false, 1, 0 };
const DoubleSpec fineTuning { "FINETUNING", 0, 2, 0.01, 1, 2, "", false, 1, 0 };

// Without a translation the unit stays the raw key, which is why the tone tests see _1/2_tone in
// the text.
std::unique_ptr<ZelvDoubleParameter> make (const DoubleSpec& s, Translation* translation = nullptr)
{
    return std::make_unique<ZelvDoubleParameter> (s.id, "_label", "_group", translation, s.minimum, s.maximum, s.step,
                                                  s.defaultValue, s.decimals, 10.0, s.unit, s.decibels, s.scale,
                                                  s.offset);
}

TEST (ZelvDoubleParameterTest, DisplayRangeStepAndTextsFollowTheMapping)
{
    // A null text means that the case is checked by its numbers alone.
    struct Case
    {
        DoubleSpec spec;
        double displayMinimum, displayMaximum, displayStep, displayDefault;
        const char* defaultText;
    };

    const Case cases[] = {
        { volume, -60, 0, 0.1, 0, "0.0 dB" },
        { gain, -40, 20, 0.1, 0, "0.0 dB" },
        { balance, -20, 20, 0.1, 0, "0.0 dB" },  // the floor (-40 dB) lies below the minimum
        { bass, -90, 100, 1, 0, "0.00 %" },
        { tone, -12, 12, 1, 0, nullptr },
        { attack, 3, 50, 0.1, 4.6, "4.6 ms" },
        { fineTuning, 0, 2, 0.01, 1, "1.00" },   // no unit: no label in any language
    };

    for (const auto& c : cases)
    {
        const auto p = make (c.spec);
        SCOPED_TRACE (c.spec.id);
        // The tolerance is for the logarithm and the scaling. The stored default further down is
        // compared exactly, as it must not go through any conversion.
        EXPECT_NEAR (p->getDisplayMinimum(), c.displayMinimum, 1e-9);
        EXPECT_NEAR (p->getDisplayMaximum(), c.displayMaximum, 1e-9);
        EXPECT_NEAR (p->getDisplayStep(), c.displayStep, 1e-9);
        EXPECT_NEAR (p->getDisplayValue(), c.displayDefault, 1e-9);
        EXPECT_EQ (p->getDoubleValue(), c.spec.defaultValue);
        // A new parameter starts with range version 1; the wrap test further down counts from
        // there.
        EXPECT_EQ (p->getRangeVersion(), 1);

        if (c.defaultText != nullptr)
        {
            EXPECT_EQ (p->getValueText(), c.defaultText);
        }
    }

    EXPECT_EQ (make (tone)->getValueText(), juce::String (0.0) + " _1/2_tone");  // no decimals: JUCE's own form
    EXPECT_EQ (make (fineTuning)->getLabel(), "");
    EXPECT_EQ (make (volume)->getLabel(), " dB");
    EXPECT_EQ (make (volume)->getStep(), 0.000001);  // the value grid in decibel mode
}

TEST (ZelvDoubleParameterTest, DisplayValuesSnapToTheGridAndClampToTheRange)
{
    // Display -6 is 10^(-6/20) = 0.5011872, put on the 0.000001 grid as 0.501187. The floor of -60
    // dB stands for a stored 0, not for 0.001. Halves go upwards and not away from zero: -2.5 lies
    // 9.5 steps above -12, becomes 10 steps and so gives -2.
    struct Case
    {
        DoubleSpec spec;
        double display;
        double expectedValue;
        const char* expectedText;
    };

    const Case cases[] = {
        { volume, -6, 0.501187, "-6.0 dB" },
        { volume, -75, 0, "-60.0 dB" },  // below the floor
        { volume, -60, 0, "-60.0 dB" },
        { volume, 3, 1, "0.0 dB" },
        { tone, 2.4, 2, nullptr },
        { tone, 2.5, 3, nullptr },
        { tone, -2.5, -2, nullptr },
        { tone, 13, 12, nullptr },
        { tone, -13, -12, nullptr },
        { bass, 0, 1, "0.00 %" },
        { bass, 150, 2, "100.00 %" },
        { bass, -95, 0.1, "-90.00 %" },
        { attack, 10.04, 10, "10.0 ms" },
        { attack, 10.05, 10.1, "10.1 ms" },
        { gain, 20, 10, "20.0 dB" },
    };

    for (const auto& c : cases)
    {
        const auto p = make (c.spec);
        SCOPED_TRACE (juce::String (c.spec.id) + " " + juce::String (c.display));
        p->setDisplayValue (c.display, false);
        EXPECT_NEAR (p->getDoubleValue(), c.expectedValue, 1e-9);

        if (c.expectedText != nullptr)
        {
            EXPECT_EQ (p->getValueText(), c.expectedText);
        }
    }
}

TEST (ZelvDoubleParameterTest, ValuesBetweenTheGridAndTheFloorStayInsideTheHostRange)
{
    const auto p = make (volume);
    // This value is about -74 dB. Without the clamp the host value would be (-74 + 60) / 60, a
    // negative number outside the 0 to 1 a host expects.
    p->setDoubleValue (0.0002, true, true);  // reachable by code, below the floor's -60 dB

    EXPECT_EQ (p->getDisplayValue(), -60.0);
    EXPECT_GE (p->getValue(), 0.0f);
}

TEST (ZelvDoubleParameterTest, NumbersThatAreNotFiniteCountAsAbsentWhicheverSetterTheyReach)
{
    const double hostile[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity() };

    for (const auto& spec : { volume, tone, la3 })
    {
        for (auto x : hostile)
        {
            SCOPED_TRACE (juce::String (spec.id) + " " + juce::String (x));
            const auto p = make (spec);
            // The middle is chosen so that a bad number wrongly clamped to either end would be
            // noticed.
            p->setSnappedValue (0.5 * (spec.minimum + spec.maximum), true, true);  // neither end of the range
            const auto before = p->getDoubleValue();
            zelvtest::RecordingOwner owner;
            p->setOwner (&owner);

            // The three setters take different routes to the stored value, so each has to refuse
            // the number by itself. The owner must not be told either, since nothing has changed.
            p->setSnappedValue (x, false, true);
            p->setDoubleValue (x, false, true);
            p->setDisplayValue (x, false);

            EXPECT_EQ (p->getDoubleValue(), before);
            EXPECT_TRUE (std::isfinite (p->getDisplayValue()));
            EXPECT_EQ (owner.count(), 0);
        }
    }

    // A huge number is a number: it is clamped like any other.
    const auto p = make (volume);
    // The far end of the finite numbers, to show that the refusal is about infinity and NaN and
    // not about size.
    p->setSnappedValue (1.0e300, true, true);
    EXPECT_EQ (p->getDoubleValue(), 1.0);
}

TEST (ZelvDoubleParameterTest, LinearParametersTellTheHostTheirStepsAndDecibelOnesAreContinuous)
{
    struct Case
    {
        DoubleSpec spec;
        // The range divided by the step, plus one for the first value: tone has 24 / 1 + 1 = 25,
        // attack 47 / 0.1 + 1 = 471.
        int steps;  // 0: continuous
    };

    const Case cases[] = {
        { tone, 25 }, { bass, 191 }, { attack, 471 }, { la3, 6001 }, { fineTuning, 201 },
        { volume, 0 }, { gain, 0 }, { pitchbend, 0 },  // a grid of two million values is no grid
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.spec.id);
        const auto p = make (c.spec);
        EXPECT_EQ (p->isDiscrete(), c.steps > 0);
        // JUCE's own default number stands for a continuous parameter.
        EXPECT_EQ (p->getNumSteps(), c.steps > 0 ? c.steps : juce::AudioProcessor::getDefaultNumParameterSteps());

        if (c.steps > 1)
        {
            // Every step of the host's lane is a value the parameter takes, and stays on it.
            p->setValue (3.0f / (float) (c.steps - 1));
            // For tone the position is 3 / 24 = 0.125, which is -12 + 3 = -9. Reading it back must
            // give the same position, or the host's lane would move after being set.
            EXPECT_NEAR (p->getValue(), 3.0f / (float) (c.steps - 1), 1.0e-6);
            EXPECT_NEAR (p->getDoubleValue(), c.spec.minimum + 3 * c.spec.step, 1.0e-9);
        }
    }
}

// Adding up steps in binary can miss the nearest double of a decimal number by the last bit. The
// comparison is therefore exact: a value snapped onto the grid must equal the one parsed from a
// preset, and must be written with the same short text.
TEST (ZelvDoubleParameterTest, SnappedValuesAreTheDoublesTheirDecimalTextReadsAs)
{
    struct Case
    {
        DoubleSpec spec;
        const char* text;  // a grid point, as a preset file holds it
    };

    const Case cases[] = {
        { fineTuning, "0.7" }, { fineTuning, "1.15" }, { bass, "0.1" }, { bass, "0.29" }, { attack, "4.6" },
        { la3, "440.07" }, { pitchbend, "1.000003" }, { tone, "-7.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto p = make (c.spec);
        const double read = juce::String (c.text).getDoubleValue();
        // Less than half a step away, so snapping must return to the point it started from.
        p->setSnappedValue (read + c.spec.step * 0.3, true, true);  // off the grid, then snapped onto it
        EXPECT_EQ (p->getDoubleValue(), read);

        juce::XmlElement element ("E");
        element.setAttribute ("V", p->getDoubleValue());
        EXPECT_EQ (element.getStringAttribute ("V"), juce::String (c.text));
    }
}

TEST (ZelvDoubleParameterTest, HostNormalisedValuesRoundTripForEveryStepSize)
{
    for (const auto& spec : { tone, attack, la3, volume, gain, bass, pitchbend })
    {
        const auto source = make (spec);
        const auto target = make (spec);

        for (const double fraction : { 0.0, 0.13, 0.5, 0.77, 1.0 })
        {
            // The fractions include both ends, where rounding could otherwise leave the range.
            source->setSnappedValue (spec.minimum + fraction * (spec.maximum - spec.minimum), true, true);
            // Goes through the host's single-precision number, the narrowest point of the round
            // trip.
            target->setValue (source->getValue());
            SCOPED_TRACE (juce::String (spec.id) + " " + juce::String (source->getDoubleValue(), 7));
            // Linear grids come back exactly; the decibel grid (0.000001) within what the host's
            // single-precision value can tell apart.
            const double span = source->getDisplayMaximum() - source->getDisplayMinimum();
            // The tolerance grows with the range: for the volume's 60 dB it is 0.00006 dB.
            EXPECT_NEAR (target->getDisplayValue(), source->getDisplayValue(), span * 1e-6);

            if (! spec.decibels)
            {
                EXPECT_NEAR (target->getDoubleValue(), source->getDoubleValue(), 1e-9);
            }

            // The text a host shows for a position must agree with the parameter's own text,
            // compared as numbers.
            EXPECT_EQ (target->getText (source->getValue(), 0).getDoubleValue(),
                       source->getValueText().getDoubleValue());
        }
    }

    // On the host scale 0 dB is the top of -60 to 0, hence 1.0, while tone 0 lies halfway between
    // -12 and 12, hence 0.5.
    const auto v = make (volume);
    EXPECT_FLOAT_EQ (v->getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (make (tone)->getDefaultValue(), 0.5f);
}

TEST (ZelvDoubleParameterTest, MidiValuesSpanTheDisplayRangeAndFollowTheInversion)
{
    // Has to be in force before the registration. In this mode the test keeps ownership of the
    // parameter, unlike in the plugin fixture below.
    ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    zelvtest::BareProcessor processor;
    MidiAssignment assignment ("TONE", "_tone", "_tone_grp");
    const auto p = make (tone);
    p->registerForHost (&assignment, "TONE___", false, processor);

    p->setFromMidiValue (127);
    EXPECT_EQ (p->getDoubleValue(), 12);
    p->setFromMidiValue (0);
    EXPECT_EQ (p->getDoubleValue(), -12);

    // Changed after the registration on purpose: the assignment is consulted for each MIDI value
    // and not copied, so the same 127 now gives the other end.
    assignment.inversed = true;
    p->setFromMidiValue (127);
    EXPECT_EQ (p->getDoubleValue(), -12);
    p->setFromMidiValue (0);
    EXPECT_EQ (p->getDoubleValue(), 12);
}

TEST (ZelvDoubleParameterTest, SetRangeSendsNothingButChangesTheRangeVersion)
{
    const auto p = make (attack);
    zelvtest::RecordingOwner owner;
    p->setOwner (&owner);
    zelvtest::ChangeCounter changes (*p);

    // The version starts at 1 and goes up with each call, even when the range stays the same.
    // After 98 calls it is 99, and the 99th brings it back to 0.
    for (int i = 0; i < 99; ++i)
        p->setRange (3, 60, 0.5);

    EXPECT_EQ (p->getRangeVersion(), 0);  // wrapped from 99
    EXPECT_EQ (p->getDisplayMaximum(), 60);
    EXPECT_EQ (p->getDisplayStep(), 0.5);
    EXPECT_EQ (p->getDoubleValue(), 4.6);  // not clamped nor snapped
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (owner.count(), 0);
}

TEST (ZelvDoubleParameterTest, LinkedParameterMirrorsValuesWithoutNotifications)
{
    const auto chanter = make (attack);
    const auto second = make (attack);
    zelvtest::RecordingOwner chanterOwner, secondOwner;
    chanter->setOwner (&chanterOwner);
    second->setOwner (&secondOwner);

    second->setDoubleValue (20.04, true, true);
    // The other parameter holds 20.04, which is off the 0.1 grid, so 20.0 is taken over here.
    chanter->linkTo (second.get());  // takes the other's value on its own grid, silently
    EXPECT_NEAR (chanter->getDoubleValue(), 20.0, 1e-9);
    EXPECT_EQ (chanterOwner.count(), 0);

    zelvtest::ChangeCounter secondChanges (*second);
    // Empties the counter, so that just the change made through the link is measured.
    secondChanges.take();
    // Set on one side only. Its own owner is told once, and the linked parameter takes the value
    // and the text while its owner and listeners hear nothing.
    chanter->setDisplayValue (30, false);

    EXPECT_EQ (chanterOwner.count(), 1);
    EXPECT_EQ (second->getDoubleValue(), 30);
    EXPECT_EQ (second->getValueText(), "30.0 ms");
    EXPECT_EQ (secondOwner.count(), 0);
    EXPECT_EQ (secondChanges.take(), 0);
}

// A volume parameter registered with a processor in plugin mode. The mode is declared first, so it
// is in force before the registration and still while the processor is destroyed together with the
// parameter.
class HostVisibleDoubleTest : public ::testing::Test
{
protected:
    HostVisibleDoubleTest()
    {
        // Ownership leaves the smart pointer here and passes to the processor with the
        // registration; keeping both would delete the parameter twice.
        parameter = make (volume).release();  // the processor owns it
        parameter->registerForHost (&assignment, "VOLUME_", false, processor);
        parameter->setOwner (&owner);
    }

    ZelvDeliverable::ScopedForce plugin { ZelvDeliverable::Kind::plugin };
    zelvtest::BareProcessor processor;
    MidiAssignment assignment { "VOLUME", "_volume", "_general" };
    ZelvDoubleParameter* parameter = nullptr;
    zelvtest::RecordingOwner owner;
};

TEST_F (HostVisibleDoubleTest, HostValuesAreSnappedAndNotEchoed)
{
    zelvtest::HostRecorder host (*parameter);
    parameter->setValue (0.5f);

    // Half of the host range is -30 dB, and 10^(-1.5) = 0.0316228 becomes 0.031623 on the grid.
    // The owner is told, but the host gets no echo of its own change.
    EXPECT_NEAR (parameter->getDoubleValue(), 0.031623, 1e-12);  // -30 dB on the value grid
    EXPECT_EQ (owner.count(), 1);
    EXPECT_TRUE (host.events.isEmpty());
}

TEST_F (HostVisibleDoubleTest, OwnChangesReachTheHostInsideOneGestureUnlessOneIsOpen)
{
    zelvtest::HostRecorder host (*parameter);

    parameter->setDisplayValue (-6, false);
    // On the range of -60 to 0 dB, -6 is (60 - 6) / 60 = 0.9. A single change opens and closes its
    // own gesture.
    EXPECT_EQ (host.events.joinIntoString ("|"), "begin|value 0.9000|end");

    host.events.clear();
    // With a gesture already open the two changes are sent as bare values, -12 as 0.8 and -18 as
    // 0.7, and the doubled begin and end reach the host as one pair.
    parameter->beginChangeGesture();
    parameter->beginChangeGesture();  // already open: not sent again
    parameter->setDisplayValue (-12, false);
    parameter->setDisplayValue (-18, false);
    parameter->endChangeGesture();
    parameter->endChangeGesture();
    EXPECT_EQ (host.events.joinIntoString ("|"), "begin|value 0.8000|value 0.7000|end");

    host.events.clear();
    // The last argument keeps the change from the host, so not even an empty gesture may be sent.
    parameter->setDoubleValue (0.25, false, true);
    EXPECT_TRUE (host.events.isEmpty());
}

TEST_F (HostVisibleDoubleTest, AnOffGridValueIsPutOnTheGridOnItsWayToTheHost)
{
    // The first flag silences the owner for the value as given. Snapping to 0.25 is then a second
    // change, and that one is reported.
    parameter->setDoubleValue (0.2500004, true, false);

    EXPECT_EQ (parameter->getDoubleValue(), 0.25);
    EXPECT_EQ (owner.count(), 1);  // told of the second, snapped change

    // Resets the owner's count, so the next check sees just the change that follows.
    owner.changed.clear();
    parameter->setDoubleValue (0.123456, false, false);  // on the grid: set once
    EXPECT_EQ (parameter->getDoubleValue(), 0.123456);
    EXPECT_EQ (owner.count(), 1);
}
}
