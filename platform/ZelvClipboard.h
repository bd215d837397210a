#pragma once

#include "platform/ZelvSeam.h"

#include <juce_core/juce_core.h>

// The desktop's clipboard, for plain (Unicode) text. Real: juce::SystemClipboard (the X11
// clipboard selection). Test double: text held in memory. Message thread only.
class ZelvClipboard : public ZelvSeam<ZelvClipboard>
{
public:
    virtual ~ZelvClipboard() = default;

    // Puts the text on the clipboard, an empty text too. Nothing happens when the clipboard
    // cannot be reached.
    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() = 0;

    static ZelvClipboard& defaultInstance();
};
