#include "params/ZelvChangeMessagePump.h"

#include "params/ZelvParameter.h"

#include <vector>

ZelvChangeMessagePump::ZelvChangeMessagePump()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (intervalMs);
}

ZelvChangeMessagePump::~ZelvChangeMessagePump()
{
    stopTimer();
}

void ZelvChangeMessagePump::add (ZelvParameter& parameter)
{
    const juce::ScopedLock sl (lock);
    parameters.insert (&parameter);
}

void ZelvChangeMessagePump::remove (ZelvParameter& parameter)
{
    const juce::ScopedLock sl (lock);
    parameters.erase (&parameter);
}

bool ZelvChangeMessagePump::isRegistered (ZelvParameter* parameter) const
{
    const juce::ScopedLock sl (lock);
    return parameters.count (parameter) != 0;
}

void ZelvChangeMessagePump::sendPending()
{
    // A reaction that sets parameters (on the message thread, so at once) comes back here only
    // through a nested message loop; the outer walk serves what it flags.
    if (sending)
        return;

    const juce::ScopedValueSetter<bool> walking (sending, true);

    // What the walk itself flags is served by a second one; what the audio thread flags meanwhile
    // waits for the next interval.
    for (int walk = 0; walk < 2 && anyPending.exchange (false, std::memory_order_acq_rel); ++walk)
    {
        std::vector<ZelvParameter*> flagged;

        {
            const juce::ScopedLock sl (lock);

            for (auto* parameter : parameters)
                if (parameter->pending.load (std::memory_order_acquire) != 0)
                    flagged.push_back (parameter);
        }

        // A reaction may delete parameters: each is served only while it is still registered.
        for (auto* parameter : flagged)
            if (isRegistered (parameter))
                parameter->deliver (parameter->pending.exchange (0, std::memory_order_acq_rel));
    }
}
