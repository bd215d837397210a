#pragma once

#include <juce_core/juce_core.h>

// Hears the new name given to a MIDI configuration: called on the message thread with the text of
// the name field when the user accepts the rename. Cancelling calls nothing.
class MidiConfRenameDialogCallbackHandler
{
public:
    virtual void renameAccepted (const juce::String& newName) = 0;
    virtual ~MidiConfRenameDialogCallbackHandler() = default;
};
