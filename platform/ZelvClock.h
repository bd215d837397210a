#pragma once

#include "platform/ZelvSeam.h"

#include <juce_core/juce_core.h>

// The wall clock: the time of day and today's date for file stamps, day numbers and the version check.
// Real: juce::Time. Test double: a fixed time, moved by the test (installed with a ScopedOverride).
class ZelvClock : public ZelvSeam<ZelvClock>
{
public:
    virtual ~ZelvClock() = default;

    virtual juce::Time getCurrentTime() const = 0;

    static juce::Time now() { return get().getCurrentTime(); }

    static ZelvClock& defaultInstance();
};
