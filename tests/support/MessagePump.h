#pragma once

#include <functional>

namespace zelvtest
{
// Delivers what is waiting on the message queue (change messages, async updates, callAsync,
// timer callbacks) for the given time. Call on the message thread (the test's main thread).
void pumpMessages (int milliseconds = 20);

// Pumps until the condition holds or the time runs out; returns the condition's last value.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);
}
