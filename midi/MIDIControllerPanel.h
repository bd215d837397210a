#pragma once

#include "ui/MidiConfRenameDialogCallbackHandler.h"
#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;

// The first page of the MIDI tab: the instance's current MIDI chanter configuration (chanter,
// keyboard, velocity, aftertouch, pitch bend, hold time, drone start), the choice of the stored
// configuration it follows, chanter learn, and the request for a new configuration name.
//
// Every widget is bound to a parameter of the current configuration in the instance's preset
// registry; the MIDI mapper reacts to each change and saves it into the stored configuration,
// which every instance following it takes over at once. The page's own work is the rename: it
// asks the editor's rename dialog for a name and gives a name that is not empty to the current
// configuration.
//
// Message thread only.
class MIDIControllerPanel : public juce::Component,
                            public MidiConfRenameDialogCallbackHandler,
                            public juce::Button::Listener
{
public:
    explicit MIDIControllerPanel (ZelvContext& context);
    ~MIDIControllerPanel() override;

    static constexpr int width = 1024, height = 494;

    template <typename Widget>
    Widget& get (const juce::String& field) const { return widgets.get<Widget> (field); }
    juce::Component* find (const juce::String& field) const { return widgets.find (field); }

    // The page's widgets as rows, in creation order.
    static std::span<const ZelvWidgetRow> widgetRows();

    void renameAccepted (const juce::String& newName) override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    ZelvContext& context;
    ZelvWidgetTable widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIControllerPanel)
};
