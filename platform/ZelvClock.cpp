/*
 * Asks JUCE for the current time afresh at each call and keeps nothing.
 */
#include "platform/ZelvClock.h"

namespace
{
class SystemClock final : public ZelvClock
{
public:
    juce::Time getCurrentTime() const override { return juce::Time::getCurrentTime(); }
};
}

ZelvClock& ZelvClock::defaultInstance()
{
    static SystemClock clock;
    return clock;
}
