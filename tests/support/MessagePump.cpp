#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own single-step of the Linux event loop (juce_events); declared here so that the
// tests can drive the queue without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zelvtest
{
namespace
{
void dispatchPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    do
    {
        dispatchPending();
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounterHiRes() < end);

    dispatchPending();
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    for (;;)
    {
        dispatchPending();

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();

        juce::Thread::sleep (1);
    }
}
}
