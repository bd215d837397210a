#pragma once

#include "engine/effects/ExtReverb.h"
#include "engine/effects/ZelvEffectFade.h"
#include "engine/effects/ZelvGenericEffect.h"

// The reverb of the chanter chain or of the drone chain: the reverb model driven by its amount,
// width and room size, with a list of rooms that set all three.
class ZelvReverb : public ExtReverb, public ZelvGenericEffect
{
public:
    ZelvReverb (ZelvAbstractParameterManager& registry, bool chanter);
    ~ZelvReverb() override;

    void parameterChanged (ZelvParameter* parameter) override;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double rate) override;
    void readXml (const juce::XmlElement& element, int version) override;
    void writeXml (juce::XmlElement& parent) const override;

private:
    void updateModel();
    void applyRoomPreset();
    const char* tag() const;

    const bool chanter;
    ZelvDoubleParameter* const QTY;
    ZelvDoubleParameter* const WIDTH;
    ZelvDoubleParameter* const SIZE;
    ZelvBoolParameter* const ON;
    ZelvStringEnumParameter* const LIST;
    ZelvEffectFade fade;
};
