#pragma once

#include <juce_core/juce_core.h>

class ConfirmationDialogCallbackHandler;
class MidiConfRenameDialogCallbackHandler;

// The dialogs of an open editor that code without an editor of its own asks for: a yes/no
// question, a short message, a new name for a MIDI configuration. The editor's main frame is the
// hub; it registers itself with the instance's context while it exists. Every text is a
// translation key. Message thread only.
class ZelvUiHub
{
public:
    virtual ~ZelvUiHub() = default;

    // The handler hears confirmationAnswered only if the user answers yes.
    virtual void showConfirmation (const juce::String& titleKey, const juce::String& textKey,
                                   const juce::String& yesKey, const juce::String& noKey,
                                   ConfirmationDialogCallbackHandler* handler) = 0;

    virtual void showMessage (const juce::String& titleKey, const juce::String& textKey) = 0;

    virtual void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler,
                                           const juce::String& currentName) = 0;
};
