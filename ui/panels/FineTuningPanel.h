#pragma once

#include "ui/ZelvKeyboard.h"
#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;
class ZelvUiHub;

// The tuning page (tab 5): how the instrument's voices sound, as preset settings. The chanter's
// instrument and sample, gain, tuning with its deviation, low/high balance, attack, release and
// tempered tuning, and a keyboard that picks the note whose tuning the knobs change; each drone's
// switch, sample, gain, pan, tuning and octave shift. A button takes over the instrument part of
// another preset through the preset chooser.
//
// Every control is a bound widget that writes its parameter itself; the page lays them out over
// line drawings of the pipes and opens the chooser.
//
// Message thread only. The page lives inside the main frame, which it reaches as the UI hub.
class FineTuningPanel : public juce::Component,
                        public juce::Button::Listener
{
public:
    FineTuningPanel (ZelvContext& context, ZelvUiHub& mainFrame);
    ~FineTuningPanel() override;

    static constexpr int width = 1024, height = 504;

    // The page's widgets by the fields of its tables.
    const ZelvWidgetTable& getWidgets() const { return widgets; }
    ZelvKeyboard& getKeyboard() { return keyboard; }

    // The page's widgets as rows, in creation order: the two frames, which lie under the keyboard,
    // and every control, which lies over it.
    static std::span<const ZelvWidgetRow> frameRows();
    static std::span<const ZelvWidgetRow> controlRows();

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    ZelvUiHub& mainFrame;
    ZelvWidgetTable widgets;
    ZelvKeyboard keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineTuningPanel)
};
