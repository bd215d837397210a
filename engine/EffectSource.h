#pragma once

#include "engine/ZelvVoiceSource.h"

class ZelvAbstractParameterManager;
class ZelvChanterSource;
class ZelvDoubleParameter;
class ZelvDroneSource;

// The bag valve's noise: one note, the sample "plop" of the instrument "EFFET_ZELV", that starts
// again at random intervals of a few seconds of sounding time while the chanter or the drones
// sound and VALVE_ON is on. The intervals come from juce::Random seeded with 100: 5 s, then 3 to
// 6 s, one draw per trigger. The note's gain always follows VALVE_VOLUME, however that was set.
class EffectSource : public ZelvVoiceSource
{
public:
    // Reads "zelv.fx" from the package (which may go afterwards: the sample stays loaded).
    EffectSource (ZelvChanterSource* chanter, ZelvDroneSource* drones, ZelvAbstractParameterManager& registry,
                  ZelvLibraryPackage* package);

    // Writes n samples of the buffer (silence where the noise does not sound): advances the
    // sounding time, triggers the noise when it is due, and renders the note into the buffer.
    void render (juce::AudioBuffer<float>& buffer, int n);

    void parameterChanged (ZelvParameter* parameter) override;

    float getElapsed() const noexcept { return elapsed; }
    float getInterval() const noexcept { return interval; }

private:
    ZelvBoolParameter* ON = nullptr;
    ZelvDoubleParameter* VOLUME = nullptr;
    ZelvAbstractParameterManager& registry;
    float elapsed = 0.0f;
    float interval = 0.0f;
    juce::Random random { 100 };
    SampleNote* plop = nullptr;  // the one note, made by the constructor and kept as long as the voice (null: no sample)
    ZelvChanterSource* const chanter;
    ZelvDroneSource* const drones;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectSource)
};
