#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ConfirmationDialogCallbackHandler;
class MidiConfRenameDialogCallbackHandler;

// The component of the open editor that shows the dialogs code without an editor of its own asks
// for: a yes/no question, a short message, a new name for a MIDI configuration, the preset
// chooser. The editor's main frame is the hub; it registers itself with the instance's context
// at the end of its construction and leaves at the start of its destruction, and the context
// reaches it only through a Component::SafePointer, so a hub that is gone is never called.
// Every text is a translation key. Message thread only.
class ZelvUiHub : public juce::Component
{
public:
    ~ZelvUiHub() override = default;

    // The handler hears confirmationAnswered only if the user answers yes.
    virtual void showConfirmation (const juce::String& titleKey, const juce::String& textKey,
                                   const juce::String& yesKey, const juce::String& noKey,
                                   ConfirmationDialogCallbackHandler* handler) = 0;

    virtual void showMessage (const juce::String& titleKey, const juce::String& textKey) = 0;

    virtual void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler,
                                           const juce::String& currentName) = 0;

    // Mode 0 loads a preset, 1 takes over its instrument and tuning, 2 its effects.
    virtual void showPresetChooser (int mode) = 0;
};
