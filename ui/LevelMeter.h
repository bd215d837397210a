#pragma once

#include "params/ZelvDoubleParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;

// The output level of the left and right channels as two bars of 12 segments (cyan, the one
// below the top yellow, the top red), vertical unless set horizontal. It repaints on every change
// message of the two level parameters, which the render publishes. A level that is not finite
// lights nothing; levels are held within 0 to 12 segments.
//
// Message thread only; the parameters may be deleted before the meter, which then shows nothing lit.
class LevelMeter : public juce::Component,
                   public juce::ChangeListener
{
public:
    LevelMeter();
    ~LevelMeter() override;

    void bindToParameters (ZelvContext& context);
    void bindToParameters (const ZelvWidgetServices& services);

    void setHorizontal (bool shouldBeHorizontal);
    bool isHorizontal() const { return horizontal; }

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // How many segments a level lights: rounded to the nearest, ties to even, within 0 to 12.
    static int litSegments (double level);

    static constexpr int segments = 12;

private:
    void drawChannel (juce::Graphics& g, int channel, int width, int height, double value) const;
    double levelOf (const ZelvBroadcasterLink<ZelvDoubleParameter, ZelvParameter>& level) const;

    ZelvBroadcasterLink<ZelvDoubleParameter, ZelvParameter> levelLeft { *this };
    ZelvBroadcasterLink<ZelvDoubleParameter, ZelvParameter> levelRight { *this };
    bool horizontal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
