/*
 * Shows a notice at once on the message thread and posts it there from other threads. notifyOnce
 * puts a process-wide set of keys in front: a key already in the set holds the notice back until
 * it is removed. One mutex guards that set.
 */
#include "platform/ZelvNotices.h"

#include <mutex>
#include <set>

namespace
{
struct ToldProblems
{
    std::mutex mutex;
    std::set<juce::String> keys;
};

ToldProblems& toldProblems()
{
    static ToldProblems told;
    return told;
}

class AlertWindowNotices final : public ZelvNotices
{
public:
    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, text);
    }
};
}

ZelvNotices& ZelvNotices::defaultInstance()
{
    static AlertWindowNotices notices;
    return notices;
}

void ZelvNotices::notify (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager != nullptr && manager->isThisTheMessageThread())
    {
        get().show (icon, title, text);
        return;
    }

    // The strings are copied because the caller may be gone by then; get() runs at delivery, so
    // the override installed at that moment is used.
    juce::MessageManager::callAsync ([icon, title, text] { get().show (icon, title, text); });
}

bool ZelvNotices::notifyOnce (const juce::String& key, juce::MessageBoxIconType icon, const juce::String& title,
                              const juce::String& text)
{
    {
        // This block releases the mutex before notify, which may run show directly; a show that
        // called forget would otherwise deadlock.
        auto& told = toldProblems();
        const std::lock_guard<std::mutex> lock (told.mutex);

        if (! told.keys.insert (key).second)
            return false;
    }

    notify (icon, title, text);
    return true;
}

void ZelvNotices::forget (const juce::String& key)
{
    auto& told = toldProblems();
    const std::lock_guard<std::mutex> lock (told.mutex);
    told.keys.erase (key);
}

void ZelvNotices::forgetAll()
{
    auto& told = toldProblems();
    const std::lock_guard<std::mutex> lock (told.mutex);
    told.keys.clear();
}
