#include "params/ZelvChangeMessagePump.h"

#include "params/ZelvParameter.h"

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

void ZelvChangeMessagePump::sendPending()
{
    if (! anyPending.exchange (false, std::memory_order_acquire))
        return;

    const juce::ScopedLock sl (lock);

    for (auto* parameter : parameters)
        if (parameter->changePending.exchange (false, std::memory_order_acquire))
            parameter->juce::ChangeBroadcaster::sendChangeMessage();
}
