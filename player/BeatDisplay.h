#pragma once

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvBroadcasterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvAbstractParameterManager;
class ZelvContext;

// The metronome's beats within the measure as a row of round lamps: one lamp per beat of the
// measure (six for "6:8", one for "click"), lit from the left as the metronome counts. It follows
// METRONOME_BEAT (16: no beat to show, 0: the last beat of the measure), METRONOME_MEASURE and
// METRONOME_ON of the global settings and repaints on every change message of them; it has no
// timer of its own. It paints no background.
//
// Message thread only. The metronome writes METRONOME_BEAT on the audio thread; the display hears
// of it through the parameter's change message. The parameters may be deleted before the
// display, which then draws nothing.
class BeatDisplay : public juce::Component,
                    public juce::ChangeListener
{
public:
    BeatDisplay();
    ~BeatDisplay() override;

    // Binds the three parameters of the global settings and takes the lamp count from the measure.
    void bindParameters (ZelvContext& context);
    void bindParameters (ZelvAbstractParameterManager& globalSettings);

    // The lamp count from the measure (1 "click", 2 "2:4", 3 "3:4", 4 "4:4", 6 for "6:8"); any
    // other value keeps the count. Four until a measure has said otherwise.
    void updateBeatsPerMeasure();
    int getLampCount() const { return lampCount; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The lamps a beat lights: the last lit lamp, -1 for none. The beat b lights lamps 0 to
    // (b + n - 1) mod n, so 1 lights the first, 0 all n; nothing is lit while the metronome is
    // off or the beat is 16.
    static int lastLitLamp (double beat, bool metronomeOn, int lampCount);
    // The lamps' diameter in a component of that size: the height when it is below
    // (width - 25) / 6 in whole pixels, otherwise (width - 25) / 6; never below 0.
    static float lampDiameter (int width, int height);
    // Where lamp i of n starts: the row is centred with 5 pixels between lamps.
    static float lampX (int index, int lampCount, float diameter, int width);

    static constexpr juce::uint32 litColour = 0xffff0000, unlitColour = 0xff000000;
    static constexpr int noBeat = 16;
    static constexpr int gap = 5;

private:
    ZelvBroadcasterLink<ZelvDoubleParameter, ZelvParameter> beat { *this };
    ZelvBroadcasterLink<ZelvStringEnumParameter, ZelvParameter> measure { *this };
    ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter> on { *this };
    int lampCount = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatDisplay)
};
