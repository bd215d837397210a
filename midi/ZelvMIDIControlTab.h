#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class Translation;
class ZelvAudioDeviceManager;
class ZelvContext;

// The computer's MIDI inputs, one row each with a tick box: a ticked input is enabled in the
// standalone program's device manager, so that its messages reach the instrument. A click on the
// tick box, a double-click on the row or the return key toggles the input; a click on the name
// only selects the row. The list follows inputs that are plugged in or removed (checkMidiInputs,
// which its page calls every 3 s) and enables the new ones at once.
//
// The inputs come from the ZelvMidiInputs seam and their state from the device manager
// (ZelvAudioDeviceManager::instance). In the plug-in there is none, as the host delivers MIDI:
// the list then stays empty and changes nothing.
//
// Message thread only.
class ZelvMIDIControlTab : public juce::ListBox,
                           public juce::ListBoxModel
{
public:
    ZelvMIDIControlTab();
    ~ZelvMIDIControlTab() override;

    static constexpr int rowHeight = 36;

    // The texts of the change report follow the instance's language.
    void setTranslation (ZelvContext& context);

    // Enables what is new since the list was read (every input when none is enabled), then reads
    // the inputs again.
    void refreshDevices();
    // Names every input plugged in ("_new_midi_input") or removed ("_removed_midi_input") since
    // the list was read, one line each; when there is any, refreshes the list.
    juce::String checkMidiInputs();
    // Enables the row's input when it is disabled and disables it otherwise.
    void toggleDevice (int row);

    const juce::Array<juce::MidiDeviceInfo>& getItems() const { return items; }
    bool isInputEnabled (int row) const;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void returnKeyPressed (int lastRowSelected) override;

    void paint (juce::Graphics& g) override;

private:
    static ZelvAudioDeviceManager* deviceManager();
    static juce::Array<juce::MidiDeviceInfo> availableInputs();
    juce::String translate (const juce::String& key) const;

    juce::String noItemsMessage { "No Device" };
    juce::Array<juce::MidiDeviceInfo> items;
    juce::WeakReference<Translation> translation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvMIDIControlTab)
};
