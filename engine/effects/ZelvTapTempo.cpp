/*
 * The clock moves in a compare-and-swap loop and a tap swaps it back to zero. Both treat infinity
 * as stopped, so no time is added until the next tap.
 */
#include "engine/effects/ZelvTapTempo.h"

#include <algorithm>

namespace
{
constexpr double timedOut = std::numeric_limits<double>::infinity();
}

static_assert (std::atomic<double>::is_always_lock_free);

void ZelvTapTempo::advanceClock (double seconds) noexcept
{
    auto elapsed = sinceLastTap.load (std::memory_order_relaxed);
    for (;;)
    {
        if (elapsed == timedOut)
            return;

        auto next = elapsed + seconds;
        if (next > timeOutSeconds)
            next = timedOut;

        // If a tap lands in between, the exchange fails and reloads elapsed, so the tap's zero is
        // kept and seconds are added to it.
        if (sinceLastTap.compare_exchange_weak (elapsed, next, std::memory_order_relaxed))
            return;
    }
}

std::optional<double> ZelvTapTempo::tap() noexcept
{
    const auto elapsed = sinceLastTap.exchange (0.0, std::memory_order_relaxed);

    if (elapsed == timedOut || elapsed > timeOutSeconds)
    {
        sum.store (0.0, std::memory_order_relaxed);
        count.store (0, std::memory_order_relaxed);
        return std::nullopt;
    }

    // The starting tap leaves count at 0. Taps 0.5 s and then 0.6 s later give 1.1 / 2 = 0.55.
    const auto intervals = count.load (std::memory_order_relaxed) + 1;
    const auto total = sum.load (std::memory_order_relaxed) + std::max (0.0, elapsed);
    count.store (intervals, std::memory_order_relaxed);
    sum.store (total, std::memory_order_relaxed);
    return total / intervals;
}

bool ZelvTapTempo::isTimedOut() const noexcept
{
    return sinceLastTap.load (std::memory_order_relaxed) == timedOut;
}
