#pragma once

#include "engine/effects/ZelvEffectFade.h"
#include "engine/effects/ZelvGenericEffect.h"
#include "engine/effects/ZelvSweptDelay.h"

// Mixes the output chain with a copy of itself read through a delay of a few milliseconds that
// a slow cosine sweeps between no delay and the depth, with part of the copy fed back.
class ZelvFlanger : public ZelvGenericEffect
{
public:
    explicit ZelvFlanger (ZelvAbstractParameterManager& registry);
    ~ZelvFlanger() override;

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
    ZelvDoubleParameter* const MIX;
    ZelvDoubleParameter* const DELAY;
    ZelvDoubleParameter* const FREQ;
    ZelvDoubleParameter* const REGEN;
    ZelvStringEnumParameter* const LIST;
};
