#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/ZelvTabGroup.h"

class MIDIComponent;
class MIDIConsole;
class MIDIControllerPanel;
class ZelvContext;

// The editor's MIDI page (tab 6): three pages under tabs along its bottom edge, the MIDI
// chanter configuration ("_midi_chanter", shown first), the parameter mapping
// ("_midi_parameter") and the console ("_midi_console"). The tab names follow the language.
//
// Message thread only.
class MidiChanterPanel : public juce::Component
{
public:
    explicit MidiChanterPanel (ZelvContext& context);
    ~MidiChanterPanel() override;

    static constexpr int width = 1024, height = 488;
    static constexpr int tabBarDepth = 40;
    enum Page { controllerPage = 0, mappingPage, consolePage };

    ZelvTabGroup& getTabs() { return tabs; }
    MIDIControllerPanel& getControllerPanel() const;
    MIDIComponent& getMappingPage() const;
    MIDIConsole& getConsole() const;

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    ZelvTabGroup tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChanterPanel)
};
