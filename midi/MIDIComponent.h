#pragma once

#include "midi/ZelvMIDIParameterTab.h"
#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;

// The MIDI mapping page: the control channel on which parameter and program changes are taken,
// the table of every MIDI-controllable parameter, and below it the editing row of the chosen
// one (learn, clear, controller or note, number, inversion, switch type).
//
// The page keeps nothing itself: the choice and every field are the shared MIDI state's editing
// parameters in the global settings ("MIDI_CONTROL_*"), which apply each change to the chosen
// assignment and save it. So every open editor of the process shows the same row and values.
//
// Message thread only.
class MIDIComponent : public juce::Component,
                      public juce::Button::Listener
{
public:
    explicit MIDIComponent (ZelvContext& context);
    ~MIDIComponent() override;

    static constexpr int width = 1024, height = 450;

    template <typename Widget>
    Widget& get (const juce::String& field) const { return widgets.get<Widget> (field); }
    juce::Component* find (const juce::String& field) const { return widgets.find (field); }
    ZelvMIDIParameterTab& getParameterTab() { return parameterTab; }

    // The page's widgets as rows, in creation order (the table is not one of them).
    static std::span<const ZelvWidgetRow> widgetRows();

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    ZelvWidgetTable widgets;
    ZelvMIDIParameterTab parameterTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIComponent)
};
