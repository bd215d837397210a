#pragma once

#include "engine/effects/ZelvChangeCount.h"
#include "engine/effects/ZelvEffectFade.h"
#include "engine/effects/ZelvGenericEffect.h"
#include "engine/effects/ZelvShelfEqualiser.h"

#include <array>

// The three-band tone control of the chanter chain or of the drone chain. Each band is a
// high shelf with its own gain; the three filter the same input side by side and the output is
// their average, so a band's gain acts above its shelf frequency at a third of its weight.
//
// The reactions keep copies of the gains; a block after they changed hands them to the signal
// part (ZelvShelfEqualiser), which recomputes the filters on the audio thread.
class ZelvEQ : public ZelvGenericEffect
{
public:
    static constexpr int numBands = 3;

    ZelvEQ (ZelvAbstractParameterManager& registry, bool chanter);
    ~ZelvEQ() override;

    void parameterChanged (ZelvParameter* parameter) override;
    void process (float* left, float* right, int numSamples) override;
    // The same as first.process (firstLeft, firstRight, n), then second.process (secondLeft,
    // secondRight, n), sample for sample; while both are on and faded in, the two filter in one
    // loop, at little more than the cost of one.
    static void processPair (ZelvEQ& first, float* firstLeft, float* firstRight, ZelvEQ& second, float* secondLeft,
                             float* secondRight, int numSamples);
    void setSampleRate (double rate) override;
    void readXml (const juce::XmlElement& element, int version) override;
    void writeXml (juce::XmlElement& parent) const override;

    double getBandFrequency (int band) const { return frequencies[(size_t) band]; }
    // The shelf frequency the band's filters use at the current sample rate.
    double getEffectiveFrequency (int band) const;

private:
    // The start of a block: follows the switch and hands the settings on; true when the
    // equaliser is to run in it.
    bool startBlock();
    // The rest of the block, after startBlock said it runs.
    void runBlock (float* left, float* right, int numSamples);
    // The filters recomputed for the settings (out of line: a block without a change sets up nothing for it).
    [[gnu::noinline]] void handOnSettings();
    void updateBand (int band);
    ZelvDoubleParameter* bandGain (int band) const;
    ZelvShelfEqualiser::Settings settings() const;
    const char* tag() const { return chanter ? "EQ_CHANTER" : "EQ_DRONE"; }

    ZelvDoubleParameter* const BASS;
    ZelvDoubleParameter* const MID;
    ZelvDoubleParameter* const TREB;
    ZelvBoolParameter* const ON;
    ZelvShelfEqualiser equaliser;
    ZelvEffectFade fade;
    std::array<double, numBands> frequencies;
    std::array<ZelvRelaxed<double>, numBands> gains, Q;  // written by reactions on either thread
    std::array<double, numBands> bandwidths;
    ZelvChangeCount settingsChanges;  // of gains and Q
    const bool chanter;
};
