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
    // Processes each reverb's block as process would; where both are on and faded in, the two
    // models run as a pair (ExtReverb::processPair).
    static void processPair (ZelvReverb& first, float* firstLeft, float* firstRight, ZelvReverb& second,
                             float* secondLeft, float* secondRight, int numSamples);
    void setSampleRate (double rate) override;
    void readXml (const juce::XmlElement& element, int version) override;
    void writeXml (juce::XmlElement& parent) const override;

private:
    // Follows the switch; true when the reverb is to run in this block (then runBlock runs it).
    bool startBlock();
    void runBlock (float* left, float* right, int numSamples);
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
