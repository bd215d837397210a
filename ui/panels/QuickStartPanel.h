#pragma once

#include "ui/ZelvWidgetTable.h"

class ZelvContext;
class ZelvSlider;
class ZelvTextButton;
class ZVMainFrame;

// A one-screen lesson of the editor's rotary knob for the first run: a knob to try (on DUMMY,
// which nothing else uses, so turning it changes no sound and no setting), hints around it and a
// continue button that closes the page. The main frame shows it, under the set-up page, while
// the first-run set-up is pending.
//
// Message thread only.
class QuickStartPanel : public juce::Component,
                        public juce::Button::Listener,
                        public juce::Slider::Listener
{
public:
    QuickStartPanel (ZelvContext& context, ZVMainFrame& mainFrame);
    ~QuickStartPanel() override;

    static constexpr int width = 1024, height = 650;

    ZelvSlider& getKnob() const;
    ZelvTextButton& getContinueButton() const;
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    static const ZelvWidgetRow rows[8];

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}

private:
    ZelvWidgetTable widgets;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickStartPanel)
};
