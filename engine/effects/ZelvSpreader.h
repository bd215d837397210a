#pragma once

#include "engine/effects/ZelvChangeCount.h"
#include "engine/effects/ZelvEffectFade.h"
#include "engine/effects/ZelvGenericEffect.h"
#include "engine/effects/ZelvShelfSpreader.h"

#include <array>

// Widens the stereo image of the mix: eight high shelves spaced evenly on a logarithmic scale
// over 300 to 4000 Hz filter both channels, and their alternating signed sum moves every other
// frequency range towards the left and away from the right. The mono sum (left + right) is
// kept as it was.
//
// The reactions keep copies of the band gains; a block after they changed hands them to the
// signal part (ZelvShelfSpreader), which recomputes the filters on the audio thread.
class ZelvSpreader : public ZelvGenericEffect
{
public:
    static constexpr int numBands = 8;
    static constexpr double lowestFrequency = 300.0;
    static constexpr double highestFrequency = 4000.0;

    explicit ZelvSpreader (ZelvAbstractParameterManager& registry);
    ~ZelvSpreader() override;

    void parameterChanged (ZelvParameter* parameter) override;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double rate) override;
    void readXml (const juce::XmlElement& element, int version) override;
    void writeXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

    double getCentreFrequency (int band) const { return centres[(size_t) band]; }
    double getBandwidth (int band) const { return bandwidths[(size_t) band]; }

private:
    void updateBand (int band);
    void followVolume();
    ZelvShelfSpreader::Settings settings() const;

    ZelvBoolParameter* const ON;
    ZelvDoubleParameter* const VOLUME;
    ZelvShelfSpreader spread;
    ZelvEffectFade fade;
    std::array<double, numBands> centres;
    std::array<ZelvRelaxed<double>, numBands> gains, Q;  // written by reactions on either thread
    std::array<double, numBands> bandwidths;
    ZelvChangeCount settingsChanges;  // of gains and Q
};
