#pragma once

#include "params/ZelvParameter.h"

// A switch. MIDI presses reach it through handleMidiSwitch, which follows the switch type of its
// MIDI assignment: momentary (on while held), toggle (each press flips it) or automatic (a short
// press flips it, a press held longer than a second acts momentarily).
class ZelvBoolParameter : public ZelvParameter
{
public:
    ZelvBoolParameter (juce::String id, juce::String labelKey, juce::String groupKey, Translation* translation,
                       bool defaultValue);

    void setBoolValue (bool newValue, bool silent, bool noHostNotify);
    void setBoolValueDefault (bool newValue) { setBoolValue (newValue, false, false); }
    bool getBoolValue() const { return value.load (std::memory_order_relaxed); }
    bool getDefault() const { return defaultValue; }

    void linkTo (ZelvBoolParameter* other);

    // A press (true) or release (false) of the controller or note mapped to this parameter.
    // The time of an automatic press is read from the clock seam.
    void handleMidiSwitch (bool pressed);

    juce::String getValueText() const override;

    // juce::AudioProcessorParameter
    float getValue() const override { return getBoolValue() ? 1.0f : 0.0f; }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue ? 1.0f : 0.0f; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int) const override;
    float getValueForText (const juce::String& text) const override;

    void detachFromServices() override;

protected:
    void notifyHostNow() override;

private:

    const bool defaultValue;
    std::atomic<bool> value;
    bool wasOnAtPress = false;
    juce::int64 pressTime = 0;
    std::atomic<ZelvBoolParameter*> linked { nullptr };
};
