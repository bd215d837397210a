/*
 * Answers from a process-wide forced value when one is set, otherwise from whether JUCE's
 * application factory exists.
 */
#include "platform/ZelvDeliverable.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
constexpr int notForced = -1;
std::atomic<int> forced { notForced };
}

ZelvDeliverable::Kind ZelvDeliverable::current()
{
    const auto value = forced.load (std::memory_order_relaxed);

    if (value != notForced)
        return static_cast<Kind> (value);

    return juce::JUCEApplicationBase::createInstance != nullptr ? Kind::standalone : Kind::plugin;
}

// The replaced value is kept for the destructor, so nested forces must end in reverse order.
ZelvDeliverable::ScopedForce::ScopedForce (Kind kind)
    : previous (forced.exchange (static_cast<int> (kind)))
{
}

ZelvDeliverable::ScopedForce::~ScopedForce()
{
    forced.store (previous);
}
