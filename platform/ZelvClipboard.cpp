/*
 * Passes text to and from JUCE's system clipboard through one stateless object, built on first use
 * and returned when no override is installed.
 */
#include "platform/ZelvClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class SystemClipboard final : public ZelvClipboard
{
public:
    void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    juce::String getText() override { return juce::SystemClipboard::getTextFromClipboard(); }
};
}

ZelvClipboard& ZelvClipboard::defaultInstance()
{
    static SystemClipboard clipboard;
    return clipboard;
}
