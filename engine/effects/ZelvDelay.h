#pragma once

#include "engine/effects/ZelvEchoLine.h"
#include "engine/effects/ZelvEffectFade.h"
#include "engine/effects/ZelvGenericEffect.h"
#include "engine/effects/ZelvTapTempo.h"

// The echo of the chanter chain: a five-second stereo line read at a fixed delay, set in seconds
// or locked to a tempo at a note value, with optional feedback, and a tap-tempo calculator for
// the effects page's tap button.
class ZelvDelay : public ZelvGenericEffect
{
public:
    explicit ZelvDelay (ZelvAbstractParameterManager& registry);
    ~ZelvDelay() override;

    void parameterChanged (ZelvParameter* parameter) override;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double rate) override;
    void readXml (const juce::XmlElement& element, int version) override;
    void writeXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

    // One press of the tap button (message thread): from the second tap of a sequence on, sets the
    // delay time (not synchronised) or the tempo (synchronised) from the mean interval. A mean of
    // zero (taps with no audio rendered between them) gives a time of 0 or the fastest tempo.
    void tap();
    // Beats per minute of a beat of that many seconds, at most the fastest (also for 0 seconds).
    static double tempoOfBeat (double secondsPerBeat, double fastest);
    // The render, once per block (audio thread), with the block's duration.
    void advanceTapClock (double seconds) noexcept { tapClock.advanceClock (seconds); }

    // Zeroes both lines (carried out by the next processed block).
    void clearLine() { echo.requestClear(); }

    // The delay in seconds that the note value and the time or tempo give.
    static double delaySeconds (int sync, double time, double tempo);

    int getDelaySamples() const { return echo.getDelaySamples(); }
    const ZelvTapTempo& getTapClock() const { return tapClock; }

private:
    void updateDelayTime();
    void updateVisibility();
    void applyPreset();

    ZelvEchoLine echo;
    ZelvEffectFade fade;
    ZelvTapTempo tapClock;
    ZelvBoolParameter* const ON;
    ZelvBoolParameter* const FEEDBACK;
    ZelvDoubleParameter* const MIX;
    ZelvDoubleParameter* const TIME;
    ZelvDoubleParameter* const TEMPO;
    ZelvStringEnumParameter* const LIST;
    ZelvStringEnumParameter* const SYNC;
};
