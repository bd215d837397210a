#pragma once

#include "platform/ZelvSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Messages for the user that wait for no answer (JUCE's asynchronous message boxes).
// notify() may be called from any thread: the notice is shown from the message thread.
// Real: juce::AlertWindow::showMessageBoxAsync. Test double: records each title and text.
class ZelvNotices : public ZelvSeam<ZelvNotices>
{
public:
    virtual ~ZelvNotices() = default;

    // Called on the message thread only.
    virtual void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) = 0;

    static void notify (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text);

    // The same, once per problem: a notice under a key already told is not shown again until the
    // key is forgotten (the problem went away). Keys are process-wide. True when it was shown.
    static bool notifyOnce (const juce::String& key, juce::MessageBoxIconType icon, const juce::String& title,
                            const juce::String& text);
    static void forget (const juce::String& key);
    // Forgets every key (a test starts afresh).
    static void forgetAll();

    static ZelvNotices& defaultInstance();
};
