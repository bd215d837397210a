#pragma once

#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;
class ZelvStringParameter;

// The MIDI console page: one line per MIDI message the instance received, newest first, while
// its switch is on, with buttons that empty the text and copy it to the clipboard.
//
// The lines are the instance's MIDI mapper's: it takes each message's bytes on the audio thread,
// builds the line on the message thread and keeps the text in "MIDI_LAST_INPUT" (at most 20000
// characters), whose change messages refresh the view. The text and the switch
// ("MIDI_CONSOLE_ACTIVE") belong to the instance, so they outlive the page.
//
// Message thread only.
class MIDIConsole : public juce::Component,
                    public juce::Button::Listener
{
public:
    explicit MIDIConsole (ZelvContext& context);
    ~MIDIConsole() override;

    static constexpr int width = 1024, height = 400;

    template <typename Widget>
    Widget& get (const juce::String& field) const { return widgets.get<Widget> (field); }
    juce::Component* find (const juce::String& field) const { return widgets.find (field); }
    // The page's widgets as rows, in creation order.
    static std::span<const ZelvWidgetRow> widgetRows();

    // The console's text, "" once the instance is gone.
    juce::String getText() const;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    ZelvStringParameter* consoleText() const;

    ZelvWidgetTable widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIConsole)
};
