#pragma once

#include <juce_events/juce_events.h>

// A widget's subscription to one broadcaster it does not own (a parameter, the translation) and
// that may be deleted before the widget: a weak reference tells whether it still lives, so the
// widget never reaches a deleted object, and it leaves the broadcaster when it goes or rebinds.
// WeakBase is the class that declares itself weak-referenceable (the parameter base for every
// typed parameter). Message thread only.
template <typename Target, typename WeakBase = Target>
class ZelvBroadcasterLink
{
public:
    explicit ZelvBroadcasterLink (juce::ChangeListener& listenerToAttach) : listener (listenerToAttach) {}
    ~ZelvBroadcasterLink() { reset(); }

    // Listens to the target from now on (none: listens to nothing).
    void attach (Target* newTarget)
    {
        if (newTarget != nullptr && newTarget == get())
            return;

        reset();

        if (newTarget != nullptr)
        {
            target = newTarget;
            weak = newTarget;
            newTarget->addChangeListener (&listener);
        }
    }

    // Stops listening, when the target still lives, and forgets it.
    void reset()
    {
        if (auto* t = get())
            t->removeChangeListener (&listener);

        target = nullptr;
        weak = nullptr;
    }

    // The target, or null when there is none or it was deleted.
    Target* get() const { return weak.get() != nullptr ? target : nullptr; }
    Target* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    bool isSource (const juce::ChangeBroadcaster* source) const
    {
        auto* t = get();
        return t != nullptr && source == static_cast<const juce::ChangeBroadcaster*> (t);
    }

private:
    juce::ChangeListener& listener;
    Target* target = nullptr;
    juce::WeakReference<WeakBase> weak;

    JUCE_DECLARE_NON_COPYABLE (ZelvBroadcasterLink)
};
