#pragma once

#include "engine/effects/ZelvEffectFade.h"
#include "engine/effects/ZelvGenericEffect.h"
#include "engine/effects/ZelvSweptDelay.h"

// Replaces the chanter chain's signal with a copy read through a swept delay (a raised cosine
// or a triangle), which bends its pitch up and down.
class ZelvVibrato : public ZelvGenericEffect
{
public:
    static constexpr int sineShape = 1;
    static constexpr int triangleShape = 2;  // listed as "_square"

    explicit ZelvVibrato (ZelvAbstractParameterManager& registry);
    ~ZelvVibrato() override;

    void parameterChanged (ZelvParameter* parameter) override;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double rate) override;
    void readXml (const juce::XmlElement& element, int version) override;
    void writeXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

    // Zeroes the lines and restarts the sweep (carried out by the next processed block).
    void clearLine() { line.requestClear(); }

private:
    void applyPreset();

    ZelvSweptDelay line;
    ZelvEffectFade fade;
    ZelvBoolParameter* const ON;
    ZelvDoubleParameter* const DELAY;
    ZelvDoubleParameter* const FREQ;
    ZelvDoubleParameter* const REGEN;
    ZelvStringEnumParameter* const SHAPE;
    ZelvStringEnumParameter* const LIST;
};
