#pragma once

#include "params/ZelvNumericalParameter.h"

// A continuous setting or published value. It holds its value in its own units and shows it
// through a display mapping: linear (display = value × scale + offset) or in decibels above a
// floor (20·log10 of the step given at construction). Widgets and MIDI work in display units,
// the engine reads the value, the host sees the display range normalised to 0..1.
class ZelvDoubleParameter : public ZelvNumericalParameter
{
public:
    ZelvDoubleParameter (juce::String id, juce::String labelKey, juce::String groupKey, Translation* translation,
                         double minimum, double maximum, double step, double defaultValue, int decimals,
                         double dragDivisor, juce::String unitKey, bool decibelMode, double scale, double offset);
    ~ZelvDoubleParameter() override;

    // Clamps to the range; nothing happens when the value does not change, nor for a number that
    // is not finite (NaN and infinities count as absent). Otherwise mirrors it
    // into the linked parameter, tells the owner (unless silent), sends a change message and, for
    // a host-visible parameter, tells the host (unless noHostNotify).
    void setDoubleValue (double newValue, bool silent, bool noHostNotify);
    // The same on the step grid.
    void setSnappedValue (double newValue, bool silent, bool noHostNotify);

    // Changes the range and step (the value is left as it is; nothing is sent).
    void setRange (double newMinimum, double newMaximum, double newStep);

    // Takes over the other parameter's value, and mirrors every later value into it.
    void linkTo (ZelvDoubleParameter* other);

    double getDoubleValue() const { return value.load (std::memory_order_relaxed); }
    double getDefault() const { return defaultValue; }
    double getMinimum() const { return minimum.load (std::memory_order_relaxed); }
    double getMaximum() const { return maximum.load (std::memory_order_relaxed); }
    double getStep() const { return step.load (std::memory_order_relaxed); }
    bool isDecibelMode() const { return decibelMode; }
    int getDecimals() const { return decimals; }
    const juce::String& getUnitKey() const { return unitKey; }
    juce::String getUnitText() const;

    double snap (double v) const;
    double valueToDisplay (double v) const;
    double displayToValue (double d) const;

    juce::String getValueText() const override;

    // ZelvNumericalParameter
    void setDisplayValue (double displayValue, bool silent) override;
    double getDisplayValue() const override { return displayValue.load (std::memory_order_relaxed); }
    double getDisplayMinimum() const override { return displayMinimum.load (std::memory_order_relaxed); }
    double getDisplayMaximum() const override { return displayMaximum.load (std::memory_order_relaxed); }
    double getDisplayStep() const override { return displayStep.load (std::memory_order_relaxed); }
    double getDragDivisor() const override { return dragDivisor; }
    int getRangeVersion() const override { return rangeVersion.load (std::memory_order_relaxed); }
    void setFromMidiValue (int midiValue) override;

    // juce::AudioProcessorParameter, in normalised units of the display range
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    // A linear parameter takes only the values of its step grid: it tells the host how many, so
    // that the host's lanes show and store those values. Decibel parameters are continuous.
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    juce::String getLabel() const override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void detachFromServices() override;

protected:
    void notifyHostNow() override;

private:
    void storeValue (double newValue);
    double toNormalised (double display) const;
    juce::String format (double display) const;
    void rebuildUnitText();

    std::atomic<ZelvDoubleParameter*> linked { nullptr };
    std::atomic<double> value;
    const double defaultValue;
    std::atomic<double> minimum { 0.0 }, maximum { 1.0 }, step { 1.0 };
    std::atomic<int> gridPlaces { 0 };  // decimal places of the value grid, worked out with the range
    std::atomic<double> displayValue { 0.0 };
    std::atomic<double> displayDefault { 0.0 };
    std::atomic<double> displayMinimum { 0.0 }, displayMaximum { 1.0 };
    std::atomic<double> displayStep { 1.0 };
    const double scale, offset;
    const bool decibelMode;
    double decibelFloor = 0.0;
    const int decimals;
    const juce::String unitKey;
    juce::String unitText;
    mutable juce::SpinLock unitLock;  // guards unitText (hosts read the label on their own threads)
    const double dragDivisor;
    std::atomic<juce::int32> rangeVersion { 0 };
};
