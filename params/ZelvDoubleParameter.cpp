#include "params/ZelvDoubleParameter.h"

#include "midi/MidiAssignment.h"
#include "params/Translation.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// The value grid of a decibel parameter once its range is set.
constexpr double decibelValueStep = 0.000001;
constexpr double decibelDisplayStep = 0.1;

// A grid finer than this is no grid a host needs to know of.
constexpr double maximumSteps = 1000000.0;

// The parameter whose value is being sent to the host on this thread (see setValue).
thread_local const ZelvDoubleParameter* parameterBeingEchoed = nullptr;

constexpr double powersOfTen[] = { 1.0, 1.0e1, 1.0e2, 1.0e3, 1.0e4, 1.0e5, 1.0e6, 1.0e7, 1.0e8, 1.0e9, 1.0e10 };

// The number of decimal places x has (0.25 has 2), or -1 past the last power in the table.
int decimalPlaces (double x)
{
    for (int places = 0; places < (int) std::size (powersOfTen); ++places)
    {
        const double scaled = std::abs (x) * powersOfTen[places];
        if (std::abs (scaled - std::round (scaled)) <= 1.0e-7 * juce::jmax (1.0, scaled))
            return places;
    }

    return -1;
}

// The decimal places of a grid from lowest in steps of grid: the more of the two, or -1 when
// either has more places than the table holds.
int gridDecimalPlaces (double grid, double lowest)
{
    const int g = decimalPlaces (grid), l = decimalPlaces (lowest);
    return g < 0 || l < 0 ? -1 : juce::jmax (g, l);
}

// The double nearest to the decimal number v stands for, when v is a point of a decimal grid of
// the given places (gridDecimalPlaces): 70 steps of 0.01 make 0.7, the value "0.7" reads as, not
// 0.7000000000000001.
double nearestDecimal (double v, int places)
{
    if (places < 0)
        return v;

    const double scale = powersOfTen[places];

    if (std::abs (v * scale) >= 4.0e15)  // beyond the integers a double holds exactly
        return v;

    return std::round (v * scale) / scale;
}
}

ZelvDoubleParameter::ZelvDoubleParameter (juce::String parameterId, juce::String caption, juce::String group,
                                          Translation* translationService, double minimumValue, double maximumValue,
                                          double stepValue, double defaultVal, int numDecimals, double drag,
                                          juce::String unit, bool inDecibels, double displayScale, double displayOffset)
    : ZelvNumericalParameter (zelvDoubleType, std::move (parameterId), std::move (caption), std::move (group),
                              translationService),
      value (defaultVal),
      defaultValue (defaultVal),
      scale (displayScale),
      offset (displayOffset),
      decibelMode (inDecibels),
      decimals (numDecimals),
      unitKey (std::move (unit)),
      dragDivisor (drag)
{
    if (auto* service = getTranslation())
        service->addChangeListener (this);

    if (decibelMode)
        decibelFloor = 20.0 * std::log10 (stepValue);

    setRange (minimumValue, maximumValue, stepValue);
    rebuildUnitText();
}

ZelvDoubleParameter::~ZelvDoubleParameter()
{
    if (auto* service = getTranslation())
        service->removeChangeListener (this);
}

void ZelvDoubleParameter::detachFromServices()
{
    if (auto* service = getTranslation())
        service->removeChangeListener (this);

    linked.store (nullptr);
    ZelvNumericalParameter::detachFromServices();
}

double ZelvDoubleParameter::valueToDisplay (double v) const
{
    if (! decibelMode)
        return v * scale + offset;

    if (v < getStep())
        return decibelFloor;

    // The floor is the lowest display value, also for values between the grid and the floor's step.
    return juce::jmax (decibelFloor, 20.0 * std::log10 (v * scale));
}

double ZelvDoubleParameter::displayToValue (double d) const
{
    if (! decibelMode)
        return (d - offset) / scale;

    if (d <= decibelFloor)
        return 0.0;

    return std::pow (10.0, d / 20.0) / scale;
}

double ZelvDoubleParameter::snap (double v) const
{
    const double lowest = getMinimum();
    const double grid = getStep();
    const double steps = juce::jlimit ((double) std::numeric_limits<juce::int32>::min(),
                                       (double) std::numeric_limits<juce::int32>::max(),
                                       (v - lowest) / grid + 0.5);
    return nearestDecimal ((double) (juce::int32) steps * grid + lowest, gridPlaces.load (std::memory_order_relaxed));
}

void ZelvDoubleParameter::storeValue (double newValue)
{
    value.store (newValue, std::memory_order_relaxed);
    displayValue.store (valueToDisplay (newValue), std::memory_order_relaxed);
}

void ZelvDoubleParameter::setDoubleValue (double newValue, bool silent, bool noHostNotify)
{
    // A number that is not finite (a damaged file or state) counts as absent.
    if (! std::isfinite (newValue))
        return;

    const double clamped = juce::jmax (getMinimum(), juce::jmin (getMaximum(), newValue));

    if (clamped == getDoubleValue())
        return;

    if (auto* mirror = linked.load())
        mirror->storeValue (clamped);

    storeValue (clamped);

    if (! silent)
        tellOwner();

    sendChangeMessage();

    if (! noHostNotify)
        notifyHost();
}

