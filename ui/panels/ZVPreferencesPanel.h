#pragma once

#include "midi/ZelvMIDIControlTab.h"
#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;

// The editor's hardware page (tab 4). In the standalone program: on the left the computer's MIDI
// inputs with an update button, on the right the audio settings, the output type and five lists
// that the program's device manager fills and applies (driver, output device, channel pair,
// sample rate, buffer size). Every 3 s the page looks for MIDI inputs plugged in or removed.
//
// In the plug-in the host owns the devices: only the heading and the output type remain, and
// nothing reaches for a device manager.
//
// Message thread only.
class ZVPreferencesPanel : public juce::Component,
                           public juce::Timer,
                           public juce::Button::Listener
{
public:
    explicit ZVPreferencesPanel (ZelvContext& context);
    ~ZVPreferencesPanel() override;

    static constexpr int width = 1024, height = 490;
    static constexpr int midiCheckMilliseconds = 3000;

    template <typename Widget>
    Widget& get (const juce::String& field) const { return widgets.get<Widget> (field); }
    juce::Component* find (const juce::String& field) const { return widgets.find (field); }
    ZelvMIDIControlTab& getMidiInputs() { return midiInputs; }

    // The page's widgets as rows, in creation order (the MIDI input list is not one of them).
    static std::span<const ZelvWidgetRow> widgetRows();
    // The fields hidden in the plug-in.
    static const juce::StringArray& standaloneOnlyFields();

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

private:
    void keepOnlyWhatThePluginUses();

    ZelvWidgetTable widgets;
    ZelvMIDIControlTab midiInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZVPreferencesPanel)
};
