#pragma once

#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;

// The effects page (tab 2): the effects chain of the current preset in three rows, each effect
// in its own box. The chanter's row holds its equaliser, reverb, delay (with a tap-tempo button
// for the custom delay), vibrato, humanize and the bag valve; the drones' row their equaliser
// and reverb; the mix row the output gain, the spreader and the flanger. A button takes over the
// effects of another preset through the preset chooser.
//
// Every control is a bound widget that writes its parameter itself; each effect has a lamp and a
// switch on the same parameter. The page composes its decorated background once, shows the tap
// button only for the custom delay, and turns taps into the delay's time or tempo (the tap
// series lives in the engine's delay, so it goes on while the page is hidden).
//
// Message thread only.
class StudioPanel : public juce::Component,
                    public juce::ChangeListener,
                    public juce::Button::Listener
{
public:
    explicit StudioPanel (ZelvContext& context);
    ~StudioPanel() override;

    static constexpr int width = 1024, height = 502;

    // The page's widgets by the fields of its table.
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    // The page's widgets as rows, in creation order (also their order from back to front).
    static std::span<const ZelvWidgetRow> rows();

    // The delay type changed: the tap button shows only for the custom delay.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void showTapButtonForCustomDelay();
    void composeBackground();

    ZelvContext& context;
    ZelvBroadcasterLink<ZelvStringEnumParameter, ZelvParameter> delayList { *this };
    juce::Image background;
    ZelvWidgetTable widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioPanel)
};