void ZelvDoubleParameter::notifyHostNow()
{
    const bool withinGesture = isGestureOpen();

    if (! withinGesture)
        beginHostGesture();

    const auto* previous = parameterBeingEchoed;
    parameterBeingEchoed = this;
    setValueNotifyingHost (getValue());
    parameterBeingEchoed = previous;

    if (! withinGesture)
        endHostGesture();
}

void ZelvDoubleParameter::setSnappedValue (double newValue, bool silent, bool noHostNotify)
{
    if (std::isfinite (newValue))
        setDoubleValue (snap (newValue), silent, noHostNotify);
}

void ZelvDoubleParameter::setDisplayValue (double d, bool silent)
{
    if (std::isfinite (d))
        setDoubleValue (snap (displayToValue (d)), silent, false);
}

void ZelvDoubleParameter::setRange (double newMinimum, double newMaximum, double newStep)
{
    minimum.store (newMinimum);
    maximum.store (newMaximum);
    step.store (newStep);

    displayValue.store (valueToDisplay (getDoubleValue()));
    displayDefault.store (valueToDisplay (defaultValue));
    displayMinimum.store (valueToDisplay (newMinimum));
    displayMaximum.store (valueToDisplay (newMaximum));

    if (decibelMode)
    {
        step.store (decibelValueStep);
        displayStep.store (decibelDisplayStep);
    }
    else
    {
        displayStep.store (scale * newStep);
    }

    gridPlaces.store (gridDecimalPlaces (getStep(), newMinimum));

    rangeVersion.store ((rangeVersion.load() + 1) % 100);
}

void ZelvDoubleParameter::linkTo (ZelvDoubleParameter* other)
{
    linked.store (other);

    if (other != nullptr)
        setDoubleValue (snap (other->getDoubleValue()), true, false);
}

void ZelvDoubleParameter::setFromMidiValue (int midiValue)
{
    const auto* assignment = getMidiAssignment();
    const int v = assignment != nullptr && assignment->inversed ? 127 - midiValue : midiValue;
    const double low = getDisplayMinimum();
    setDisplayValue ((double) v / 127.0 * (getDisplayMaximum() - low) + low, false);
}

double ZelvDoubleParameter::toNormalised (double display) const
{
    const double low = getDisplayMinimum();
    const double span = getDisplayMaximum() - low;
    return span != 0.0 ? juce::jlimit (0.0, 1.0, (display - low) / span) : 0.0;
}

float ZelvDoubleParameter::getValue() const
{
    return (float) toNormalised (getDisplayValue());
}

void ZelvDoubleParameter::setValue (float newValue)
{
    if (parameterBeingEchoed == this)
    {
        // Our own value on its way to the host: only put it on the grid. Taking it back through
        // the host's single-precision value would move values on fine grids.
        const double current = getDoubleValue();
        const double snapped = snap (current);

        if (std::abs (snapped - current) > getStep() * 1.0e-6)
            setDoubleValue (snapped, false, true);

        return;
    }

    const double low = getDisplayMinimum();
    const double d = low + (double) newValue * (getDisplayMaximum() - low);
    setDoubleValue (snap (displayToValue (d)), false, true);
}

int ZelvDoubleParameter::getNumSteps() const
{
    // Only a linear display keeps the grid evenly spaced over the host's 0..1; in decibels the
    // values are finer than any display step.
    if (decibelMode)
        return juce::AudioProcessorParameter::getNumSteps();

    const double intervals = (getMaximum() - getMinimum()) / getStep();
    const double whole = std::round (intervals);

    if (! std::isfinite (intervals) || whole < 1.0 || whole >= maximumSteps
        || std::abs (intervals - whole) > 1.0e-6 * juce::jmax (1.0, whole))
        return juce::AudioProcessorParameter::getNumSteps();

    return (int) whole + 1;
}

bool ZelvDoubleParameter::isDiscrete() const
{
    return getNumSteps() != juce::AudioProcessor::getDefaultNumParameterSteps();
}

float ZelvDoubleParameter::getDefaultValue() const
{
    return (float) toNormalised (displayDefault.load());
}

juce::String ZelvDoubleParameter::format (double display) const
{
    return decimals > 0 ? juce::String (display, decimals) : juce::String (display);
}

juce::String ZelvDoubleParameter::getText (float normalisedValue, int) const
{
    const double low = getDisplayMinimum();
    return format (low + (double) normalisedValue * (getDisplayMaximum() - low));
}

juce::String ZelvDoubleParameter::getValueText() const
{
    return format (getDisplayValue()) + getUnitText();
}

juce::String ZelvDoubleParameter::getLabel() const
{
    return getUnitText();
}

juce::String ZelvDoubleParameter::getUnitText() const
{
    const juce::SpinLock::ScopedLockType lock (unitLock);
    return unitText;
}

void ZelvDoubleParameter::rebuildUnitText()
{
    auto text = " " + translate (unitKey);

    if (text == " ")
        text = {};

    const juce::SpinLock::ScopedLockType lock (unitLock);
    unitText = text;
}

void ZelvDoubleParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != getTranslation())
        return;

    rebuildUnitText();

    if (getUnitText().isNotEmpty())
        sendChangeMessage();
}
