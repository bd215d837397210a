#pragma once

#include <juce_core/juce_core.h>

// Hears which file the user chose in the file-selection panel: called on the message thread with
// the file's full path when the user confirms, before the panel hides. Cancelling calls nothing.
class FileSelectionCallbackHandler
{
public:
    virtual void fileSelected (const juce::String& fullPath) = 0;
    virtual ~FileSelectionCallbackHandler() = default;
};
